// Drawing into windows and pixmaps in the toolkit's top-left coordinates,
// with the process-wide current colours.
#include <cstdlib>
#include <cstring>

#include "gk.h"

namespace {

// The platform's standard colours, for a presentation space in RGB mode
// whose table cannot be read back: indexes 0-15 then keep their meaning.
constexpr LONG kStandardColors[16] = {
    0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
};

// A colour with any of its top four bits set carries its own RGB value; otherwise it is an index.
bool is_direct(ULONG color) { return (color & 0xF0000000) != 0; }

// Colour numbers 16 and 17 mean white and black to callers, but table slots 16 and 17 hold the
// current direct colours in _set_hps, so these two numbers must be sent elsewhere.
LONG index_of(ULONG color) {
    if (color == 17) return CLR_BLACK;
    if (color == 16) return CLR_WHITE;
    return LONG(color);
}

// One drawing target: a window's PS (released at the end) or a pixmap's.
struct Target {
    HPS hps = NULLHANDLE;
    int height = 0;
    bool release = false;

    Target(HWND handle, HPIXMAP pixmap) {
        // A window takes precedence when both are given. If neither yields a presentation space,
        // hps stays null and the drawing functions return early.
        if (handle) {
            hps = _set_colors(handle);
            height = _get_height(handle);
            release = hps != NULLHANDLE;
        } else if (pixmap) {
            hps = pixmap->hps;
            height = int(pixmap->height);
            if (hps) _set_hps(hps);
        }
    }
    ~Target() {
        // Only a space obtained from a window is given back; a pixmap keeps its own for later
        // drawing. Copying is disabled so that no space is released twice.
        if (release) WinReleasePS(hps);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The platform counts y upwards from the bottom: in a target 100 high, row 0 becomes 99 and
    // row 99 becomes 0.
    POINTL at(int x, int y) const { return POINTL{x, height - y - 1}; }
};

// Point size of a "size.Face" font name.
int point_size(const char* font) {
    // Parsing stops at the dot, so "12.Courier" gives 12, and a name without a leading number
    // falls back to 9.
    int s = std::atoi(font);
    return s > 0 ? s : 9;
}

}  // namespace

// Swaps the first and third bytes and drops the top one, flag bits included: 0x112233 becomes
// 0x332211.
ULONG _gk_rgb(ULONG color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

void _set_hps(HPS hps) {
    LONG table[18];
    // Filled in first so that a query returning no entries leaves usable colours in slots 0 to 15.
    for (int i = 0; i < 16; ++i) table[i] = kStandardColors[i];
    table[16] = table[17] = 0;
    GpiQueryLogColorTable(hps, 0, 0, 18, table);
    // These come after the query, which would otherwise overwrite both slots.
    table[16] = LONG(_gk_rgb(_foreground));
    table[17] = LONG(_gk_rgb(_background));
    GpiCreateLogColorTable(hps, 0, LCOLF_CONSECRGB, 0, 18, table);
    // An index is selected as it is, while a direct colour is reached through its slot; the table
    // must be in place before either is selected.
    GpiSetColor(hps, is_direct(_foreground) ? 16 : index_of(_foreground));
    GpiSetBackColor(hps, is_direct(_background) ? 17 : index_of(_background));
}

HPS _set_colors(HWND handle) {
    HPS hps = WinGetPS(handle);
    if (hps) _set_hps(hps);
    return hps;
}

void gk_draw_point(HWND handle, HPIXMAP pixmap, int x, int y) {
    Target t(handle, pixmap);
    if (!t.hps) return;
    POINTL p = t.at(x, y);
    GpiSetPel(t.hps, &p);
}

void gk_draw_line(HWND handle, HPIXMAP pixmap, int x1, int y1, int x2, int y2) {
    Target t(handle, pixmap);
    if (!t.hps) return;
    POINTL a = t.at(x1, y1), b = t.at(x2, y2);
    GpiMove(t.hps, &a);
    GpiLine(t.hps, &b);
}

void gk_draw_rect(HWND handle, HPIXMAP pixmap, int fill, int x, int y, int width, int height) {
    Target t(handle, pixmap);
    if (!t.hps) return;
    POINTL a = t.at(x, y);
    // Both corners are inside the box: with a target height of 100, y 10 and height 20 it runs
    // from row 89 down to 70, which is 20 rows.
    POINTL b{x + width - 1, t.height - y - height};
    GpiMove(t.hps, &a);
    GpiBox(t.hps, fill ? DRO_OUTLINEFILL : DRO_OUTLINE, &b, 0, 0);
}

void _CopyFontSettings(HPS hpsSrc, HPS hpsDst) {
    FONTMETRICS fm{};
    if (!GpiQueryFontMetrics(hpsSrc, sizeof fm, &fm)) return;
    FATTRS fat{};
    fat.usRecordLength = sizeof(FATTRS);
    // The match number asks for exactly the font the source uses, not merely one with the same
    // face name.
    fat.lMatch = fm.lMatch;
    std::memcpy(fat.szFacename, fm.szFacename, FACESIZE);
    fat.szFacename[FACESIZE - 1] = 0;
    GpiCreateLogFont(hpsDst, nullptr, 1, &fat);
    GpiSetCharSet(hpsDst, 1);
    SIZEF box{MAKEFIXED(fm.lEmInc, 0), MAKEFIXED(fm.lMaxBaselineExt, 0)};
    GpiSetCharBox(hpsDst, &box);
}

namespace {

// A pixmap draws text in the font of the window it was made for.
void copy_window_font(HPIXMAP pixmap) {
    if (!pixmap->handle || !pixmap->hps) return;
    HPS src = WinGetPS(pixmap->handle);
    if (!src) return;
    _CopyFontSettings(src, pixmap->hps);
    WinReleasePS(src);
}

}  // namespace

void gk_draw_text(HWND handle, HPIXMAP pixmap, int x, int y, const char* text) {
    if (!text || (!handle && !pixmap)) return;
    char font[128];
    std::strcpy(font, DefaultFont);
    HWND fontwin = handle ? handle : pixmap->handle;
    // The default stays in the buffer when the window has no font of its own.
    if (fontwin) _GetPPFont(fontwin, font);
    if (!handle) copy_window_font(pixmap);
    Target t(handle, pixmap);
    if (!t.hps) return;
    int s = point_size(font);
    LONG len = LONG(std::strlen(text));
    // The box allows one point size of width per character and two of height: size 9, four
    // characters, x 10, y 20 and target height 100 give x 10 to 46 and y 62 to 80.
    RECTL r{x, t.height - y - 2 * s, x + s * len, t.height - y};
    WinDrawText(t.hps, -1, text, &r, 0, 0, DT_VCENTER | DT_TEXTATTRS);
}

void gk_font_text_extents(HWND handle, HPIXMAP pixmap, const char* text, int* width, int* height) {
    if (!text || (!handle && !pixmap)) return;
    if (!handle) copy_window_font(pixmap);
    Target t(handle, pixmap);
    if (!t.hps) return;
    POINTL box[TXTBOX_COUNT]{};
    // On failure the caller's width and height are left untouched.
    if (!GpiQueryTextBox(t.hps, LONG(std::strlen(text)), text, TXTBOX_COUNT, box)) return;
    if (width) *width = int(box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x);
    if (height) *height = int(box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y);
}
