// DosOpen and friends over host descriptors, and the restart device.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "bsedos.h"
#include "emu_internal.h"

namespace {

// Carries out the file calls on host descriptors: a handle is the descriptor number itself, so
// reading, writing and seeking go straight to the host, and the errno of a failure is turned into
// an error code. DosOpen first maps the name with resolve and decides from its stat result whether
// to open, truncate or create. Handles of the restart device are kept in a set under g_dev_mutex;
// DosOpen adds to it, DosClose removes from it, and DosDevIOCtl accepts only what it holds.
std::mutex g_dev_mutex;
std::set<HFILE>& device_handles() {
    static std::set<HFILE> s;
    return s;
}

bool is_dos_device(const char* name) {
    return ::strcasecmp(name, "\\DEV\\DOS$") == 0 || ::strcasecmp(name, "/DEV/DOS$") == 0;
}

bool is_device(HFILE h) {
    std::lock_guard lock(g_dev_mutex);
    return device_handles().count(h) != 0;
}

APIRET rc_for_errno(int e) {
    switch (e) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EEXIST: return ERROR_FILE_EXISTS;
        case EISDIR:
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC: return ERROR_DISK_FULL;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        default: return ERROR_OPEN_FAILED;
    }
}

}  // namespace

extern "C" {

APIRET DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG, ULONG fsOpenFlags,
               ULONG fsOpenMode, PVOID) {
    if (!pszFileName || !pHf || !pulAction) return ERROR_INVALID_PARAMETER;
    ULONG access = fsOpenMode & 0x7;
    if (access > OPEN_ACCESS_READWRITE) return ERROR_INVALID_PARAMETER;
    if (is_dos_device(pszFileName)) {
        // A real descriptor stands for the device, so handles never collide.
        int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (fd < 0) return ERROR_TOO_MANY_OPEN_FILES;
        std::lock_guard lock(g_dev_mutex);
        device_handles().insert(HFILE(fd));
        *pHf = HFILE(fd);
        *pulAction = FILE_EXISTED;
        return NO_ERROR;
    }
    // The low four bits say what to do with an existing file (0 fail, 1 open, 2 truncate), the
    // next four with a missing one (0 fail, 1 create). So 0x12 truncates or creates and 0x01 only
    // opens; both parts zero could not succeed and is refused.
    ULONG if_exists = fsOpenFlags & 0x0F, if_new = (fsOpenFlags >> 4) & 0x0F;
    if (if_exists > 2 || if_new > 1 || (if_exists == 0 && if_new == 0)) return ERROR_INVALID_PARAMETER;

    os2emu::detail::Resolved r;
    if (APIRET rc = os2emu::detail::resolve(pszFileName, r)) return rc;
    int flags = O_CLOEXEC | (access == OPEN_ACCESS_READONLY ? O_RDONLY
                             : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                                               : O_RDWR);
    const struct ::stat& st = r.st;
    bool exists = r.exists();
    if (exists && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (exists && if_exists == 0) return ERROR_OPEN_FAILED;
    if (!exists && if_new == 0) return ERROR_OPEN_FAILED;
    // Read-only files refuse writing even to root, as they do on OS/2.
    if (exists && !(st.st_mode & S_IWUSR) && (access != OPEN_ACCESS_READONLY || if_exists == 2))
        return ERROR_ACCESS_DENIED;
    // With O_EXCL, a file that another process makes after resolve looked gives ERROR_FILE_EXISTS
    // instead of being taken for a new one.
    if (!exists) flags |= O_CREAT | O_EXCL;
    if (exists && if_exists == 2) flags |= O_TRUNC;
    os2emu::detail::DirChange change(r);
    int fd = ::open(r.host.c_str(), flags, 0666);
    if (fd < 0) return rc_for_errno(errno);
    if (!exists) change.done(true);
    // cbFile sets the size only of a new or truncated file; an existing one opened as it is keeps
    // its length.
    if ((!exists || if_exists == 2) && cbFile > 0 && ::ftruncate(fd, off_t(cbFile)) != 0) {
        // Saved first, because close may change errno.
        int e = errno;
        ::close(fd);
        return rc_for_errno(e);
    }
    *pHf = HFILE(fd);
    *pulAction = !exists ? FILE_CREATED : if_exists == 2 ? FILE_TRUNCATED : FILE_EXISTED;
    return NO_ERROR;
}

APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID, ULONG, PULONG, PVOID, ULONG, PULONG) {
    if (!is_device(hDevice)) return ERROR_INVALID_HANDLE;
    if (category != IOCTL_DOS || function != DSK_REBOOT) return ERROR_INVALID_FUNCTION;
    // The restart ends this process; what it wrote must not be lost, but
    // destructors must not race the threads that still run.
    std::fputs("System restart requested.\n", stderr);
    // _exit does not flush stdio, so all output streams are written out here.
    std::fflush(nullptr);
    ::_exit(0);
}

APIRET DosClose(HFILE hFile) {
    {
        // Removed before closing: once closed, the host may give the number to another open, and a
        // late erase could remove that new device's entry.
        std::lock_guard lock(g_dev_mutex);
        device_handles().erase(hFile);
    }
    return ::close(int(hFile)) == 0 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    ssize_t n;
    // End of file is no error: read gives 0 and so does the count. A read interrupted by a signal
    // is started again.
    do n = ::read(int(hFile), pBuffer, cbRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED;
    *pcbActual = ULONG(n);
    return NO_ERROR;
}

APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    const char* p = static_cast<const char*>(pBuffer);
    ULONG done = 0;
    // The host may take only part of the data, so the rest is offered again. On failure the count
    // says how much was written before it.
    while (done < cbWrite) {
        ssize_t n = ::write(int(hFile), p + done, cbWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *pcbActual = done;
            return errno == EBADF ? ERROR_INVALID_HANDLE : errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
        }
        done += ULONG(n);
    }
    *pcbActual = done;
    return NO_ERROR;
}

APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    if (!ibActual || method > FILE_END) return ERROR_INVALID_PARAMETER;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(int(hFile), off_t(ib), whence);
    if (pos < 0) return errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_NEGATIVE_SEEK;
    // Positions above 0xFFFFFFFF are refused, so the value stored in ibActual stays within 32
    // bits.
    if (pos > off_t(0xFFFFFFFFll)) return ERROR_SEEK;
    *ibActual = ULONG(pos);
    return NO_ERROR;
}

}  // extern "C"
