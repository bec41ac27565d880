// How the predefined classes look: the painting that WM_PAINT's default
// handling does, and the helpers the painters share. Inside the window
// manager only.
#pragma once

#include <string>
#include <vector>

#include "pmgpi.h"
#include "pmwin.h"

namespace pm {

// Default WM_PAINT: begins painting, draws the window as its class looks
// (an application's window: its background colour) and ends painting.
void paint_window(HWND hwnd);

// Gives a standard frame's min/max and system menu controls their look and
// their clicks (minimize, maximize or restore, close).
void attach_frame_controls(HWND frame, ULONG fcf);

// Pops up the frame's system menu (Restore, Move, Size, Minimize, Maximize,
// Close) below its system-menu button; `keyboard` selects the first item.
void open_system_menu(HWND frame, bool keyboard);

namespace paint {

// A window's colour: its presentation parameter (RGB or index form, looked
// up through its owners' chain as PM inherits them), else a system colour.
// Always RGB. Without `inherit` only the window's own parameter counts.
LONG color(HWND hwnd, ULONG pp_rgb, ULONG pp_index, LONG sysclr, bool inherit = true);
LONG sys(LONG sysclr);

// Sets the window's font (PP_FONTNAMESIZE, else "9.WarpSans") into hps.
void font(HPS hps, HWND hwnd);

void fill(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb);  // inclusive-exclusive
// A 3D edge of width w inside r: light on top and left, dark below and right
// (raised); swapped when sunken.
void edge(HPS hps, const RECTL& r, LONG w, LONG light, LONG dark);
void raised(HPS hps, const RECTL& r, LONG w = 1);
void sunken(HPS hps, const RECTL& r, LONG w = 1);
void frame_rect(HPS hps, const RECTL& r, LONG rgb);
// A dotted rectangle, as focus emphasis shows.
void dotted(HPS hps, const RECTL& r, LONG rgb);
LONG text(HPS hps, const std::string& s, RECTL r, LONG fore, ULONG flags);
LONG text_width(HPS hps, const std::string& s);
LONG text_height(HPS hps);

// The size of a line of text in the window's font (its presentation
// parameter, inherited as PM does, else "9.WarpSans"), for laying out what
// the window will draw; "~" marks a mnemonic and takes no room.
SIZEL measure(HWND hwnd, const std::string& s);
// Where a caret stands before each character of s and after the last, in
// pixels from the text's start, in the window's font.
std::vector<LONG> caret_positions(HWND hwnd, const std::string& s);

}  // namespace paint

}  // namespace pm
