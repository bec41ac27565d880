// File times and attributes at FIL_STANDARD, and free space of a drive.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "bsedos.h"
#include "emu_internal.h"

namespace {

using os2emu::detail::Resolved;

// Hidden, system and archived have no host equivalent; they travel in an
// extended attribute where the file system keeps one.
constexpr const char* kAttrName = "user.os2.attr";
constexpr ULONG kKeptAttrs = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

// The C library keeps one time zone state, which mktime may reload; its own
// lock is one the thread checker cannot see, so conversions also take ours.
std::mutex g_tz_mutex;

void to_fdate(time_t t, FDATE& d, FTIME& tm) {
    struct tm lt {};
    {
        std::lock_guard lock(g_tz_mutex);
        ::localtime_r(&t, &lt);
    }
    int year = lt.tm_year + 1900;
    if (year < 1980) {
        lt = {};
        lt.tm_mday = 1;
        year = 1980;
    } else if (year > 2107) {
        lt.tm_mon = 11, lt.tm_mday = 31, lt.tm_hour = 23, lt.tm_min = 59, lt.tm_sec = 58;
        year = 2107;
    }
    d.year = USHORT(year - 1980);
    d.month = USHORT(lt.tm_mon + 1);
    d.day = USHORT(lt.tm_mday);
    tm.hours = USHORT(lt.tm_hour);
    tm.minutes = USHORT(lt.tm_min);
    tm.twosecs = USHORT(lt.tm_sec / 2);
}

bool is_zero(const FDATE& d, const FTIME& t) {
    return d.day == 0 && d.month == 0 && d.year == 0 && t.twosecs == 0 && t.minutes == 0 && t.hours == 0;
}

bool from_fdate(const FDATE& d, const FTIME& t, struct timespec& out) {
    if (d.month < 1 || d.month > 12 || d.day < 1 || t.hours > 23 || t.minutes > 59 || t.twosecs > 29) return false;
    struct tm lt {};
    lt.tm_year = d.year + 80;
    lt.tm_mon = d.month - 1;
    lt.tm_mday = d.day;
    lt.tm_hour = t.hours;
    lt.tm_min = t.minutes;
    lt.tm_sec = t.twosecs * 2;
    lt.tm_isdst = -1;
    time_t v;
    {
        std::lock_guard lock(g_tz_mutex);
        v = ::mktime(&lt);
    }
    if (v == time_t(-1)) return false;
    out.tv_sec = v;
    out.tv_nsec = 0;
    return true;
}

APIRET rc_for_errno(int e) {
    switch (e) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EROFS: return ERROR_WRITE_PROTECT;
        default: return ERROR_ACCESS_DENIED;
    }
}

// File not found when the folder holding it exists, else path not found.
APIRET missing(const Resolved& r) {
    size_t slash = r.host.rfind('/');
    std::string parent = slash == 0 ? "/" : r.host.substr(0, slash);
    struct ::stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace

extern "C" {

APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    if (!pszPathName || !pInfoBuf) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    Resolved r;
    if (APIRET rc = os2emu::detail::resolve(pszPathName, r)) return rc;
    if (!r.exists()) return r.stat_errno == ENOENT ? missing(r) : rc_for_errno(r.stat_errno);
    const struct ::stat& st = r.st;

    FILESTATUS3 fs;
    std::memset(&fs, 0, sizeof fs);
    // The host keeps no creation time everywhere; the last write stands in.
    time_t created = r.has_btime ? r.btime : st.st_mtime;
    to_fdate(created, fs.fdateCreation, fs.ftimeCreation);
    to_fdate(st.st_atime, fs.fdateLastAccess, fs.ftimeLastAccess);
    to_fdate(st.st_mtime, fs.fdateLastWrite, fs.ftimeLastWrite);
    if (S_ISDIR(st.st_mode)) {
        fs.attrFile = FILE_DIRECTORY;
    } else {
        auto size = (unsigned long long)st.st_size;
        fs.cbFile = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(size);
        unsigned long long alloc = (unsigned long long)st.st_blocks * 512;
        fs.cbFileAlloc = alloc > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(alloc);
    }
    if (!(st.st_mode & S_IWUSR)) fs.attrFile |= FILE_READONLY;
    unsigned char kept = 0;
    if (::getxattr(r.host.c_str(), kAttrName, &kept, 1) == 1) fs.attrFile |= kept & kKeptAttrs;
    std::memcpy(pInfoBuf, &fs, sizeof fs);
    return NO_ERROR;
}

APIRET DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf, ULONG) {
    if (!pszPathName || !pInfoBuf) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_INSUFFICIENT_BUFFER;
    FILESTATUS3 fs;
    std::memcpy(&fs, pInfoBuf, sizeof fs);
    if (fs.attrFile & ~(kKeptAttrs | FILE_READONLY | FILE_DIRECTORY)) return ERROR_ACCESS_DENIED;
    Resolved r;
    if (APIRET rc = os2emu::detail::resolve(pszPathName, r)) return rc;
    if (!r.exists()) return r.stat_errno == ENOENT ? missing(r) : rc_for_errno(r.stat_errno);
    const struct ::stat& st = r.st;

    // A field of zeroes leaves that time as it is. The creation time has no
    // host equivalent that can be set.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (!is_zero(fs.fdateLastAccess, fs.ftimeLastAccess) &&
        !from_fdate(fs.fdateLastAccess, fs.ftimeLastAccess, times[0]))
        return ERROR_INVALID_PARAMETER;
    if (!is_zero(fs.fdateLastWrite, fs.ftimeLastWrite)) {
        // Most callers give both times alike; local time is worked out once.
        if (times[0].tv_nsec != UTIME_OMIT && std::memcmp(&fs.fdateLastWrite, &fs.fdateLastAccess, sizeof(FDATE)) == 0 &&
            std::memcmp(&fs.ftimeLastWrite, &fs.ftimeLastAccess, sizeof(FTIME)) == 0)
            times[1] = times[0];
        else if (!from_fdate(fs.fdateLastWrite, fs.ftimeLastWrite, times[1]))
            return ERROR_INVALID_PARAMETER;
    }
    if ((times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) &&
        ::utimensat(AT_FDCWD, r.host.c_str(), times, 0) != 0)
        return rc_for_errno(errno);

    mode_t mode = st.st_mode & 07777;
    mode_t want = (fs.attrFile & FILE_READONLY) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    if (want != mode && ::chmod(r.host.c_str(), want) != 0) return rc_for_errno(errno);
    unsigned char kept = (unsigned char)(fs.attrFile & kKeptAttrs);
    // Without extended attributes only read-only and directory survive. No
    // attribute is kept as none: nothing to write on a file that has none.
    if (kept)
        (void)::setxattr(r.host.c_str(), kAttrName, &kept, 1, 0);
    else
        (void)::removexattr(r.host.c_str(), kAttrName);
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
    if (!pBuf) return ERROR_INVALID_PARAMETER;
    if (infolevel != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
    char drive;
    if (disknum == 0) {
        ULONG cur = 0, map = 0;
        DosQueryCurrentDisk(&cur, &map);
        drive = char('@' + cur);
    } else if (disknum <= 26) {
        drive = char('@' + disknum);
    } else {
        return ERROR_INVALID_DRIVE;
    }
    if (cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
    std::string folder = os2emu::detail::drive_folder(drive);
    struct ::statvfs vs;
    if (folder.empty() || !os2emu::detail::drive_exists(drive) || ::statvfs(folder.c_str(), &vs) != 0)
        return ERROR_INVALID_DRIVE;

    // 512-byte sectors; the unit grows until the counts fit in 32 bits.
    unsigned long long frsize = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    unsigned long long total = (unsigned long long)vs.f_blocks * frsize / 512;
    unsigned long long avail = (unsigned long long)vs.f_bavail * frsize / 512;
    unsigned long long per_unit = frsize >= 512 ? frsize / 512 : 1;
    while (total / per_unit > 0xFFFFFFFFull) per_unit *= 2;
    FSALLOCATE fa;
    std::memset(&fa, 0, sizeof fa);
    fa.idFileSystem = ULONG(vs.f_fsid) ? ULONG(vs.f_fsid) : 1;
    fa.cSectorUnit = ULONG(per_unit);
    fa.cUnit = ULONG(total / per_unit);
    fa.cUnitAvail = ULONG(avail / per_unit);
    fa.cbSector = 512;
    std::memcpy(pBuf, &fa, sizeof fa);
    return NO_ERROR;
}

}  // extern "C"
