// Colours and the line, box and pel primitives.
#include "gpi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gpi {

namespace {
// Bounds how far a program can grow the table: indices run from 0 to 1023, and the two formats
// that store entries refuse more before they resize.
constexpr size_t kMaxTable = 1024;

// A function-local static is built on first use, so the resolver can be set or asked for whatever
// the start-up order of other statics. Callers hold gpi_lock() while they touch it.
SysColorResolver& sys_resolver() {
    static SysColorResolver r;
    return r;
}
}  // namespace

// The position in the list is the colour index and each value is 0xRRGGBB, so index 1 is 0x0000FF,
// blue. The order is therefore part of the contract.
std::vector<uint32_t> default_color_table() {
    return {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
            0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};
}

// Tries the fixed colours first, then system colours, then a direct RGB value or a table index,
// depending on the mode. On failure rgb is left unset, so callers must test the result. The
// background flag matters for CLR_DEFAULT alone.
bool resolve_color(Ps& ps, LONG color, bool background, uint32_t& rgb) {
    switch (color) {
    case CLR_WHITE: case CLR_FALSE: rgb = 0xFFFFFF; return true;
    case CLR_BLACK: case CLR_TRUE: rgb = 0x000000; return true;
    case CLR_DEFAULT:
        if (ps.rgb) {
            rgb = background ? 0xFFFFFF : 0x000000;
            return true;
        }
        // In index mode the default goes through the table, so a program that redefines that entry
        // also changes its default colour. The recursion is one level deep, since neither
        // replacement is CLR_DEFAULT.
        return resolve_color(ps, background ? CLR_BACKGROUND : CLR_NEUTRAL, background, rgb);
    default: break;
    }
    // Values below the fixed colours are system colours. The switch has handled the fixed negative
    // ones, so a colour that gets past this block is not negative and the casts to size_t below
    // are sound.
    if (color < CLR_FALSE) {
        SysColorResolver r = sys_resolver();
        if (!r) return false;
        auto v = r(color);
        if (!v) return false;
        // The mask keeps a resolver's top byte out of the 24-bit colours used by the drawing code.
        rgb = *v & 0xFFFFFF;
        return true;
    }
    if (ps.rgb) {
        if (color > 0xFFFFFF) return false;
        rgb = uint32_t(color);
        return true;
    }
    if (size_t(color) >= ps.table.size()) return false;
    rgb = ps.table[size_t(color)];
    return true;
}

// Validity depends on the current mode and table: index 20 fails with the 16 default entries and
// passes once the table has grown. A stored colour can thus become invalid later, which is why
// draw() resolves it again.
bool valid_color(Ps& ps, LONG color) {
    uint32_t ignored;
    return resolve_color(ps, color, false, ignored);
}

}  // namespace gpi

using namespace gpi;

void gpi_set_syscolor_resolver(SysColorResolver resolver) {
    Guard g(gpi_lock());
    sys_resolver() = std::move(resolver);
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return FALSE;
    // The reset comes before the format is handled, so entries passed in the same call are laid
    // over the default table and not over the old one.
    if (flOptions & LCOL_RESET) {
        ps->rgb = false;
        ps->table = default_color_table();
    }
    switch (lFormat) {
    case LCOLF_DEFAULT:
        ps->rgb = false;
        ps->table = default_color_table();
        return TRUE;
    // The table is kept while RGB mode is on, so a later switch back through one of the entry
    // formats finds its old entries.
    case LCOLF_RGB:
        ps->rgb = true;
        return TRUE;
    case LCOLF_CONSECRGB: {
        // The sum is taken in size_t so that two large LONGs cannot overflow. Once it is known to
        // be at most 1024, the LONG additions below are in range.
        if (lStart < 0 || lCount < 0 || size_t(lStart) + size_t(lCount) > kMaxTable || (lCount && !alTable))
            return FALSE;
        ps->rgb = false;
        // The table grows but never shrinks here, and a gap is filled with black. Starting at 20
        // with two colours on a 16-entry table gives 22 entries, with 16 to 19 set to 0.
        if (ps->table.size() < size_t(lStart + lCount)) ps->table.resize(size_t(lStart + lCount), 0);
        for (LONG i = 0; i < lCount; ++i) ps->table[size_t(lStart + i)] = uint32_t(alTable[i]) & 0xFFFFFF;
        return TRUE;
    }
    case LCOLF_INDRGB: {
        // The array holds pairs of index and colour, and lCount counts array elements rather than
        // pairs, so it has to be even.
        if (lCount < 0 || lCount % 2 || (lCount && !alTable)) return FALSE;
        // All indices are checked before the first pair is stored, so a bad index late in the
        // array cannot leave half of the pairs applied.
        for (LONG i = 0; i < lCount; i += 2)
            if (alTable[i] < 0 || size_t(alTable[i]) >= kMaxTable) return FALSE;
        ps->rgb = false;
        for (LONG i = 0; i < lCount; i += 2) {
            size_t index = size_t(alTable[i]);
            if (ps->table.size() <= index) ps->table.resize(index + 1, 0);
            ps->table[index] = uint32_t(alTable[i + 1]) & 0xFFFFFF;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

LONG GpiQueryLogColorTable(HPS hps, ULONG flOptions, LONG lStart, LONG lCount, PLONG alArray) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || lStart < 0 || lCount < 0 || (lCount && !alArray)) return QLCT_ERROR;
    if (ps->rgb) return QLCT_RGB;
    LONG n = 0;
    // Here each entry takes two elements, and a pair is written only if both fit. An lCount of 5
    // yields two pairs and a return value of 4; a start past the table's end yields 0.
    if (flOptions & LCOLOPT_INDEX) {
        for (size_t i = size_t(lStart); i < ps->table.size() && n + 2 <= lCount; ++i) {
            alArray[n++] = LONG(i);
            alArray[n++] = LONG(ps->table[i]);
        }
    } else {
        for (size_t i = size_t(lStart); i < ps->table.size() && n < lCount; ++i) alArray[n++] = LONG(ps->table[i]);
    }
    return n;
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    uint32_t rgb;
    if (!ps || !resolve_color(*ps, lColorIndex, false, rgb)) return RGB_ERROR;
    return LONG(rgb);
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !valid_color(*ps, lColor)) return FALSE;
    // The number is stored, not the RGB value behind it, so a later change to the colour table
    // also changes what this colour draws.
    ps->color = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    return ps ? ps->color : CLR_DEFAULT;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !valid_color(*ps, lColor)) return FALSE;
    ps->back = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    return ps ? ps->back : CLR_DEFAULT;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return FALSE;
    // The default is replaced before it is stored, so a query after this call returns
    // BM_LEAVEALONE and not BM_DEFAULT.
    if (lMixMode == BM_DEFAULT) lMixMode = BM_LEAVEALONE;
    if (lMixMode != BM_LEAVEALONE && lMixMode != BM_OVERPAINT) return FALSE;
    ps->backmix = lMixMode;
    return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    return ps ? ps->backmix : BM_DEFAULT;
}

BOOL GpiMove(HPS hps, PPOINTL pptlPoint) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !pptlPoint) return FALSE;
    ps->pos = *pptlPoint;
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !pptlPoint) return FALSE;
    *pptlPoint = ps->pos;
    return TRUE;
}

namespace {
// Draws with the PS's foreground colour under the target's lock.
template <class F>
LONG draw(HPS hps, F&& body) {
    // Lock order is gpi_lock() first, then the surface lock. The body runs under both, so it must
    // not call back into a function that takes the surface lock.
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return GPI_ERROR;
    uint32_t rgb = 0;
    // Resolving comes before the body runs, so a colour that no longer resolves leaves the current
    // position where it was.
    if (!resolve_color(*ps, ps->color, false, rgb)) return GPI_ERROR;
    Target t = target_of(*ps);
    if (t) {
        std::lock_guard<std::mutex> s(t.surface->lock);
        body(*ps, t, rgb);
        display::mark_dirty();
    } else {
        // With no surface to draw on, the body still runs with an empty target, because it may
        // also have to move the current position. Bodies must therefore test the target before
        // drawing.
        Target none;
        body(*ps, none, rgb);
    }
    return GPI_OK;
}

// Cuts a long line to the clip so that the pixel walk stays short; the
// visible pixels of lines within reach are exact.
bool clip_long_line(const RECTL& c, POINTL& a, POINTL& b) {
    // The longer axis is the number of steps the pixel walk would take. It is computed in 64 bits
    // because the difference of two LONGs may not fit in a LONG.
    int64_t span = std::max(std::llabs(int64_t(b.x) - a.x), std::llabs(int64_t(b.y) - a.y));
    // For a 640 x 480 clip the reach is 4 * 1120 + 64 = 4544 steps; shorter lines keep their exact
    // endpoints.
    int64_t reach = 4 * (int64_t(c.xRight - c.xLeft) + (c.yTop - c.yBottom)) + 64;
    if (span <= reach) return true;
    double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double t0 = 0, t1 = 1;
    // Liang-Barsky clipping: each edge demands p * t <= q. A negative p raises the entry point t0,
    // a positive p lowers the exit point t1, and the line misses the clip once they cross. When p
    // is 0 the line runs parallel to the edge and q alone decides.
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    // The window is one pel wider than the clip on every side, so the rounded cut points lie
    // outside the visible area. A level line from x = -100000 to 100000 over a clip of 0 to 640 is
    // cut to -1 and 640.
    if (!edge(-dx, x0 - (c.xLeft - 1)) || !edge(dx, (c.xRight) - x0) || !edge(-dy, y0 - (c.yBottom - 1)) ||
        !edge(dy, (c.yTop) - y0))
        return false;
    POINTL na{LONG(std::lround(x0 + t0 * dx)), LONG(std::lround(y0 + t0 * dy))};
    POINTL nb{LONG(std::lround(x0 + t1 * dx)), LONG(std::lround(y0 + t1 * dy))};
    a = na;
    b = nb;
    return true;
}

void line(const Target& t, POINTL a, POINTL b, uint32_t rgb) {
    if (!t || !clip_long_line(t.clip, a, b)) return;
    // Bresenham over 64-bit steps: any LONG endpoints are safe.
    int64_t x = a.x, y = a.y, dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    RECTL c = t.clip;
    for (;;) {
        if (x >= c.xLeft && x < c.xRight && y >= c.yBottom && y < c.yTop) t.plot(LONG(x), LONG(y), rgb);
        // The test follows the plot, so both endpoints are drawn and a line of zero length gives
        // one pel.
        if (x == b.x && y == b.y) break;
        // Both tests use the value from before either step; testing the updated err would spoil
        // the diagonal moves.
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
}  // namespace

LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) {
    if (!pptlEndPoint) return GPI_ERROR;
    POINTL end = *pptlEndPoint;
    return draw(hps, [&](Ps& ps, const Target& t, uint32_t rgb) {
        line(t, ps.pos, end, rgb);
        // The position moves even if the line was clipped away or there is no target, so the next
        // line joins on correctly.
        ps.pos = end;
    });
}

namespace {
// A box with corners rounded by quarter ellipses of radii rx, ry: each row's
// leftmost and rightmost pel.
struct RoundBox {
    LONG x0, y0, x1, y1, rx, ry;
    void extent(LONG y, LONG& l, LONG& r) const {
        l = x0, r = x1;
        // dy is how far the row reaches into the top or bottom corner band, 0 between them. With
        // y0 = 0 and both radii 5, row 2 has dy = 3, and 5 * sqrt(1 - 9/25) = 4 leaves an inset of
        // 1.
        LONG dy = y < y0 + ry ? y0 + ry - y : y > y1 - ry ? y - (y1 - ry) : 0;
        if (dy == 0 || ry == 0) return;
        // The squares are formed in double because large radii would overflow a LONG. The max
        // below stops a rounding error from sending a negative value to sqrt.
        double f = 1.0 - double(dy) * dy / (double(ry) * ry);
        LONG inset = rx - LONG(std::lround(rx * std::sqrt(std::max(0.0, f))));
        l += inset;
        r -= inset;
    }
};

void round_box(const Target& t, const RoundBox& b, LONG control, uint32_t rgb) {
    // Only rows near the clip are walked, so a box that reaches far beyond the surface costs no
    // more than a visible one.
    LONG ylo = std::max(b.y0, t.clip.yBottom - 1), yhi = std::min(b.y1, t.clip.yTop);
    for (LONG y = ylo; y <= yhi; ++y) {
        LONG l, r;
        b.extent(y, l, r);
        if (control & DRO_FILL) fill_rect(t, RECTL{l, y, r + 1, y + 1}, rgb);
        if (!(control & DRO_OUTLINE)) continue;
        // Edge pels: the row's ends, and whatever the rows above and below do not cover.
        LONG la = r + 1, ra = l - 1, lb = r + 1, rb = l - 1;
        if (y < b.y1) b.extent(y + 1, la, ra);
        if (y > b.y0) b.extent(y - 1, lb, rb);
        // A missing neighbour counts as an empty row, so the first and last rows are drawn in
        // full. For a box 0 to 20 with radii 5, row 1 spans 2 to 18 and row 0 starts at 5, so pels
        // 2 to 4 are drawn on the left, closing the step between the rows.
        LONG left_end = std::max(l, std::min(r, std::max(la, lb) - 1));
        LONG right_start = std::min(r, std::max(l, std::min(ra, rb) + 1));
        fill_rect(t, RECTL{l, y, left_end + 1, y + 1}, rgb);
        fill_rect(t, RECTL{right_start, y, r + 1, y + 1}, rgb);
    }
}
}  // namespace

LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
    if (!pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || lHRound < 0 || lVRound < 0)
        return GPI_ERROR;
    POINTL corner = *pptlPoint;
    return draw(hps, [&](Ps& ps, const Target& t, uint32_t rgb) {
        if (!t) return;
        LONG x0 = std::min(ps.pos.x, corner.x), x1 = std::max(ps.pos.x, corner.x);
        LONG y0 = std::min(ps.pos.y, corner.y), y1 = std::max(ps.pos.y, corner.y);
        // Far beyond any surface; keeps the exclusive edges below overflow.
        constexpr LONG kFar = LONG(1) << 29;
        x0 = std::clamp(x0, -kFar, kFar), x1 = std::clamp(x1, -kFar, kFar);
        y0 = std::clamp(y0, -kFar, kFar), y1 = std::clamp(y1, -kFar, kFar);
        // The rounding values are the full axes of the corner ellipses.
        LONG rx = std::min(lHRound / 2, (x1 - x0) / 2), ry = std::min(lVRound / 2, (y1 - y0) / 2);
        // A rounding value of 0 or 1 halves to 0, as does one on a box too narrow for it, and the
        // box then gets square corners.
        if (rx > 0 && ry > 0) {
            round_box(t, RoundBox{x0, y0, x1, y1, rx, ry}, lControl, rgb);
            return;
        }
        // Both corners belong to the box.
        if (lControl & DRO_FILL) fill_rect(t, RECTL{x0, y0, x1 + 1, y1 + 1}, rgb);
        // The four sides overlap at the corners, which does no harm with one solid colour and also
        // lets a box one pel wide or high come out right.
        if (lControl & DRO_OUTLINE) {
            fill_rect(t, RECTL{x0, y0, x1 + 1, y0 + 1}, rgb);
            fill_rect(t, RECTL{x0, y1, x1 + 1, y1 + 1}, rgb);
            fill_rect(t, RECTL{x0, y0, x0 + 1, y1 + 1}, rgb);
            fill_rect(t, RECTL{x1, y0, x1 + 1, y1 + 1}, rgb);
        }
    });
}

LONG GpiSetPel(HPS hps, PPOINTL pptlPoint) {
    if (!pptlPoint) return GPI_ERROR;
    POINTL p = *pptlPoint;
    return draw(hps, [&](Ps&, const Target& t, uint32_t rgb) {
        if (t) t.plot(p.x, p.y, rgb);
    });
}

LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !pptlPoint) return CLR_NOINDEX;
    Target t = target_of(*ps);
    if (!t || !t.inside(pptlPoint->x, pptlPoint->y)) return CLR_NOINDEX;
    uint32_t rgb;
    {
        // The surface lock covers just the read; the search through the table below works on the
        // copy.
        std::lock_guard<std::mutex> s(t.surface->lock);
        uint32_t* p = t.pixel(pptlPoint->x, pptlPoint->y);
        if (!p) return CLR_NOINDEX;
        rgb = *p;
    }
    if (ps->rgb) return LONG(rgb);
    // The nearest entry of the logical colour table.
    LONG best = CLR_NOINDEX;
    long best_d = 0;
    for (size_t i = 0; i < ps->table.size(); ++i) {
        uint32_t c = ps->table[i];
        long dr = long(c >> 16) - long(rgb >> 16), dg = long((c >> 8) & 0xFF) - long((rgb >> 8) & 0xFF),
             db = long(c & 0xFF) - long(rgb & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison gives ties to the lowest index. A pel of 0x0000F0 maps to index 1
        // in the default table, at a squared distance of 225. An empty table leaves CLR_NOINDEX.
        if (best == CLR_NOINDEX || d < best_d) {
            best = LONG(i);
            best_d = d;
        }
    }
    return best;
}

BOOL GpiErase(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return FALSE;
    uint32_t rgb;
    if (!resolve_color(*ps, CLR_BACKGROUND, true, rgb)) rgb = 0xFFFFFF;
    // In RGB mode CLR_BACKGROUND would be read as a plain RGB number, so the result is replaced
    // with white.
    if (ps->rgb) rgb = 0xFFFFFF;
    Target t = target_of(*ps);
    if (t) {
        std::lock_guard<std::mutex> s(t.surface->lock);
        fill_rect(t, t.clip, rgb);
        display::mark_dirty();
    }
    return TRUE;
}

BOOL gpi_fill_rect(HPS hps, const RECTL* rect, LONG color) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    uint32_t rgb;
    // Resolved as a background colour, so CLR_DEFAULT fills with the background and not with the
    // drawing colour.
    if (!ps || !rect || !resolve_color(*ps, color, true, rgb)) return FALSE;
    Target t = target_of(*ps);
    if (t) {
        std::lock_guard<std::mutex> s(t.surface->lock);
        fill_rect(t, *rect, rgb);
        display::mark_dirty();
    }
    return TRUE;
}
