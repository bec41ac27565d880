// The window manager's side of the screen, for the stand-in's own units (the
// scripted user, the screenshot watcher) and tests.
#pragma once

#include "pmwin.h"

// True when nothing waits: no input in the system queue, no posted or sent
// message in any queue, no shown window with an area still to paint, and
// the threads of the shown windows wait for messages.
bool pm_screen_settled();

// Starts, once per process, what the environment asks for: the SDL window
// (its mouse and keyboard become PM input), the scripted user and the
// screenshot watcher. WinInitialize calls it.
void pm_screen_start();

// The WM_CHAR flags, character and scan code that a key press of `vk`
// carries (0 for a key the table lacks), for the SDL window and the
// scripted user alike.
struct PmKey {
    USHORT fs;
    USHORT ch;
    USHORT vk;
    UCHAR scan;
};
PmKey pm_virtual_key(USHORT vk, bool shift);

// Where on the screen a person clicks to close `frame` with its close
// button; false when the frame has none.
bool pm_close_button_point(HWND frame, POINTL* pt);
