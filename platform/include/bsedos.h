// OS/2 base services (Dos*) that Veltra calls.
#pragma once

#include "os2def.h"

extern "C" {

// System values.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// Current drive and directory. Drive numbers: 1 = A, 2 = B, ...
APIRET DosSetDefaultDisk(ULONG disknum);
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET DosSetCurrentDir(PCSZ pszDir);
// Writes the current directory of drive `disknum` (0 = current drive) without
// drive letter and leading backslash; *pcbBuf is the buffer size, and is set to
// the size needed when ERROR_BUFFER_OVERFLOW is returned.
APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);

// Path information at FIL_STANDARD.
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);
APIRET DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf, ULONG flOptions);

// Free space of a drive at FSIL_ALLOC.
APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);

// Hard-error and exception pop-ups.
enum : ULONG { FERR_DISABLEHARDERR = 0, FERR_ENABLEHARDERR = 1, FERR_ENABLEEXCEPTION = 0, FERR_DISABLEEXCEPTION = 2 };
APIRET DosError(ULONG error);

// Releases a loaded module file so that it can be replaced. Always succeeds here.
APIRET DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule, PCSZ pszBackupModule);

// Files, and the one device "\DEV\DOS$" for the restart request.
enum : ULONG {
    FILE_OPEN = 0x0001,
    FILE_CREATE = 0x0010,
    OPEN_ACTION_FAIL_IF_NEW = 0x0000,
    OPEN_ACTION_OPEN_IF_EXISTS = 0x0001,
    OPEN_ACCESS_READONLY = 0x0000,
    OPEN_ACCESS_WRITEONLY = 0x0001,
    OPEN_ACCESS_READWRITE = 0x0002,
    OPEN_SHARE_DENYNONE = 0x0040,
    OPEN_SHARE_DENYWRITE = 0x0020,
    OPEN_ACTION_FAIL_IF_EXISTS = 0x0000,
    OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002,
    OPEN_ACTION_CREATE_IF_NEW = 0x0010,
    OPEN_SHARE_DENYREADWRITE = 0x0010,
    OPEN_SHARE_DENYREAD = 0x0030,
    OPEN_FLAGS_SEQUENTIAL = 0x0100,
    OPEN_FLAGS_NO_CACHE = 0x1000,
    OPEN_FLAGS_FAIL_ON_ERROR = 0x2000,
    OPEN_FLAGS_WRITE_THROUGH = 0x4000,
};
// ulAction of DosOpen.
enum : ULONG { FILE_EXISTED = 1, FILE_CREATED = 2, FILE_TRUNCATED = 3 };
// Origins of DosSetFilePtr.
enum : ULONG { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
enum : ULONG { IOCTL_DOS = 0x00D5, DSK_REBOOT = 0x00AB };
APIRET DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen);
APIRET DosClose(HFILE hFile);
// Files opened with DosOpen (handles are the host's descriptors).
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);

// Memory.
enum : ULONG { PAG_READ = 0x0001, PAG_WRITE = 0x0002, PAG_EXECUTE = 0x0004, PAG_COMMIT = 0x0010, OBJ_TILE = 0x0040 };
APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);

// Semaphores. Time-outs in milliseconds.
inline constexpr ULONG SEM_INDEFINITE_WAIT = 0xFFFFFFFFu;
inline constexpr ULONG SEM_IMMEDIATE_RETURN = 0;
enum : ULONG { DC_SEM_SHARED = 1 };
APIRET DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState);
APIRET DosCloseEventSem(HEV hev);
APIRET DosPostEventSem(HEV hev);
APIRET DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET DosQueryEventSem(HEV hev, PULONG pulPostCt);
// A released mutex goes to the thread that has waited longest. Mutexes nest
// for their owner. A thread that ends while it owns one gives it up, and the
// next owner is told ERROR_SEM_OWNER_DIED (it owns the mutex all the same).
APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState);
APIRET DosCloseMutexSem(HMTX hmtx);
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET DosReleaseMutexSem(HMTX hmtx);

APIRET DosSleep(ULONG msec);

// Dynamic modules (shared libraries).
APIRET DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
APIRET DosFreeModule(HMODULE hmod);

// Sound.
APIRET DosBeep(ULONG freq, ULONG dur);

}  // extern "C"

enum : APIRET { ERROR_BUFFER_OVERFLOW = 111 };
