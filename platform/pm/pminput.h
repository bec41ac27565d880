// What the stand-in offers beyond PM for feeding user input and inspecting
// the screen's mode: the scripted user, the SDL window and tests call it;
// the installer and the toolkit never do.
#pragma once

#include <string>

#include "display.h"
#include "pmwin.h"

// Mouse input in screen coordinates (origin bottom-left): msg is
// WM_MOUSEMOVE, WM_BUTTONnDOWN, WM_BUTTONnUP or WM_BUTTONnDBLCLK. The event
// enters the system queue and goes, when read, to the capture window or else
// to the window under the pointer. A WM_BUTTONnDOWN on the window that had
// the last press of that button, less than SV_DBLCLKTIME ms later and within
// the SV_CXDBLCLK x SV_CYDBLCLK area around it, is read as WM_BUTTONnDBLCLK
// (an SV_DBLCLKTIME of 0 makes none).
void pm_input_mouse(LONG x, LONG y, ULONG msg);

// Keyboard input: the WM_CHAR flags (KC_*), character and virtual key. Goes
// to the focus window (else the active frame) when read. KC_SHIFT, KC_CTRL and
// KC_ALT in fs are the modifier state while the key is handled.
void pm_input_char(USHORT fs, USHORT ch, USHORT vk, UCHAR scancode = 0);

// True while events wait in the system queue.
bool pm_input_pending();

// True when the screen has no window of its own (no SDL window is open).
bool pm_headless();

// One event of the screen's SDL window as PM input: what the window feeds
// in once it is started (see pm_screen_start). A second press within the
// double-click time and distance becomes a double click in the system
// queue, as for every other source.
void pm_display_event(const display::InputEvent& ev);
