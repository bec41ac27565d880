// Bitmaps, memory presentation spaces' targets and bit-block transfers.
#include "gpi_internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace gpi {

namespace {
// Shared by the bitmap calls, which take gpi_lock() before touching it. It owns the bitmaps; a
// handle is only a key into `map`.
struct BitmapTable {
    std::unordered_map<ULONG, std::unique_ptr<Bitmap>> map;
    // Counts up, so a deleted bitmap's handle is not given to the next one.
    ULONG next = 0x30000001;
    BitmapResourceLoader loader;
    std::map<std::pair<HMODULE, ULONG>, display::Image> resources;
};
BitmapTable& bitmaps() {
    static BitmapTable t;
    return t;
}

// Takes no lock itself; the caller holds gpi_lock(). `planes` and `bitcount` are only remembered
// for later queries and do not affect how the surface is created.
HBITMAP add_bitmap(int w, int h, USHORT planes, USHORT bitcount) {
    auto& t = bitmaps();
    auto bm = std::make_unique<Bitmap>();
    bm->surface = display::create_surface(w, h, 0);
    bm->planes = planes;
    bm->bitcount = bitcount;
    HBITMAP hbm = t.next++;
    t.map[hbm] = std::move(bm);
    return hbm;
}

// Largest side a bitmap may have; keeps a bad header from asking for gigabytes.
constexpr ULONG kMaxSide = 16384;

uint32_t rgb_of(BYTE r, BYTE g, BYTE b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// Fills `img` from bottom-up rows of `bits` (1, 4, 8 bits with a colour table, 24 or 32 bits direct).
bool load_bits(display::Image& img, USHORT bitcount, const BYTE* bits, const PBITMAPINFO2 info) {
    std::vector<uint32_t> palette;
    if (bitcount <= 8) {
        if (!info) return false;
        // One entry for each possible index: 2, 16 or 256. Colours not supplied stay 0, which is
        // black, so the lookups below stay inside the table.
        size_t n = size_t(1) << bitcount;
        palette.resize(n);
        // The old header is followed by three-byte colours, the newer one by RGB2 entries, so the
        // two tables need different strides.
        if (info->cbFix == sizeof(BITMAPINFOHEADER)) {
            auto* old = reinterpret_cast<const BITMAPINFO*>(info);
            for (size_t i = 0; i < n; ++i)
                palette[i] = rgb_of(old->argbColor[i].bRed, old->argbColor[i].bGreen, old->argbColor[i].bBlue);
        } else {
            // The colour table follows the header, whatever its length.
            auto* entries = reinterpret_cast<const RGB2*>(reinterpret_cast<const BYTE*>(info) + info->cbFix);
            // The count of used colours is read only if the header is long enough to contain that
            // field. Zero means a full table, and a count above the full size is cut to it.
            size_t used = info->cbFix >= offsetof(BITMAPINFOHEADER2, cclrImportant) && info->cclrUsed
                              ? std::min<size_t>(n, info->cclrUsed) : n;
            for (size_t i = 0; i < used; ++i) palette[i] = rgb_of(entries[i].bRed, entries[i].bGreen, entries[i].bBlue);
        }
    } else if (bitcount != 24 && bitcount != 32) {
        return false;
    }
    // Rows are padded to four bytes: 10 pixels take 4 bytes at 1 bit, and at 24 bits 30 bytes are
    // padded to 32.
    size_t stride = (size_t(img.width) * bitcount + 31) / 32 * 4;
    for (int row = 0; row < img.height; ++row) {
        const BYTE* r = bits + stride * size_t(row);
        // The first row in memory is the bottom of the picture, while the image counts from the
        // top: with height 10, row 0 goes to y = 9.
        int y = img.height - 1 - row;
        for (int x = 0; x < img.width; ++x) {
            uint32_t v;
            // Packed pixels run from the high bits down. At 1 bit x = 10 is bit 5 of byte 1; at 4
            // bits an even x takes the upper half of the byte. Direct colours are stored blue
            // first.
            switch (bitcount) {
            case 1: v = palette[(r[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: v = palette[(r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: v = palette[r[x]]; break;
            case 24: v = rgb_of(r[x * 3 + 2], r[x * 3 + 1], r[x * 3]); break;
            default: v = rgb_of(r[x * 4 + 2], r[x * 4 + 1], r[x * 4]); break;
            }
            img.at(x, y) = v;
        }
    }
    return true;
}
}  // namespace

// Null for an unknown handle, and for NULLHANDLE, as numbering starts far above it. The pointer
// holds only until the bitmap is deleted, so use it under gpi_lock().
Bitmap* find_bitmap(HBITMAP hbm) {
    auto& t = bitmaps();
    auto it = t.map.find(hbm);
    return it == t.map.end() ? nullptr : it->second.get();
}

}  // namespace gpi

using namespace gpi;

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable) {
    Guard g(gpi_lock());
    if (!find_ps(hps) || !pbmpNew) return NULLHANDLE;
    ULONG cx, cy;
    USHORT planes, bitcount;
    // `cbFix` tells the two header layouts apart, whose size fields differ in width. The newer
    // header may be cut short, but 16 bytes are needed to reach the bit count.
    if (pbmpNew->cbFix == sizeof(BITMAPINFOHEADER)) {
        auto* old = reinterpret_cast<PBITMAPINFOHEADER>(pbmpNew);
        cx = old->cx, cy = old->cy, planes = old->cPlanes, bitcount = old->cBitCount;
    } else if (pbmpNew->cbFix >= 16 && pbmpNew->cbFix <= sizeof(BITMAPINFOHEADER2)) {
        cx = pbmpNew->cx, cy = pbmpNew->cy, planes = pbmpNew->cPlanes, bitcount = pbmpNew->cBitCount;
    } else {
        return NULLHANDLE;
    }
    // The sides are unsigned, so a negative size passed by a program shows up as a huge one and is
    // refused too.
    if (cx == 0 || cy == 0 || cx > kMaxSide || cy > kMaxSide || planes == 0) return NULLHANDLE;
    switch (bitcount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return NULLHANDLE;
    }
    HBITMAP hbm = add_bitmap(int(cx), int(cy), planes, bitcount);
    // Without CBM_INIT or without data the bitmap keeps the contents create_surface gave it.
    if ((flOptions & CBM_INIT) && pbInitData) {
        Bitmap* bm = find_bitmap(hbm);
        if (!load_bits(bm->surface->image, bitcount, pbInitData, pbmiInfoTable)) {
            // Undoes the registration, so a failed call leaves no bitmap behind.
            bitmaps().map.erase(hbm);
            return NULLHANDLE;
        }
    }
    return hbm;
}

// Selects a bitmap into a memory presentation space and returns the one it replaces; NULLHANDLE
// just deselects. Ps::bitmap and Bitmap::selected_in point at each other and must change together.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || ps->window_ps) return HBM_ERROR;
    Bitmap* bm = nullptr;
    if (hbm) {
        bm = find_bitmap(hbm);
        // A bitmap can be selected in one presentation space at a time. Selecting it again into
        // the same one is allowed.
        if (!bm || (bm->selected_in && bm->selected_in != hps)) return HBM_ERROR;
    }
    HBITMAP old = ps->bitmap;
    // The old mark is cleared before the new one is set. For a bitmap selected again, the other
    // order would leave it unmarked, and GpiDeleteBitmap would then delete it while in use.
    if (Bitmap* prev = find_bitmap(old)) prev->selected_in = NULLHANDLE;
    ps->bitmap = hbm;
    if (bm) bm->selected_in = hps;
    return old;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    Guard g(gpi_lock());
    Bitmap* bm = find_bitmap(hbm);
    // A selected bitmap must first be deselected with GpiSetBitmap, so that no presentation space
    // is left with a dead handle.
    if (!bm || bm->selected_in) return FALSE;
    bitmaps().map.erase(hbm);
    return TRUE;
}

// The caller sets `cbFix` beforehand, which chooses the layout and limits how much is written.
// Other sizes return FALSE and write nothing.
BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
    Guard g(gpi_lock());
    Bitmap* bm = find_bitmap(hbm);
    if (!bm || !pbmpData) return FALSE;
    int w = bm->surface->image.width, h = bm->surface->image.height;
    if (pbmpData->cbFix == sizeof(BITMAPINFOHEADER)) {
        pbmpData->cx = USHORT(w);
        pbmpData->cy = USHORT(h);
        pbmpData->cPlanes = bm->planes;
        pbmpData->cBitCount = bm->bitcount;
        return TRUE;
    }
    if (pbmpData->cbFix >= 16 && pbmpData->cbFix <= sizeof(BITMAPINFOHEADER2)) {
        auto* h2 = reinterpret_cast<PBITMAPINFOHEADER2>(pbmpData);
        BITMAPINFOHEADER2 full{};
        full.cbFix = h2->cbFix;
        full.cx = ULONG(w);
        full.cy = ULONG(h);
        full.cPlanes = bm->planes;
        full.cBitCount = bm->bitcount;
        // Only as many bytes as the caller announced are copied, so a short header is not overrun.
        // Fields after the bit count come back as zero.
        std::memcpy(h2, &full, h2->cbFix);
        return TRUE;
    }
    return FALSE;
}

display::SurfacePtr gpi_bitmap_surface(HBITMAP hbm) {
    Guard g(gpi_lock());
    Bitmap* bm = find_bitmap(hbm);
    return bm ? bm->surface : nullptr;
}

void gpi_set_bitmap_loader(BitmapResourceLoader loader) {
    Guard g(gpi_lock());
    bitmaps().loader = std::move(loader);
}

void gpi_add_bitmap_resource(HMODULE module, ULONG id, display::Image image) {
    Guard g(gpi_lock());
    // Adding the same module and id again replaces the earlier picture.
    bitmaps().resources[{module, id}] = std::move(image);
}

// Sources are tried in order: the installed loader, the registered resources and, for NULLHANDLE
// as module only, the running executable. The first that has the picture wins.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE Resource, ULONG idBitmap, LONG lWidth, LONG lHeight) {
    Guard g(gpi_lock());
    if (!find_ps(hps) || lWidth < 0 || lHeight < 0 || ULONG(lWidth) > kMaxSide || ULONG(lHeight) > kMaxSide)
        return NULLHANDLE;
    auto& t = bitmaps();
    display::Image img;
    bool found = false;
    if (t.loader) found = t.loader(Resource, idBitmap, img);
    if (!found) {
        auto it = t.resources.find({Resource, idBitmap});
        if (it != t.resources.end()) {
            img = it->second;
            found = true;
        }
    }
    if (!found && Resource == NULLHANDLE) found = executable_bitmap(idBitmap, img);
    // The pixel count must match the sides, or the copy below could read outside the picture.
    if (!found || img.width <= 0 || img.height <= 0 || size_t(img.width) * size_t(img.height) != img.pixels.size())
        return NULLHANDLE;
    // Each zero side is replaced by the picture's own, independently of the other.
    int w = lWidth ? int(lWidth) : img.width, h = lHeight ? int(lHeight) : img.height;
    HBITMAP hbm = add_bitmap(w, h, 1, 24);
    // Every target pixel takes the source pixel at the scaled position: from 4 wide to 8 wide, x =
    // 5 reads 5 * 4 / 8 = 2. The product is formed in 64 bits.
    display::Image& dst = find_bitmap(hbm)->surface->image;
    // A requested size stretches the picture (nearest pixel).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst.at(x, y) = img.at(int(int64_t(x) * img.width / w), int(int64_t(y) * img.height / h));
    return hbm;
}

// `src` and `dst` are bottom-up rectangles with exclusive right and top edges, and a null `src`
// means the whole bitmap. Without `stretch` only the lower-left corner of `dst` counts and the
// size comes from the source.
BOOL gpi_draw_bitmap(HPS hps, HBITMAP hbm, const RECTL* src, const RECTL& dst, bool stretch, bool halftone) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    Bitmap* bm = find_bitmap(hbm);
    if (!ps || !bm) return FALSE;
    Target t = target_of(*ps);
    // Nothing to draw on is not an error; only an unknown handle gives FALSE.
    if (!t) return TRUE;
    // Another surface than the target's unless the bitmap is the PS's own.
    display::Image picture;
    {
        // Released before the target's lock is taken. When the bitmap is the one being drawn on,
        // both are the same mutex, and holding it twice would hang.
        std::lock_guard<std::mutex> lock(bm->surface->lock);
        picture = bm->surface->image;
    }
    RECTL s = src ? *src : RECTL{0, 0, picture.width, picture.height};
    // Widened first, since the difference of two LONGs can overflow.
    int64_t sw = int64_t(s.xRight) - s.xLeft, sh = int64_t(s.yTop) - s.yBottom;
    if (sw <= 0 || sh <= 0) return TRUE;
    int64_t dw = stretch ? int64_t(dst.xRight) - dst.xLeft : sw, dh = stretch ? int64_t(dst.yTop) - dst.yBottom : sh;
    if (dw <= 0 || dh <= 0) return TRUE;
    // Clipping limits only the loop; the scaling below still counts from the unclipped corner, so
    // a partly hidden picture is not shifted.
    RECTL vis{std::max<LONG>(dst.xLeft, t.clip.xLeft), std::max<LONG>(dst.yBottom, t.clip.yBottom),
              LONG(std::min<int64_t>(dst.xLeft + dw, t.clip.xRight)), LONG(std::min<int64_t>(dst.yBottom + dh, t.clip.yTop))};
    std::lock_guard<std::mutex> lock(t.surface->lock);
    for (LONG y = vis.yBottom; y < vis.yTop; ++y)
        for (LONG x = vis.xLeft; x < vis.xRight; ++x) {
            // The origin is added so that the checkerboard follows the surface and stays aligned
            // between windows.
            if (halftone && ((t.x0 + x + t.y0 + y) & 1)) continue;
            // Scales the distance from the corner: 10 source pels over 20 target pels put offset 7
            // at source offset 3.
            int64_t qx = s.xLeft + (int64_t(x) - dst.xLeft) * sw / dw, qy = s.yBottom + (int64_t(y) - dst.yBottom) * sh / dh;
            // Parts of the source rectangle outside the bitmap leave the target as it was.
            if (qx < 0 || qy < 0 || qx >= picture.width || qy >= picture.height) continue;
            if (uint32_t* d = t.pixel(x, y)) *d = picture.at(int(qx), int(picture.height - 1 - qy));
        }
    display::mark_dirty();
    return TRUE;
}

namespace {
// One pel through a raster operation: each result bit is the ROP's bit
// selected by the pattern, source and destination bits.
uint32_t rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    // A shortcut for the plain copy, which the loop would work out bit by bit.
    if (rop == ROP_SRCCOPY) return s;
    uint32_t r = 0;
    // `i` numbers the eight combinations, with pattern as 4, source as 2 and destination as 1. For
    // 0x66, bits 1, 2, 5 and 6 are set, exactly those where source and destination differ, so the
    // result is their exclusive or.
    for (int i = 0; i < 8; ++i)
        if (rop & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    // The complements set the unused top byte; the mask keeps the pel to its 24 colour bits.
    return r & 0xFFFFFF;
}
// Compares the results for source 1 with those for source 0. For 0xCC they are 0x33 and 0, so the
// source matters; for 0x5A both are 0x12, so it does not.
bool uses_source(uint32_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
}  // namespace

// Points 0 and 1 span the target, point 2 is the source corner and an optional point 3 makes it a
// rectangle to stretch. Empty or fully clipped areas return GPI_OK without drawing.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG) {
    Guard g(gpi_lock());
    Ps* dst = find_ps(hpsTarget);
    if (!dst || !aptlPoints || (lCount != 2 && lCount != 3 && lCount != 4) || lRop < 0 || lRop > 0xFF)
        return GPI_ERROR;
    uint32_t rop = uint32_t(lRop);
    // An operation that ignores the source needs only two points, and hpsSource is then not looked
    // at.
    bool need_src = uses_source(rop);
    Ps* src = nullptr;
    if (need_src) {
        if (lCount < 3) return GPI_ERROR;
        src = find_ps(hpsSource);
        if (!src) return GPI_ERROR;
    }
    // The pattern is one solid colour for the whole transfer, resolved from the target's current
    // colour.
    uint32_t pattern = 0;
    resolve_color(*dst, dst->color, false, pattern);

    // Target rectangle: lower-left inclusive, upper-right exclusive.
    RECTL tr{std::min(aptlPoints[0].x, aptlPoints[1].x), std::min(aptlPoints[0].y, aptlPoints[1].y),
             std::max(aptlPoints[0].x, aptlPoints[1].x), std::max(aptlPoints[0].y, aptlPoints[1].y)};
    int64_t tw = int64_t(tr.xRight) - tr.xLeft, th = int64_t(tr.yTop) - tr.yBottom;
    if (tw <= 0 || th <= 0) return GPI_OK;
    // With three points the source has the target's size, so the scaling below becomes one to one.
    int64_t sx0 = 0, sy0 = 0, sw = tw, sh = th;
    if (need_src) {
        sx0 = aptlPoints[2].x, sy0 = aptlPoints[2].y;
        if (lCount == 4) {
            // The corners may come in either order; they are sorted, so swapped points do not
            // mirror the picture.
            sx0 = std::min(aptlPoints[2].x, aptlPoints[3].x), sy0 = std::min(aptlPoints[2].y, aptlPoints[3].y);
            sw = std::llabs(int64_t(aptlPoints[3].x) - aptlPoints[2].x);
            sh = std::llabs(int64_t(aptlPoints[3].y) - aptlPoints[2].y);
            if (sw == 0 || sh == 0) return GPI_OK;
        }
    }

    Target t = target_of(*dst);
    if (!t) return GPI_OK;
    RECTL vis{std::max(tr.xLeft, t.clip.xLeft), std::max(tr.yBottom, t.clip.yBottom),
              std::min(tr.xRight, t.clip.xRight), std::min(tr.yTop, t.clip.yTop)};
    if (vis.xLeft >= vis.xRight || vis.yBottom >= vis.yTop) return GPI_OK;

    // Within one surface the source is copied first, so that overlapping
    // copies come out right; another surface is read in place.
    display::Image copy;
    const display::Image* from = nullptr;
    Target s;
    std::unique_lock<std::mutex> src_lock, dst_lock;
    if (src) {
        s = target_of(*src);
        if (!s) return GPI_OK;
        if (s.surface == t.surface) {
            std::lock_guard<std::mutex> lock(s.surface->lock);
            copy = s.surface->image;
            from = &copy;
        } else {
            src_lock = std::unique_lock<std::mutex>(s.surface->lock, std::defer_lock);
            dst_lock = std::unique_lock<std::mutex>(t.surface->lock, std::defer_lock);
            // Takes both locks without a risk of deadlock, whichever order another thread uses.
            std::lock(src_lock, dst_lock);
            from = &s.surface->image;
        }
    }
    // Covers a transfer without a source and one within a single surface, whose lock was given up
    // again after the copy.
    if (!dst_lock.owns_lock()) dst_lock = std::unique_lock<std::mutex>(t.surface->lock);
    for (LONG y = vis.yBottom; y < vis.yTop; ++y) {
        for (LONG x = vis.xLeft; x < vis.xRight; ++x) {
            uint32_t* d = t.pixel(x, y);
            if (!d) continue;
            uint32_t sv = 0;
            if (src) {
                // Maps the offset within the target to the source: 100 pels shrunk to 50 put
                // offset 10 at 20.
                int64_t qx = sx0 + (int64_t(x) - tr.xLeft) * sw / tw;
                int64_t qy = sy0 + (int64_t(y) - tr.yBottom) * sh / th;
                int64_t px = s.x0 + qx, py = s.y0 + qy;
                // Checked against the source's clip in its own coordinates and then against the
                // surface bounds. A pel that fails either test leaves the target unchanged.
                if (qx < s.clip.xLeft || qx >= s.clip.xRight || qy < s.clip.yBottom || qy >= s.clip.yTop ||
                    px < 0 || py < 0 || px >= from->width || py >= from->height)
                    continue;
                // Surface coordinates count from the bottom and image rows from the top, hence the
                // flip.
                sv = from->at(int(px), int(from->height - 1 - py));
            }
            *d = rop3(rop, pattern, sv, *d);
        }
    }
    display::mark_dirty();
    return GPI_OK;
}
