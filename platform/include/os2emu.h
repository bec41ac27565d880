// What the OS/2 stand-in offers beyond the OS/2 API: its settings and the
// mapping between OS/2 paths and host paths. Tools and tests use it; the
// installer and the toolkit never do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace os2emu {

// Host folder that holds one folder per drive (OS2EMU_ROOT or its default).
std::string root_dir();
// Boot drive letter, upper case (OS2EMU_BOOTDRIVE, default 'C').
char boot_drive();
// Host folder of drive `letter`, or "" when the drive does not exist.
std::string drive_dir(char letter);
// Host folder where drive `letter` lives or would live (its folder need not
// exist); "" when the drive is switched off (OS2EMU_DRIVE_<L>= empty). The
// one query that never makes the fresh system.
std::string drive_folder(char letter);

// Maps an OS/2 path (absolute or relative to the current directories) to a
// host path, matching existing components without regard to case. Returns 0
// or an APIRET code (ERROR_INVALID_DRIVE, ERROR_FILENAME_EXCED_RANGE,
// ERROR_INVALID_NAME, ...).
unsigned long host_path(const char* os2path, std::string& host);
// The same for text that may hold NUL bytes (refused as ERROR_INVALID_NAME).
unsigned long host_path(std::string_view os2path, std::string& host);
// The OS/2 form of a host path: the drive whose folder holds it, else Z:.
std::string os2_path(const std::string& host);

// Makes the fresh system under the root when its boot drive folder does not
// exist yet (CONFIG.SYS, OS2\INSTALL, the desktop store, OS2KRNL). Called on
// first use of the file system; `force` rebuilds an existing boot drive: its
// CONFIG.SYS and OS2KRNL are written anew and OS2\INSTALL and OS2\WPS
// emptied, other files stay. False when the system could not be written (or
// the boot drive is switched off).
bool ensure_system(bool force = false);

// Forgets the cached settings so that a test can point the stand-in at a new
// root (OS2EMU_* variables are read again on next use); current directories
// and the current drive are reset: the current drive becomes the one whose
// folder holds the host's working directory, with that directory current
// (as a program inherits them from the command line that starts it), else
// the boot drive at its root.
void reload_settings();

// Directory listings the path mapper keeps for names given in another case,
// and how often it has read one since the process started; lets a test see
// that a lookup was answered from a kept listing.
struct ListingCounts {
    size_t kept, reads;
};
ListingCounts listing_counts();

// Threads waiting on an event or mutex semaphore (handle as LHANDLE), -1 for
// an unknown handle. Lets a test line waiters up before it releases them.
int sem_waiters(unsigned long handle);

}  // namespace os2emu
