// Objects behind the graphics handles. Every Gpi*/Dev* call holds gpi_lock()
// for its whole run; drawing also holds the target surface's own lock.
#pragma once

#include "gpi_window.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gpi {

std::recursive_mutex& gpi_lock();
using Guard = std::lock_guard<std::recursive_mutex>;

struct FontKey {
    std::string face;  // the name as programs use it ("WarpSans")
    bool bold = false;
    bool italic = false;
    int px = 12;       // em height in pixels
    // Drawn over the glyphs; not part of the face.
    bool underscore = false;
    bool strikeout = false;
};

struct LogFont {
    FATTRS attrs{};
};

struct Dc {
    LONG type = 0;  // OD_MEMORY, or 0 for a window device
    HPS ps = NULLHANDLE;
    bool owned_by_ps = false;  // a window PS's own device, closed with it
};

struct Bitmap {
    display::SurfacePtr surface;
    USHORT planes = 1;
    USHORT bitcount = 24;
    HPS selected_in = NULLHANDLE;
};

struct Ps {
    HDC hdc = NULLHANDLE;
    ULONG options = PU_PELS | GPIT_MICRO;
    SIZEL page{0, 0};
    bool window_ps = false;
    // Target of a window PS.
    display::SurfacePtr surface;
    RECTL window{0, 0, 0, 0};
    RECTL clip{0, 0, 0, 0};
    // Target of a memory PS.
    HBITMAP bitmap = NULLHANDLE;

    LONG color = CLR_DEFAULT;
    LONG back = CLR_DEFAULT;
    LONG backmix = BM_LEAVEALONE;
    POINTL pos{0, 0};
    bool rgb = false;
    std::vector<uint32_t> table;

    FontKey font;          // the PS's own font (presentation parameter)
    std::map<LONG, LogFont> logfonts;
    LONG charset = LCID_DEFAULT;
    SIZEF charbox{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
};

Ps* find_ps(HPS hps);
Dc* find_dc(HDC hdc);
Bitmap* find_bitmap(HBITMAP hbm);

// Where a PS draws: the surface, the window's offset in it, and the clip in
// window coordinates. Empty when a memory PS has no bitmap.
struct Target {
    display::Surface* surface = nullptr;
    LONG x0 = 0;  // surface column of window x 0
    LONG y0 = 0;  // surface row (from the bottom) of window y 0
    RECTL clip{0, 0, 0, 0};
    explicit operator bool() const { return surface != nullptr; }
    // Plots a window-coordinate pixel when inside the clip; the surface lock is held by the caller.
    void plot(LONG x, LONG y, uint32_t rgb) const;
    bool inside(LONG x, LONG y) const {
        return x >= clip.xLeft && x < clip.xRight && y >= clip.yBottom && y < clip.yTop;
    }
    uint32_t* pixel(LONG x, LONG y) const;  // null outside the surface
};
Target target_of(Ps& ps);

std::vector<uint32_t> default_color_table();
// Colour of a colour attribute in this PS; false when it names nothing.
bool resolve_color(Ps& ps, LONG color, bool background, uint32_t& rgb);
bool valid_color(Ps& ps, LONG color);
void fill_rect(const Target& t, RECTL r, uint32_t rgb);  // inclusive-exclusive, surface locked

// Bitmap `id` of the running executable's own resources (gpi_icons.cpp).
bool executable_bitmap(ULONG id, display::Image& out);

// Fonts (gpi_font.cpp).
FontKey effective_font(Ps& ps);
bool parse_font_name(const char* name, FontKey& out, int* points = nullptr);
std::string font_name_of(const FontKey& key);
FontKey default_font();

}  // namespace gpi
