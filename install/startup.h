// Start-up paths and the four small routines other units call to adapt them.
#pragma once

#include <string>

#include "sfxace/host.h"

namespace install {

// Default paths; getbootdrive() moves them (and installdir) to the boot drive.
extern char csfile[14];        // "C:\CONFIG.SYS"
extern char bufile[14];        // "C:\CONFIG.NST"
extern char instlog[26];       // "C:\OS2\INSTALL\VLINST.LOG"
extern char bootdrive[2];      // "C"
extern char browsedir[261];    // "C:\"
extern char tempPath[260];     // found by settempdir()
// Last component of the default install path; empty until getsuffix() first
// runs (then never empty again).
extern std::string instsuffix;

void getbootdrive();
void setdrivedir(const char* drivedir);
void settempdir();
const char* getsuffix(const char* path);

// Copies `path` into `dst` when it fits (at most size-1 characters); returns
// false and leaves `dst` untouched otherwise.
bool setpath(char* dst, size_t size, const char* path);
template <size_t N>
bool setpath(char (&dst)[N], const char* path) { return setpath(dst, N, path); }

}  // namespace install
