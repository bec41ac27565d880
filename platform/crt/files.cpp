// The runtime library's file calls, taking OS/2 paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "emu_internal.h"
#include "os2crt.h"

namespace crt {
namespace {

// Maps `path`, setting errno when it cannot be; `creating` picks the errno
// for a malformed name.
bool map(const char* path, os2emu::detail::Resolved& r, bool creating = false) {
    if (!path) {
        errno = EFAULT;
        return false;
    }
    APIRET rc = os2emu::detail::resolve(path, r);
    if (rc != NO_ERROR) {
        errno = os2emu::detail::errno_for(rc, creating);
        return false;
    }
    return true;
}

// OS/2 keeps read-only files from being changed or removed, also by an
// administrator; the host does not stop root.
bool read_only(const os2emu::detail::Resolved& r) {
    return r.exists() && !S_ISDIR(r.st.st_mode) && !(r.st.st_mode & S_IWUSR);
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    os2emu::detail::Resolved r;
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    bool writing = std::strpbrk(mode, "wa+") != nullptr;
    if (!map(path, r, writing)) return nullptr;
    if (writing && read_only(r)) {
        errno = EACCES;
        return nullptr;
    }
    // Text mode is the host's: no CR LF translation (callers that need CR LF
    // write it on binary streams).
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't') m += *p;
    const bool adding = (mode[0] == 'w' || mode[0] == 'a') && !r.exists();
    os2emu::detail::DirChange change(r);
    FILE* f = std::fopen(r.host.c_str(), m.c_str());
    if (f && adding) change.done(true);
    return f;
}

int open(const char* path, int flags, int mode) {
    os2emu::detail::Resolved r;
    bool creating = flags & O_CREAT;
    if (!map(path, r, creating)) return -1;
    if ((flags & O_ACCMODE) != O_RDONLY && read_only(r)) {
        errno = EACCES;
        return -1;
    }
    const bool adding = creating && !r.exists();
    os2emu::detail::DirChange change(r);
    int fd = ::open(r.host.c_str(), flags, mode);
    if (fd >= 0 && adding) change.done(true);
    return fd;
}

int mkdir(const char* path, unsigned mode) {
    os2emu::detail::Resolved r;
    if (!map(path, r, true)) return -1;
    os2emu::detail::DirChange change(r);
    int rc = ::mkdir(r.host.c_str(), mode_t(mode));
    if (rc == 0) change.done(true);
    return rc;
}

int rmdir(const char* path) {
    os2emu::detail::Resolved r;
    if (!map(path, r)) return -1;
    os2emu::detail::DirChange change(r);
    int rc = ::rmdir(r.host.c_str());
    if (rc == 0) change.done(false);
    return rc;
}

int remove(const char* path) {
    os2emu::detail::Resolved r;
    if (!map(path, r)) return -1;
    struct ::stat st;
    if (::lstat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES;  // removing a directory is rmdir's job
        return -1;
    }
    if (read_only(r)) {
        errno = EACCES;
        return -1;
    }
    os2emu::detail::DirChange change(r);
    int rc = ::unlink(r.host.c_str());
    if (rc == 0) change.done(false);
    return rc;
}

int rename(const char* from, const char* to) {
    os2emu::detail::Resolved rfrom, rto;
    if (!map(from, rfrom) || !map(to, rto, true)) return -1;
    const std::string& hfrom = rfrom.host;
    std::string hto = rto.host;
    struct ::stat a, b;
    if (::lstat(hfrom.c_str(), &a) != 0) return -1;
    if (::lstat(hto.c_str(), &b) == 0) {
        if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
            errno = EACCES;  // OS/2 never replaces an existing target
            return -1;
        }
        // Same entry under another case: take the new spelling as written.
        const char* last = to + std::strlen(to);
        while (last > to && last[-1] != '\\' && last[-1] != '/' && last[-1] != ':') --last;
        size_t slash = hto.rfind('/');
        hto = hto.substr(0, slash + 1) + last;
        if (hto == hfrom) return 0;
    }
    return ::rename(hfrom.c_str(), hto.c_str());
}

int access(const char* path, int mode) {
    os2emu::detail::Resolved r;
    if (!map(path, r)) return -1;
    if (mode == F_OK) {
        // Whether it exists was seen while mapping it.
        if (r.exists()) return 0;
        errno = r.stat_errno;
        return -1;
    }
    if (::access(r.host.c_str(), mode) != 0) return -1;
    if ((mode & W_OK) && read_only(r)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int stat(const char* path, struct ::stat* st) {
    os2emu::detail::Resolved r;
    if (!map(path, r)) return -1;
    if (!st) {
        errno = EFAULT;
        return -1;
    }
    if (!r.exists()) {
        errno = r.stat_errno;
        return -1;
    }
    *st = r.st;
    return 0;
}

}  // namespace crt
