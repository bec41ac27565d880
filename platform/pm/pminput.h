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
// to the window under the pointer.
void pm_input_mouse(LONG x, LONG y, ULONG msg);

// Keyboard input: the WM_CHAR flags (KC_*), character and virtual key. Goes
// to the focus window (else the active frame) when read. KC_SHIFT, KC_CTRL and
// KC_ALT in fs are the modifier state while the key is handled.
void pm_input_char(USHORT fs, USHORT ch, USHORT vk, UCHAR scancode = 0);

// True while events wait in the system queue.
bool pm_input_pending();

// True when the screen has no window of its own (no SDL window is open).
bool pm_headless();

// The screen's own window: starts it as OS2EMU_DISPLAY asks (see
// display::requested_mode) with its mouse and keyboard fed in as PM input.
// Returns false, with the reason, when it stays headless.
bool pm_display_start(std::string* error = nullptr);
void pm_display_stop();
// One event of that window as PM input (what pm_display_start feeds in).
void pm_display_event(const display::InputEvent& ev);
