// The install run: extracts the selected packages into the install
// directory, then completes the installation (desktop objects, CONFIG.SYS,
// the finishing script) or, after a failure, offers to take it back.
#pragma once

#include "engine_deps.h"
#include "gk.h"
#include "os2def.h"
#include "pmdef.h"
#include "sfxace/host.h"

namespace install {

// installstate, success, reason, files, current_file and packagesselected
// are declared with the extractor's host interface and the engine's needs.

// 1 when the package dialog was last confirmed with a package selected.
extern int packagechosen;
// The progress bar's range as last queried.
extern int pixels;
// Progress bar and status text (inst_setslider), the main window
// (inst_setwindow), whose GUI thread runs finish_install.
extern HWND hwndper;
extern HWND hwndstatus;
extern HWND mainhwnd;
// The script that runs after a completed installation (inst_start).
extern char finishedscript[100];

// What `reason` says until the extractor has something more precise.
inline constexpr const char default_reason[] = "Error unpacking files, Installer may be corrupt!";

// Thread entry started by inst_start; `data` is not used.
void install_thread(void* data);
// Runs on the GUI thread once the run is over; ends the process after a
// failed or cancelled run.
void finish_install(void* data);

// The run's steps, in the order install_thread takes them.
// Creates the install directory and its parents (logging each one created)
// and makes it the current directory; false when it could not be entered.
bool make_install_dir();
// Number of selected installable packages.
int selected_packages();
// The package dialog's OK: the packages of the selected list lines (line j
// is package j + 1) become the selection; packagechosen tells whether any is.
void select_packages(const int* lines, int count);
// "Copying Files for NAME (n/count)." for package k.
void format_status(char* text, size_t size, int k, int n, int count);

}  // namespace install

