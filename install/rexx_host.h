// What the script functions use from the installer around them. Start-up,
// the package reader, the support files and the system services declare
// theirs in their own headers; the globals and routines of the main flow, the
// install run and the dialogs are declared here, and their owners define them
// (tests define their own).
#pragma once

#include "engine_deps.h"
#include "instsup.h"
#include "os2def.h"
#include "package.h"
#include "pmdef.h"
#include "startup.h"
#include "support.h"

namespace install {

// --- Main flow ---
extern HWND hwndHidden;  // target of the GUI-thread calls
extern HWND mainhwnd;    // the main window; the argument of every script

// --- Install run ---
extern HWND hwndper;     // progress bar
extern HWND hwndstatus;  // status text
extern char finishedscript[100];
extern int packagechosen;
void install_thread(void* data);

// --- Dialogs and directory chooser ---
extern HWND hwnddir;
extern HWND hwndentry;
extern HWND hwndcombo;
extern int drivelist[26];
int package_dialog();               // 0 after OK, 1 after Cancel
void readme(const char* filename);  // on the GUI thread
void setdir(HWND container);
void populatedir(HWND container);
void dirappend(char* text);  // appends a backslash when needed, then instsuffix

}  // namespace install
