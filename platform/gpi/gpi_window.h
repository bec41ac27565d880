// What the window manager uses of the graphics engine beyond the Gpi* calls:
// presentation spaces over a window's part of a top-level surface, the text
// routine behind WinDrawText, rectangle fills, system colours and the
// resource seam for bitmaps. Stand-in only; programs use pmgpi.h.
#pragma once

#include "display.h"
#include "pmgpi.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A presentation space drawing into `surface`. `window` is the window's
// rectangle in the surface, in surface coordinates with the origin at the
// bottom-left (for a top-level window: 0, 0, its width, its height). `clip`
// is in window coordinates, inclusive-exclusive, and is cut to the window.
// The PS starts with the default colours, the font "9.WarpSans" and the
// current position (0, 0); it belongs to a window device context that
// memory device contexts can be made compatible with.
HPS gpi_create_window_ps(display::SurfacePtr surface, const RECTL& window, const RECTL& clip);
// Moves an existing window PS (WinBeginPaint reuses one); resets nothing else.
BOOL gpi_set_window_ps_area(HPS hps, const RECTL& window, const RECTL& clip);
// A window PS is destroyed with GpiDestroyPS like any other.

// Window-coordinate rectangle the PS draws into (window PS: the clip; memory
// PS: the bitmap), and the height drawing treats as the target's height.
BOOL gpi_query_clip(HPS hps, RECTL* clip);

// Takes a presentation-parameter font name: "size.Face" with optional
// ".Bold"/".Italic" after it ("9.WarpSans", "10.Helv.Bold"). False leaves the
// font unchanged. Face aliases: WarpSans, Helv -> DejaVu Sans; System VIO,
// Courier -> DejaVu Sans Mono; Tms Rmn, Times New Roman -> DejaVu Serif.
BOOL gpi_set_font_name(HPS hps, PCSZ name);
// The font name the PS uses, in the same form.
std::string gpi_query_font_name(HPS hps);

// The routine behind WinDrawText, with its arguments, flags and result:
// draws one line of `text` (cch -1: up to the terminator) in `rect` and
// returns the number of characters it used up (with DT_WORDBREAK: the words
// that fit, plus the blanks and line end after them), or with DT_QUERYEXTENT
// only stores the text's rectangle in `rect`. Colours are resolved in the PS
// (DT_TEXTATTRS: its own colours).
LONG gpi_draw_text(HPS hps, LONG cch, PCCH text, PRECTL rect, LONG clrFore, LONG clrBack, ULONG flags);

// WinFillRect: fills `rect` (inclusive-exclusive) with a colour of the PS.
BOOL gpi_fill_rect(HPS hps, const RECTL* rect, LONG color);

// System colours (negative values below CLR_FALSE, the window manager's
// SYSCLR_*) are resolved to RGB by the window manager through this hook.
using SysColorResolver = std::function<std::optional<ULONG>(LONG sysclr)>;
void gpi_set_syscolor_resolver(SysColorResolver resolver);

// Resources: GpiLoadBitmap asks this for bitmap `id` of `module`
// (NULLHANDLE: the program itself). The default table is filled by
// gpi_add_bitmap_resource; the resource integration may install its own.
using BitmapResourceLoader = std::function<bool(HMODULE module, ULONG id, display::Image& out)>;
void gpi_set_bitmap_loader(BitmapResourceLoader loader);
void gpi_add_bitmap_resource(HMODULE module, ULONG id, display::Image image);

// Icons and pointers: colour pels with an opacity per pel (0 clear, 255
// solid) and, for pointers, the hot spot counted from the top-left pel.
struct IconImage {
    display::Image color;
    std::vector<uint8_t> alpha;
    int hot_x = 0, hot_y = 0;
};
// An icon of the program's resources (module NULLHANDLE): those the
// executable carries behind its image, else the stand-in's own (the folder
// icon 3810). `size` is the side in pels: 32 for normal icons, 16 for mini
// icons; pictures of another size are scaled.
bool gpi_load_icon_resource(HMODULE module, ULONG id, int size, IconImage& out);
// The system icons and pointers by their SPTR_* number.
bool gpi_system_icon(LONG sptr, int size, IconImage& out);
// Blends the icon into the PS with its lower-left corner at (x, y).
BOOL gpi_draw_icon(HPS hps, LONG x, LONG y, const IconImage& icon, bool halftone);
// The executable whose resources are read (default: the running program).
// Tests point it at a file of their own; an empty path means none.
void gpi_set_resource_file(const std::string& host_path);

// The routine behind WinDrawBitmap: draws `src` of the bitmap (null: all of
// it; bitmap coordinates, origin bottom-left, inclusive-exclusive) with its
// lower-left corner at `dst`'s, stretched to fill `dst` when `stretch` is
// set. Halftone leaves every other pel alone, as disabled pictures show.
// The bitmap need not be selected anywhere, and may be selected in a PS.
BOOL gpi_draw_bitmap(HPS hps, HBITMAP hbm, const RECTL* src, const RECTL& dst, bool stretch, bool halftone);

// The surface a memory PS's bitmap lives in (tests, screenshots of pixmaps).
display::SurfacePtr gpi_bitmap_surface(HBITMAP hbm);
