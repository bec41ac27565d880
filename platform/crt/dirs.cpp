// Directory listing with OS/2 paths.
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "emu_internal.h"
#include "os2crt.h"

namespace crt {

// Lists a host directory under an OS/2 path: opendir resolves the path and wraps the host handle,
// readdir copies host entries into the wrapper's own entry, and closedir frees both. That entry is
// reused, so each successful readdir overwrites the name returned before on the same handle.
struct DIR {
    ::DIR* host = nullptr;
    bool root = false;
    dirent entry{};
};

DIR* opendir(const char* path) {
    if (!path) {
        errno = EFAULT;
        return nullptr;
    }
    os2emu::detail::Resolved r;
    APIRET rc = os2emu::detail::resolve(path, r);
    if (rc != NO_ERROR) {
        errno = os2emu::detail::errno_for(rc, false);
        return nullptr;
    }
    ::DIR* h = ::opendir(r.host.c_str());
    if (!h) return nullptr;
    auto d = std::make_unique<DIR>();
    d->host = h;
    d->root = r.at_root();
    return d.release();
}

dirent* readdir(DIR* dir) {
    if (!dir) {
        errno = EBADF;
        return nullptr;
    }
    while (struct ::dirent* e = ::readdir(dir->host)) {
        // Dot entries are hidden at a root only; other directories keep them.
        if (dir->root && (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)) continue;
        std::strncpy(dir->entry.d_name, e->d_name, sizeof dir->entry.d_name - 1);
        // strncpy adds no terminator when the name fills the space.
        dir->entry.d_name[sizeof dir->entry.d_name - 1] = 0;
        return &dir->entry;
    }
    return nullptr;
}

int closedir(DIR* dir) {
    if (!dir) {
        errno = EBADF;
        return -1;
    }
    std::unique_ptr<DIR> owned(dir);
    return ::closedir(owned->host);
}

}  // namespace crt
