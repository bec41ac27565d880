// The look of the container: rows of icons and texts, the detail view with
// its column headings and split bar, the tree with its lines and expand
// markers, and the selection, cursor and source emphasis of records.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ctlint.h"
#include "paint.h"

namespace pm {

using namespace paint;

namespace {

struct Look {
    HPS hps;
    HWND h;
    RECTL r;
    LONG bg, fg, hbg, hfg;
    bool focus, enabled;
};

// What a detail column holds in a record, as text; icons give their handle.
std::string field_text(PRECORDCORE rec, PFIELDINFO f, ULONG* icon) {
    const char* at = (const char*)rec + f->offStruct;
    ULONG v = 0;
    if (!(f->flData & CFA_STRING)) std::memcpy(&v, at, sizeof v);
    if (f->flData & CFA_BITMAPORICON) {
        *icon = v;
        return {};
    }
    char buf[48];
    if (f->flData & CFA_STRING) {
        const char* t = nullptr;
        std::memcpy(&t, at, sizeof t);
        return t ? t : "";
    }
    // Dates and times as the container keeps them: day, month, year / hours,
    // minutes, seconds.
    if (f->flData & CFA_DATE) {
        std::snprintf(buf, sizeof buf, "%u-%02u-%04u", (v >> 8) & 0xFF, v & 0xFF, v >> 16);
        return buf;
    }
    if (f->flData & CFA_TIME) {
        std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        return buf;
    }
    if (f->flData & CFA_ULONG) {
        std::snprintf(buf, sizeof buf, "%lu", (unsigned long)v);
        return buf;
    }
    return {};
}

ULONG dt_align(ULONG fl) {
    ULONG dt = DT_VCENTER;
    if (fl & CFA_RIGHT) dt |= DT_RIGHT;
    else if (fl & CFA_CENTER) dt |= DT_CENTER;
    else dt |= DT_LEFT;
    return dt;
}

LONG icon_side(const CnrView& v) {
    LONG side = v.info.slBitmapOrIcon.cx;
    if (side <= 0) side = (v.info.flWindowAttr & CV_MINI) ? 16 : 32;
    return std::min<LONG>(side, v.row_height);
}

HPOINTER record_icon(const CnrView& v, PRECORDCORE rec) {
    if (!v.mini && (v.info.flWindowAttr & CV_MINI) && rec->hptrMiniIcon) return rec->hptrMiniIcon;
    return rec->hptrIcon;
}

const char* record_text(const CnrView& v, PRECORDCORE rec) {
    ULONG a = v.info.flWindowAttr;
    if (v.mini || (a & (CV_TREE | CV_ICON)) || !(a & (CV_NAME | CV_TEXT))) return rec->pszIcon;
    if (a & CV_NAME) return rec->pszName;
    return rec->pszText ? rec->pszText : rec->pszIcon;
}

void draw_icon(const Look& k, HPOINTER icon, LONG x, LONG y0, LONG y1, LONG side) {
    if (!icon) return;
    // Icons are drawn at the container's icon size, mini icons below 32.
    WinDrawPointer(k.hps, x, (y0 + y1 - side) / 2, icon, side < 32 ? DP_MINI : DP_NORMAL);
}

// Text in the container's colours; halftone while it is disabled.
void text_in(const Look& k, const std::string& s, RECTL r, LONG fg, ULONG dt) {
    if (r.xLeft >= r.xRight) return;
    text(k.hps, s, r, fg, dt | (k.enabled ? 0u : (ULONG)DT_HALFTONE));
}

// Emphasis of one record's text: selection fills, the cursor (while the
// container has the focus) and source emphasis outline it.
void emphasis_box(const Look& k, PRECORDCORE rec, const RECTL& box, const std::string& text, ULONG dt) {
    bool sel = rec->flRecordAttr & CRA_SELECTED;
    if (sel) fill(k.hps, box.xLeft, box.yBottom, box.xRight, box.yTop, k.hbg);
    RECTL tr{box.xLeft + 2, box.yBottom, box.xRight - 2, box.yTop};
    text_in(k, text, tr, sel ? k.hfg : k.fg, dt);
    if (rec->flRecordAttr & CRA_SOURCE) frame_rect(k.hps, box, k.fg);
    if (k.focus && (rec->flRecordAttr & CRA_CURSORED)) dotted(k.hps, box, sel ? k.hfg : k.fg);
}

void paint_rows(const Look& k, const CnrView& v, LONG top) {
    const bool tree = v.info.flWindowAttr & CV_TREE;
    const LONG side = icon_side(v), indent = std::max<LONG>(v.info.cxTreeIndent, 8);
    const bool lines = tree && (v.info.flWindowAttr & CA_TREELINE);
    const LONG line_rgb = sys(SYSCLR_BUTTONDARK);
    // Which depths still have siblings to come below the current row, for
    // the vertical tree lines.
    std::vector<bool> open;
    for (size_t i = 0; i < v.rows.size(); ++i) {
        const CnrRowView& row = v.rows[i];
        LONG y1 = top - LONG(i) * v.row_height, y0 = y1 - v.row_height;
        if (open.size() <= size_t(row.depth)) open.resize(size_t(row.depth) + 1);
        open[size_t(row.depth)] = !row.last;
        if (y0 >= k.r.yTop) continue;
        if (y1 <= k.r.yBottom) break;
        LONG x = k.r.xLeft + 2, cy = (y0 + y1) / 2;
        if (tree) {
            LONG mx = x + row.depth * indent + indent / 2;
            if (lines) {
                for (int dpt = 0; dpt < row.depth; ++dpt)
                    if (open[size_t(dpt)]) {
                        LONG lx = x + dpt * indent + indent / 2;
                        for (LONG yy = y0; yy < y1; yy += 2) fill(k.hps, lx, yy, lx + 1, yy + 1, line_rgb);
                    }
                // This row's own stub: up to its parent (the very first row has
                // none), down to its next sibling.
                LONG from = row.last ? cy : y0, to = i == 0 ? cy + 1 : y1;
                for (LONG yy = from; yy < to; yy += 2) fill(k.hps, mx, yy, mx + 1, yy + 1, line_rgb);
                for (LONG xx = mx; xx < mx + indent / 2 + 2; xx += 2) fill(k.hps, xx, cy, xx + 1, cy + 1, line_rgb);
            }
            if (row.parent) {
                // The expand marker: a small button with a plus, or a minus when expanded.
                RECTL b{mx - 4, cy - 4, mx + 5, cy + 5};
                fill(k.hps, b.xLeft, b.yBottom, b.xRight, b.yTop, k.bg);
                frame_rect(k.hps, b, line_rgb);
                fill(k.hps, mx - 2, cy, mx + 3, cy + 1, k.fg);
                if (!(row.rec->flRecordAttr & CRA_EXPANDED)) fill(k.hps, mx, cy - 2, mx + 1, cy + 3, k.fg);
            }
            x += (row.depth + 1) * indent;
        }
        HPOINTER icon = record_icon(v, row.rec);
        if (icon || !tree) {
            draw_icon(k, icon, x, y0, y1, side);
            x += side + 4;
        }
        const char* t = record_text(v, row.rec);
        std::string s = t ? t : "";
        LONG w = text_width(k.hps, s) + 4;
        emphasis_box(k, row.rec, RECTL{x, y0 + 1, std::min(x + w, k.r.xRight - 2), y1 - 1}, s, DT_LEFT | DT_VCENTER);
    }
}

struct Column {
    PFIELDINFO f;
    LONG x0, x1;  // in the window, before clipping to its side of the split bar
    bool left;    // left of the split bar
};

void paint_detail(const Look& k, const CnrView& v, LONG top) {
    const LONG side = icon_side(v);
    std::vector<PFIELDINFO> shown;
    for (PFIELDINFO f : v.fields)
        if (!(f->flData & CFA_INVISIBLE)) shown.push_back(f);
    // Column widths: the one set, else the widest heading or value.
    std::vector<LONG> width;
    for (PFIELDINFO f : shown) {
        LONG w = f->cxWidth;
        if (!w) {
            const char* title = (const char*)f->pTitleData;
            w = title && !(f->flTitle & CFA_BITMAPORICON) ? text_width(k.hps, title) : 0;
            if (f->flData & CFA_BITMAPORICON) w = std::max(w, side);
            else
                for (const CnrRowView& row : v.rows) {
                    ULONG icon = 0;
                    w = std::max(w, text_width(k.hps, field_text(row.rec, f, &icon)));
                }
            w += 12;
        }
        width.push_back(w);
    }
    bool split = v.info.pFieldInfoLast &&
                 std::find(shown.begin(), shown.end(), v.info.pFieldInfoLast) != shown.end() &&
                 v.info.pFieldInfoLast != shown.back();
    LONG bar = std::clamp<LONG>(v.info.xVertSplitbar, 0, k.r.xRight);
    std::vector<Column> cols;
    LONG x = k.r.xLeft + 1;
    bool left = split;
    for (size_t c = 0; c < shown.size(); ++c) {
        cols.push_back({shown[c], x, x + width[c], left});
        x += width[c];
        if (split && shown[c] == v.info.pFieldInfoLast) {
            left = false;
            x = bar + 3;
        }
    }
    auto clip_of = [&](const Column& c) {
        if (!split) return std::make_pair(k.r.xLeft + 1, k.r.xRight - 1);
        return c.left ? std::make_pair(k.r.xLeft + 1, bar) : std::make_pair(bar + 3, k.r.xRight - 1);
    };
    const LONG sep_rgb = sys(SYSCLR_BUTTONDARK);
    for (size_t i = 0; i < v.rows.size(); ++i) {
        const CnrRowView& row = v.rows[i];
        LONG y1 = top - LONG(i) * v.row_height, y0 = y1 - v.row_height;
        if (y0 >= k.r.yTop - v.header_height) continue;
        if (y1 <= k.r.yBottom) break;
        bool sel = row.rec->flRecordAttr & CRA_SELECTED;
        LONG hx0 = k.r.xLeft + 1, hx1 = cols.empty() ? k.r.xRight - 1 : std::min(cols.back().x1, k.r.xRight - 1);
        if (sel) fill(k.hps, hx0, y0 + 1, hx1, y1 - 1, k.hbg);
        for (const Column& c : cols) {
            auto [cl, cr] = clip_of(c);
            LONG a = std::max(c.x0, cl), b = std::min(c.x1, cr);
            if (a >= b) continue;
            ULONG icon = 0;
            std::string s = field_text(row.rec, c.f, &icon);
            if (c.f->flData & CFA_BITMAPORICON) {
                LONG ix = c.x0 + 6;
                if (c.f->flData & CFA_CENTER) ix = (c.x0 + c.x1 - side) / 2;
                else if (c.f->flData & CFA_RIGHT) ix = c.x1 - 6 - side;
                if (ix >= cl && ix + side <= cr) draw_icon(k, icon, ix, y0, y1, side);
            } else {
                text_in(k, s, RECTL{a + 6, y0, b - 6, y1}, sel ? k.hfg : k.fg, dt_align(c.f->flData));
            }
            if (c.f->flData & CFA_SEPARATOR && c.x1 - 1 < cr) fill(k.hps, c.x1 - 1, y0, c.x1, y1, sep_rgb);
        }
        if (row.rec->flRecordAttr & CRA_SOURCE) frame_rect(k.hps, RECTL{hx0, y0 + 1, hx1, y1 - 1}, k.fg);
        if (k.focus && (row.rec->flRecordAttr & CRA_CURSORED))
            dotted(k.hps, RECTL{hx0, y0 + 1, hx1, y1 - 1}, sel ? k.hfg : k.fg);
    }
    if (v.header_height > 0) {
        // The headings stay put over the scrolled rows.
        LONG h1 = k.r.yTop - 1, h0 = h1 - v.header_height + 1;
        fill(k.hps, k.r.xLeft + 1, h0, k.r.xRight - 1, h1, k.bg);
        for (const Column& c : cols) {
            auto [cl, cr] = clip_of(c);
            LONG a = std::max(c.x0, cl), b = std::min(c.x1, cr);
            if (a >= b) continue;
            const char* title = (const char*)c.f->pTitleData;
            if (title) text_in(k, title, RECTL{a + 6, h0, b - 6, h1}, k.fg, dt_align(c.f->flData));
            if (c.f->flData & CFA_HORZSEPARATOR) fill(k.hps, a, h0, b, h0 + 1, sep_rgb);
            if (c.f->flData & CFA_SEPARATOR && c.x1 - 1 < cr) fill(k.hps, c.x1 - 1, h0, c.x1, h1, sep_rgb);
        }
    }
    if (split) {
        // The split bar: a groove between the two halves, over headings and rows.
        fill(k.hps, bar, k.r.yBottom + 1, bar + 1, k.r.yTop - 1, sys(SYSCLR_BUTTONDARK));
        fill(k.hps, bar + 1, k.r.yBottom + 1, bar + 2, k.r.yTop - 1, sys(SYSCLR_BUTTONMIDDLE));
        fill(k.hps, bar + 2, k.r.yBottom + 1, bar + 3, k.r.yTop - 1, sys(SYSCLR_BUTTONLIGHT));
    }
}

}  // namespace

void paint_container(HPS hps, HWND h, const RECTL& r) {
    // The field stays white inside a coloured dialog unless given a colour of its own.
    Look k{hps,
           h,
           r,
           color(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW, false),
           color(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT, false),
           color(h, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND),
           color(h, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND),
           WinQueryFocus(HWND_DESKTOP) == h,
           WinIsWindowEnabled(h) != FALSE};
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, k.bg);
    CnrView v;
    if (container_view(h, v)) {
        LONG top = r.yTop - v.header_height + v.scroll;
        bool detail = (v.info.flWindowAttr & CV_DETAIL) && !(v.info.flWindowAttr & CV_TREE);
        if (detail) paint_detail(k, v, top);
        else paint_rows(k, v, top);
    }
    sunken(hps, r, 1);
}

}  // namespace pm
