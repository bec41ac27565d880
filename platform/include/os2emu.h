// What the OS/2 stand-in offers beyond the OS/2 API: its settings and the
// mapping between OS/2 paths and host paths. Tools and tests use it; the
// installer and the toolkit never do.
#pragma once

#include <string>

namespace os2emu {

// Host folder that holds one folder per drive (OS2EMU_ROOT or its default).
std::string root_dir();
// Boot drive letter, upper case (OS2EMU_BOOTDRIVE, default 'C').
char boot_drive();
// Host folder of drive `letter`, or "" when the drive does not exist.
std::string drive_dir(char letter);

// Maps an OS/2 path (absolute or relative to the current directories) to a
// host path, matching existing components without regard to case. Returns 0
// or an APIRET code (ERROR_INVALID_DRIVE, ERROR_FILENAME_EXCED_RANGE,
// ERROR_INVALID_NAME, ...).
unsigned long host_path(const char* os2path, std::string& host);
// The OS/2 form of a host path: the drive whose folder holds it, else Z:.
std::string os2_path(const std::string& host);

// Makes the fresh system under the root when its boot drive folder does not
// exist yet (CONFIG.SYS, OS2\INSTALL, the desktop store, OS2KRNL). Called on
// first use of the file system; `force` rebuilds an existing boot drive.
void ensure_system(bool force = false);

// Forgets the cached settings so that a test can point the stand-in at a new
// root (OS2EMU_* variables are read again on next use); current directories
// and the current drive are reset.
void reload_settings();

}  // namespace os2emu
