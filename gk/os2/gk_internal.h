// What the toolkit's units share beyond gk.h.
#pragma once

#include <mutex>

#include "gk.h"

// Guards the handler list and the named-data lists, which every thread
// reads; handlers are never called with it held.
std::recursive_mutex& gk_lists_lock();

// Whether the window's class name is `name` ("#1", "gkframes", ...).
bool gk_class_is(HWND window, const char* name);

// The window's record (user pointer), or null.
inline void* gk_record(HWND window) { return WinQueryWindowPtr(window, QWP_USER); }
// Boxes, group boxes, render areas and top-level clients carry a _box; a
// top-level frame (a "#1" with a client) carries a _window_data instead.
inline _box* gk_box_of(HWND window) {
    if (gk_class_is(window, ClassName)) return (_box*)gk_record(window);
    if (gk_class_is(window, "#1") && !WinWindowFromID(window, FID_CLIENT)) return (_box*)gk_record(window);
    return nullptr;
}

// Colour values as the toolkit takes them, applied as presentation
// parameters (without storing them as "_gk_fore"/"_gk_back").
void gk_apply_colors(HWND window, ULONG fore, ULONG back);
