// Base types, constants and error codes of the OS/2 API subset that Veltra calls.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes the integer widths, handle types, return codes and file records that a program and the
// Dos* calls exchange. ULONG and LONG stay 32 bits where the host's own long has 64, so the
// records keep their byte layout. A call reports through its APIRET, with NO_ERROR as 0, and hands
// results back through the pointer types. Handles are plain 32-bit numbers.
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef int32_t BOOL;
typedef ULONG APIRET;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef BYTE* PBYTE;
typedef UCHAR* PUCHAR;
typedef char* PSZ;
typedef const char* PCSZ;
typedef char* PCH;
typedef void* PVOID;
typedef PVOID* PPVOID;

// The handle types below are one and the same type to the compiler: an HEV passed where an HMTX
// belongs compiles, and overloads cannot tell them apart.
typedef ULONG LHANDLE;
typedef LHANDLE HFILE;
typedef HFILE* PHFILE;
typedef LHANDLE HMODULE;
typedef HMODULE* PHMODULE;
typedef LHANDLE HEV;
typedef HEV* PHEV;
typedef LHANDLE HMTX;
typedef HMTX* PHMTX;
typedef ULONG PID;
typedef ULONG TID;
// In C++ the empty list means no arguments, so cast a PFN to the routine's real signature before
// calling it.
typedef int (*PFN)();
typedef PFN* PPFN;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)

// Error codes (APIRET).
enum : APIRET {
    // The list is not in numeric order; search it whole before adding a code. Two names with one
    // value would compile, but could not both be case labels of one switch.
    NO_ERROR = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_DRIVE = 15,
    ERROR_CURRENT_DIRECTORY = 16,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_PROTECT = 19,
    ERROR_NOT_READY = 21,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_HANDLE_DISK_FULL = 39,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_CANNOT_MAKE = 82,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_OPEN_FAILED = 110,
    ERROR_DISK_FULL = 112,
    ERROR_INVALID_LEVEL = 124,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_BUSY = 170,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_INVALID_NAME = 123,
    ERROR_INVALID_PATH = 161,
    ERROR_SEM_OWNER_DIED = 105,
    ERROR_TIMEOUT = 640,
    ERROR_INVALID_ADDRESS = 487,
    ERROR_INTERRUPT = 95,
    ERROR_NOT_OWNER = 288,
    ERROR_TOO_MANY_SEM_REQUESTS = 103,
    ERROR_SEM_BUSY = 301,
    ERROR_ALREADY_POSTED = 299,
    ERROR_ALREADY_RESET = 300,
    ERROR_INVALID_PROCID = 303,
    ERROR_INVALID_TARGET_HANDLE = 114,
    ERROR_INVALID_FREQUENCY = 100,
    ERROR_DUPLICATE_NAME = 285,
    ERROR_TOO_MANY_HANDLES = 291,
    ERROR_TOO_MANY_POSTS = 298,
    ERROR_SEEK = 25,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_NEGATIVE_SEEK = 131,
};

// Packed file date and time, as the file system keeps them.
struct FDATE {
    USHORT day : 5;
    USHORT month : 4;
    // Seven bits reach 127, so the last year is 2107; 1995 is stored as 15.
    USHORT year : 7;  // years since 1980
};
struct FTIME {
    // Five bits cannot count to 59, so seconds are halved: 37 is kept as 18 and reads back as 36.
    // Allow for this when comparing file times.
    USHORT twosecs : 5;
    USHORT minutes : 6;
    USHORT hours : 5;
};
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2);
typedef FDATE* PFDATE;
typedef FTIME* PFTIME;

#pragma pack(push, 1)
// Level FIL_STANDARD of DosQueryPathInfo/DosSetPathInfo: 24 bytes.
struct FILESTATUS3 {
    // Six two-byte stamps and three ULONGs make the 24 bytes asserted below.
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
};
#pragma pack(pop)
static_assert(sizeof(FILESTATUS3) == 24);
typedef FILESTATUS3* PFILESTATUS3;

// Level FSIL_ALLOC of DosQueryFSInfo.
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    // This record is not packed, so two bytes of padding follow and its size is 20, not 18. Widen
    // before multiplying sizes: 8 sectors of 512 bytes times 2,000,000 units is 8,192,000,000,
    // beyond a ULONG.
    USHORT cbSector;
};
typedef FSALLOCATE* PFSALLOCATE;

// File attributes.
enum : ULONG {
    // Zero, so it cannot be tested with a bit mask; the others are single bits that combine.
    FILE_NORMAL = 0x0000,
    FILE_READONLY = 0x0001,
    FILE_HIDDEN = 0x0002,
    FILE_SYSTEM = 0x0004,
    FILE_DIRECTORY = 0x0010,
    FILE_ARCHIVED = 0x0020,
};

// Information levels.
enum : ULONG {
    FIL_STANDARD = 1,
    FSIL_ALLOC = 1,
};

// DosQuerySysInfo indexes.
enum : ULONG {
    QSV_MAX_PATH_LENGTH = 1,
    QSV_MAX_TEXT_SESSIONS = 2,
    QSV_MAX_PM_SESSIONS = 3,
    QSV_MAX_VDM_SESSIONS = 4,
    QSV_BOOT_DRIVE = 5,
    QSV_DYN_PRI_VARIATION = 6,
    QSV_MAX_WAIT = 7,
    QSV_MIN_SLICE = 8,
    QSV_MAX_SLICE = 9,
    QSV_PAGE_SIZE = 10,
    QSV_VERSION_MAJOR = 11,
    QSV_VERSION_MINOR = 12,
    QSV_VERSION_REVISION = 13,
    QSV_MS_COUNT = 14,
    QSV_TIME_LOW = 15,
    QSV_TIME_HIGH = 16,
    QSV_TOTPHYSMEM = 17,
    QSV_TOTRESMEM = 18,
    QSV_TOTAVAILMEM = 19,
    QSV_MAXPRMEM = 20,
    QSV_MAXSHMEM = 21,
    QSV_TIMER_INTERVAL = 22,
    QSV_MAX_COMP_LENGTH = 23,
    // Move this along when an index is added after the last one.
    QSV_MAX = QSV_MAX_COMP_LENGTH,
};

// The longest path the file system takes, without the terminator.
inline constexpr size_t CCHMAXPATH = 260;
inline constexpr size_t CCHMAXPATHCOMP = 256;
