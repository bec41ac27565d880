// The script host's meeting points with the toolkit: the run lock and the
// signal handlers it connects.
#pragma once

#include "os2def.h"
#include "pmdef.h"

namespace install {

// Lets one script run at a time; made by the first run, kept for the process.
extern HMTX rexx_mtx;

// "clicked" handler bound by inst_setbutton: starts the script `data` names
// on a new thread.
int run_button(HWND window, void* data);
// "delete_event" of every top-level window a script made: closing it ends the
// installer with status 0.
int my_delete_event(HWND window, void* data);

}  // namespace install
