// Painting: every shown top-level window paints into a surface of its own;
// presentation spaces of a window draw into its part of that surface; the
// screen shows the surfaces in z-order.
#include <algorithm>
#include <map>

#include "gpi_window.h"
#include "pmint.h"

namespace pm {

namespace {

struct PaintPS {
    HWND hwnd;
    RECTL clip;   // window coordinates
    bool begun;   // from WinBeginPaint (else WinGetPS)
};
std::map<HPS, PaintPS>& paint_ps() {
    static std::map<HPS, PaintPS> m;
    return m;
}

// Pale gray, the face of a fresh window until it paints.
constexpr uint32_t kFace = 0xCCCCCC;

}  // namespace

void scene_changed() {
    auto& s = state();
    Window* d = find(HWND_DESKTOP);
    if (!d) return;
    std::vector<display::Layer> layers;
    for (HWND h : d->children) {
        Window* w = find_live(h);
        if (!w) continue;
        if ((w->style & WS_VISIBLE) && w->cx > 0 && w->cy > 0) {
            if (!w->surface)
                w->surface = display::create_surface(w->cx, w->cy, kFace);
            else if (w->surface->image.width != w->cx || w->surface->image.height != w->cy)
                w->surface->resize(w->cx, w->cy, kFace);
            layers.push_back(display::Layer{w->surface, w->x, w->y});
        }
    }
    (void)s;
    display::set_scene(std::move(layers));
}

// The surface and the window's rectangle in it, for a PS of hwnd.
static bool ps_target(HWND hwnd, display::SurfacePtr& surface, RECTL& area) {
    Window* w = find_live(hwnd);
    if (!w) return false;
    HWND top = toplevel_of(hwnd);
    Window* tw = find(top);
    if (tw && tw->surface) {
        surface = tw->surface;
        POINTL o = screen_origin(w), t = screen_origin(tw);
        area = RECTL{o.x - t.x, o.y - t.y, o.x - t.x + w->cx, o.y - t.y + w->cy};
    } else {
        // Not on the screen: drawing goes to a scratch surface nobody shows.
        static display::SurfacePtr scratch = display::create_surface(1, 1);
        surface = scratch;
        area = RECTL{0, 0, w->cx, w->cy};
    }
    return true;
}

}  // namespace pm

using namespace pm;

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    display::SurfacePtr surface;
    RECTL area, clip{0, 0, 0, 0};
    {
        auto& s = state();
        Lock lk(s.m);
        if (!ps_target(hwnd, surface, area)) return 0;
        Window* w = find(hwnd);
        bool any = false;
        for (auto& r : w->invalid) {
            if (!any) {
                clip = r;
                any = true;
                continue;
            }
            clip.xLeft = std::min(clip.xLeft, r.xLeft);
            clip.yBottom = std::min(clip.yBottom, r.yBottom);
            clip.xRight = std::max(clip.xRight, r.xRight);
            clip.yTop = std::max(clip.yTop, r.yTop);
        }
        w->invalid.clear();
    }
    if (prclPaint) *prclPaint = clip;
    HPS ps = hps;
    if (hps) {
        if (!gpi_set_window_ps_area(hps, area, clip)) return 0;
    } else {
        ps = gpi_create_window_ps(surface, area, clip);
        if (!ps) return 0;
    }
    auto& s = state();
    Lock lk(s.m);
    paint_ps()[ps] = PaintPS{hwnd, clip, !hps};
    return ps;
}

BOOL WinEndPaint(HPS hps) {
    PaintPS p;
    {
        auto& s = state();
        Lock lk(s.m);
        auto it = paint_ps().find(hps);
        if (it == paint_ps().end()) return FALSE;
        p = it->second;
        paint_ps().erase(it);
        // A parent paints before its children; what it drew over them is
        // theirs to paint again.
        if (Window* w = find_live(p.hwnd); w && (w->style & WS_CLIPCHILDREN))
            for (HWND c : w->children)
                if (Window* cw = find_live(c); cw && (cw->style & WS_VISIBLE))
                    invalidate_rect(cw,
                                    RECTL{p.clip.xLeft - cw->x, p.clip.yBottom - cw->y, p.clip.xRight - cw->x,
                                          p.clip.yTop - cw->y},
                                    true);
    }
    if (p.begun) GpiDestroyPS(hps);
    display::mark_dirty();
    return TRUE;
}

HPS WinGetPS(HWND hwnd) {
    display::SurfacePtr surface;
    RECTL area;
    {
        auto& s = state();
        Lock lk(s.m);
        if (!ps_target(hwnd, surface, area)) return 0;
    }
    RECTL clip{0, 0, area.xRight - area.xLeft, area.yTop - area.yBottom};
    HPS ps = gpi_create_window_ps(surface, area, clip);
    if (!ps) return 0;
    auto& s = state();
    Lock lk(s.m);
    paint_ps()[ps] = PaintPS{hwnd, clip, false};
    return ps;
}

BOOL WinReleasePS(HPS hps) {
    {
        auto& s = state();
        Lock lk(s.m);
        auto it = paint_ps().find(hps);
        if (it == paint_ps().end() || it->second.begun) return FALSE;
        paint_ps().erase(it);
    }
    display::mark_dirty();
    return GpiDestroyPS(hps);
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    BOOL ok = gpi_fill_rect(hps, prcl, lColor);
    display::mark_dirty();
    return ok;
}

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
    LONG n = gpi_draw_text(hps, cchText, lpchText, prcl, clrFore, clrBack, flCmd);
    display::mark_dirty();
    return n;
}
