// What the script functions use from the installer around them: globals and
// routines that start-up, the install run, the dialogs, the package reader
// and the system services define. The script host only declares them here;
// their owners define them (tests define their own).
#pragma once

#include <string>

#include "os2def.h"
#include "pmdef.h"

namespace install {

// --- Start-up and main flow ---
extern HWND hwndHidden;  // target of the GUI-thread calls
extern HWND mainhwnd;    // the main window; the argument of every script
extern char installdir[260];
extern char installdir2[261];
extern char browsedir[261];
extern std::string instsuffix;
const char* getsuffix(const char* path);

// --- Package header fields ---
extern char* INSTALLER_APPLICATION;
extern char* INSTALLER_VERSION;
extern char* INSTALLER_TITLE;
extern char* INSTALLER_PATH;
extern int INSTALLER_PACKAGE_COUNT;

// --- Support files from the package ---
// Extracts `name` from the support package into memory and appends it to
// `buffer` (malloc'd, `length` bytes; may be nullptr and 0). Returns the
// (reallocated) buffer with a terminator, or nullptr when there was no buffer
// and no such file. The temporary directory is current afterwards.
char* grabimage(const char* name, char* buffer, int length);
// Extracts `name` from the support package into the temporary directory.
void grabfile(const char* name);

// --- System services ---
int mesg(const char* format, ...) __attribute__((format(printf, 1, 2)));
long double drivefree(int drive);
void reboot();

// --- Install run ---
extern HWND hwndper;     // progress bar
extern HWND hwndstatus;  // status text
extern char finishedscript[100];
extern int packagesselected[20];
extern int packagechosen;
void install_thread(void* data);

// --- Dialogs and directory chooser ---
extern HWND hwnddir;
extern HWND hwndentry;
extern HWND hwndcombo;
extern int drivelist[26];
int package_dialog();         // 0 after OK, 1 after Cancel
void readme(const char* filename);  // on the GUI thread
void setdir(HWND container);
void populatedir(HWND container);
void dirappend(char* text);  // appends a backslash when needed, then instsuffix

}  // namespace install
