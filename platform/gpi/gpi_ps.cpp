// Device contexts and presentation spaces.
#include "gpi_internal.h"

#include <algorithm>
#include <unordered_map>

namespace gpi {

namespace {
// Handles lead to objects owned by the maps. Because each object sits behind a unique_ptr, a Ps*
// or Dc* from a lookup stays valid when the map grows and dies only when its entry is erased. The
// two counters start in separate ranges, so a PS handle and a device handle are easy to tell
// apart.
struct Tables {
    std::unordered_map<ULONG, std::unique_ptr<Ps>> ps;
    std::unordered_map<ULONG, std::unique_ptr<Dc>> dc;
    ULONG next_ps = 0x10000001;
    ULONG next_dc = 0x20000001;
};
Tables& tables() {
    static Tables t;
    return t;
}

// Disjoint inputs collapse to an empty rectangle instead of an inverted one. Columns 0 to 10
// against 20 to 30 first give left 20 and right 10, then right is raised to 20, so the width is 0
// and not -10.
RECTL intersect(const RECTL& a, const RECTL& b) {
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop)};
    if (r.xRight < r.xLeft) r.xRight = r.xLeft;
    if (r.yTop < r.yBottom) r.yTop = r.yBottom;
    return r;
}

HDC new_dc(LONG type) {
    auto& t = tables();
    HDC h = t.next_dc++;
    auto dc = std::make_unique<Dc>();
    dc->type = type;
    t.dc[h] = std::move(dc);
    return h;
}

// The character box starts as a square of the default font's pixel height, in 16.16 fixed point.
// The default font must therefore be set before the box is derived from it.
HPS new_ps() {
    auto& t = tables();
    HPS h = t.next_ps++;
    auto ps = std::make_unique<Ps>();
    ps->table = default_color_table();
    ps->font = default_font();
    ps->charbox = {MAKEFIXED(ps->font.px, 0), MAKEFIXED(ps->font.px, 0)};
    t.ps[h] = std::move(ps);
    return h;
}
}  // namespace

// Recursive because calls that hold the lock call others that take it again, as
// gpi_create_window_ps does with gpi_set_window_ps_area.
std::recursive_mutex& gpi_lock() {
    static std::recursive_mutex m;
    return m;
}

Ps* find_ps(HPS hps) {
    auto& t = tables();
    auto it = t.ps.find(hps);
    return it == t.ps.end() ? nullptr : it->second.get();
}

Dc* find_dc(HDC hdc) {
    auto& t = tables();
    auto it = t.dc.find(hdc);
    return it == t.dc.end() ? nullptr : it->second.get();
}

// Window rows count upward from the bottom while image rows count downward from the top, hence the
// flip. On a surface 100 rows high, window row 0 with y0 of 0 is image row 99.
uint32_t* Target::pixel(LONG x, LONG y) const {
    display::Image& img = surface->image;
    LONG sx = x0 + x, sy = y0 + y;
    if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) return nullptr;
    return &img.at(int(sx), int(img.height - 1 - sy));
}

void Target::plot(LONG x, LONG y, uint32_t rgb) const {
    if (!inside(x, y)) return;
    if (uint32_t* p = pixel(x, y)) *p = rgb;
}

// A window PS keeps its clip in window coordinates and is shifted by the window's corner. A memory
// PS leaves both offsets at 0 and clips to the whole bitmap. With neither kind of target the
// result tests false, so callers must check it before drawing.
Target target_of(Ps& ps) {
    Target t;
    if (ps.window_ps) {
        if (!ps.surface) return t;
        t.surface = ps.surface.get();
        t.x0 = ps.window.xLeft;
        t.y0 = ps.window.yBottom;
        t.clip = ps.clip;
    } else if (Bitmap* bm = find_bitmap(ps.bitmap)) {
        t.surface = bm->surface.get();
        t.clip = {0, 0, bm->surface->image.width, bm->surface->image.height};
    }
    return t;
}

// Cutting to the clip first bounds the loops, however large the rectangle is. The null check is
// still needed, since a window's clip may reach beyond the surface.
void fill_rect(const Target& t, RECTL r, uint32_t rgb) {
    r = intersect(r, t.clip);
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x)
            if (uint32_t* p = t.pixel(x, y)) *p = rgb;
}

}  // namespace gpi

using namespace gpi;

namespace {
// Display properties every device reports: a 24-bit screen at 96 dpi.
LONG caps_item(LONG item) {
    display::ScreenSize s = display::screen_size();
    switch (item) {
    case CAPS_FAMILY: return 0;
    case CAPS_IO_CAPS: return 1;
    case CAPS_TECHNOLOGY: return CAPS_TECH_RASTER_DISPLAY;
    case CAPS_DRIVER_VERSION: return 0x0100;
    case CAPS_HEIGHT: return s.height;
    case CAPS_WIDTH: return s.width;
    case CAPS_HEIGHT_IN_CHARS: return s.height / 16;
    case CAPS_WIDTH_IN_CHARS: return s.width / 8;
    case CAPS_VERTICAL_RESOLUTION:
    case CAPS_HORIZONTAL_RESOLUTION: return 3780;  // pels per metre at 96 dpi
    case CAPS_CHAR_HEIGHT: return 16;
    case CAPS_CHAR_WIDTH: return 8;
    case CAPS_SMALL_CHAR_HEIGHT: return 12;
    case CAPS_SMALL_CHAR_WIDTH: return 6;
    case CAPS_COLORS: return 1 << 24;
    case CAPS_COLOR_PLANES: return 1;
    case CAPS_COLOR_BITCOUNT: return 24;
    case CAPS_COLOR_TABLE_SUPPORT: return 1;
    case CAPS_MOUSE_BUTTONS: return 3;
    case CAPS_FOREGROUND_MIX_SUPPORT:
    case CAPS_BACKGROUND_MIX_SUPPORT: return 1;
    case CAPS_BITMAP_FORMATS: return 4;
    case CAPS_RASTER_CAPS: return 1;
    case CAPS_PHYS_COLORS: return 1 << 24;
    case CAPS_COLOR_INDEX: return 255;
    case CAPS_GRAPHICS_CHAR_WIDTH: return 8;
    case CAPS_GRAPHICS_CHAR_HEIGHT: return 16;
    case CAPS_HORIZONTAL_FONT_RES:
    case CAPS_VERTICAL_FONT_RES: return 96;
    // Unknown items read as 0, so a query for a long range still succeeds as a whole.
    default: return 0;
    }
}
}  // namespace

HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC) {
    // Only memory devices exist beside the windows' own; printers and
    // metafiles have no place on the stand-in.
    if (lType != OD_MEMORY) return NULLHANDLE;
    Guard g(gpi_lock());
    return new_dc(OD_MEMORY);
}

LONG DevCloseDC(HDC hdc) {
    Guard g(gpi_lock());
    Dc* dc = find_dc(hdc);
    if (!dc || dc->owned_by_ps) return DEV_ERROR;
    // The PS outlives its device. It must lose the handle and the association flag here, or it
    // would keep naming an erased device and GpiAssociate would refuse it a new one.
    if (Ps* ps = find_ps(dc->ps)) {
        ps->hdc = NULLHANDLE;
        ps->options &= ~ULONG(GPIA_ASSOC);
    }
    tables().dc.erase(hdc);
    return DEV_OK;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
    Guard g(gpi_lock());
    if (!find_dc(hdc) || lStart < 0 || lCount < 0 || (lCount && !alArray)) return FALSE;
    for (LONG i = 0; i < lCount; ++i) alArray[i] = caps_item(lStart + i);
    return TRUE;
}

// The device is looked at only when GPIA_ASSOC is given. It is checked before the PS is made, so a
// refused call leaves no stray entry in the tables. A device serves one PS at a time.
HPS GpiCreatePS(HAB, HDC hdc, PSIZEL psizlSize, ULONG flOptions) {
    Guard g(gpi_lock());
    bool assoc = (flOptions & GPIA_ASSOC) != 0;
    Dc* dc = nullptr;
    if (assoc) {
        dc = find_dc(hdc);
        if (!dc || dc->ps) return NULLHANDLE;
    }
    HPS h = new_ps();
    Ps* ps = find_ps(h);
    ps->options = flOptions;
    if (psizlSize) ps->page = *psizlSize;
    if (dc) {
        ps->hdc = hdc;
        dc->ps = h;
    }
    return h;
}

// A null device detaches, and succeeds even when nothing was attached. Attaching needs both sides
// free, so moving a PS to another device takes a detach first. A window PS keeps its own device
// for life.
BOOL GpiAssociate(HPS hps, HDC hdc) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || ps->window_ps) return FALSE;
    if (hdc == NULLHANDLE) {
        if (Dc* old = find_dc(ps->hdc)) old->ps = NULLHANDLE;
        ps->hdc = NULLHANDLE;
        ps->options &= ~ULONG(GPIA_ASSOC);
        return TRUE;
    }
    Dc* dc = find_dc(hdc);
    if (!dc || dc->ps || ps->hdc) return FALSE;
    dc->ps = hps;
    ps->hdc = hdc;
    ps->options |= GPIA_ASSOC;
    return TRUE;
}

BOOL GpiDestroyPS(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return FALSE;
    // The bitmap outlives the PS, so its back link is cleared while the PS can still be read.
    if (Bitmap* bm = find_bitmap(ps->bitmap)) bm->selected_in = NULLHANDLE;
    if (Dc* dc = find_dc(ps->hdc)) {
        dc->ps = NULLHANDLE;
        if (dc->owned_by_ps) tables().dc.erase(ps->hdc);
    }
    tables().ps.erase(hps);
    return TRUE;
}

ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return ULONG(GPI_ERROR);
    if (psizlSize) *psizlSize = ps->page;
    return ps->options;
}

// HDC(-1) means the PS is unknown, while NULLHANDLE means a valid PS without a device.
HDC GpiQueryDevice(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    return ps ? ps->hdc : HDC(-1);
}

HPS gpi_create_window_ps(display::SurfacePtr surface, const RECTL& window, const RECTL& clip) {
    Guard g(gpi_lock());
    HDC hdc = new_dc(0);
    HPS h = new_ps();
    Ps* ps = find_ps(h);
    Dc* dc = find_dc(hdc);
    dc->ps = h;
    dc->owned_by_ps = true;
    ps->hdc = hdc;
    // Must be set before gpi_set_window_ps_area runs, which refuses a PS that is not a window's.
    ps->window_ps = true;
    ps->options = PU_PELS | GPIT_MICRO | GPIA_ASSOC;
    ps->surface = std::move(surface);
    gpi_set_window_ps_area(h, window, clip);
    return h;
}

BOOL gpi_set_window_ps_area(HPS hps, const RECTL& window, const RECTL& clip) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !ps->window_ps) return FALSE;
    ps->window = window;
    // The clip is relative to the window, so it is cut to the window's size and not to its place
    // on the surface. A window from (100, 50) to (300, 150) allows a clip of at most 0 to 200 by 0
    // to 100. An inverted window counts as size 0.
    LONG w = std::max<LONG>(0, window.xRight - window.xLeft), h = std::max<LONG>(0, window.yTop - window.yBottom);
    ps->clip = intersect(clip, RECTL{0, 0, w, h});
    ps->page = {w, h};
    return TRUE;
}

BOOL gpi_query_clip(HPS hps, RECTL* clip) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !clip) return FALSE;
    *clip = target_of(*ps).clip;
    return TRUE;
}
