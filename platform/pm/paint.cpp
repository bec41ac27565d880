// The Warp 4 look of the predefined classes: pale gray faces, 3D edges,
// white fields, dark blue selection. WM_PAINT's default handling lands here
// and draws the window as its class looks.
#include "paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ctlint.h"
#include "gpi_window.h"
#include "pmint.h"

namespace pm {
namespace paint {

// Draws the predefined window classes and measures text for them. paint_window opens a
// presentation space, switches it to RGB colours, sets the window's font and then picks a painter
// by class name; the painters ask the control for its state by messages and draw with the small
// helpers in paint. Rectangles have their origin at the bottom left and leave out their right and
// top edges. Colours are plain RGB numbers, so the helpers rely on the colour table having been
// set first.
LONG sys(LONG sysclr) {
    LONG v = WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
    return v < 0 ? 0 : v;
}

// Finds a colour in order of preference: the window's presentation parameter, as RGB or as an
// index, then the system colour. One query covers both forms, and id tells which was found.
LONG color(HWND hwnd, ULONG pp_rgb, ULONG pp_index, LONG sysclr, bool inherit) {
    ULONG id = 0;
    LONG v = 0;
    ULONG how = QPF_ID2COLORINDEX | (inherit ? 0u : (ULONG)QPF_NOINHERIT);
    if (WinQueryPresParam(hwnd, pp_rgb, pp_index, &id, sizeof v, &v, how) == sizeof v) {
        if (id == pp_rgb) return v & 0xFFFFFF;
        if (id == pp_index) {
            // Indexes below CLR_FALSE are system colour numbers, so they go to sys and not to the
            // table.
            if (v < CLR_FALSE) return sys(v);
            static const LONG table[] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                         0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                         0x008000, 0x008080, 0x808000, 0xCCCCCC};
            // White and black have negative indexes and can't be looked up in the table. An index
            // that fits no case here ends in the system colour.
            if (v == CLR_WHITE) return 0xFFFFFF;
            if (v == CLR_BLACK) return 0;
            if (v >= 0 && v < 16) return table[v];
        }
    }
    return sys(sysclr);
}

void font(HPS hps, HWND hwnd) {
    char name[64] = {};
    // One byte less than the buffer is offered, so the zeroed last byte always ends the name. The
    // default font serves both a window with no font set and a name that can't be used.
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof name - 1, name, 0) == 0 ||
        !gpi_set_font_name(hps, name))
        gpi_set_font_name(hps, "9.WarpSans");
}

// x1 and y1 are not painted: 0 to 10 covers pixels 0 to 9. Empty or reversed rectangles are
// ignored, so callers may compute sizes that shrink to nothing.
void fill(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb) {
    if (x0 >= x1 || y0 >= y1) return;
    RECTL r{x0, y0, x1, y1};
    WinFillRect(hps, &r, rgb);
}

// Draws w nested rings, each one pixel further in, and stops when nothing is left between the
// sides. The bottom starts one pixel late and the right side ends one early, so the top-left and
// the two neighbouring corners keep the light colour.
void edge(HPS hps, const RECTL& r, LONG w, LONG light, LONG dark) {
    for (LONG i = 0; i < w; ++i) {
        LONG x0 = r.xLeft + i, y0 = r.yBottom + i, x1 = r.xRight - i, y1 = r.yTop - i;
        if (x0 >= x1 || y0 >= y1) return;
        fill(hps, x0, y1 - 1, x1, y1, light);      // top
        fill(hps, x0, y0, x0 + 1, y1, light);      // left
        fill(hps, x0 + 1, y0, x1, y0 + 1, dark);   // bottom
        fill(hps, x1 - 1, y0, x1, y1 - 1, dark);   // right
    }
}

void raised(HPS hps, const RECTL& r, LONG w) { edge(hps, r, w, sys(SYSCLR_BUTTONLIGHT), sys(SYSCLR_BUTTONDARK)); }
void sunken(HPS hps, const RECTL& r, LONG w) { edge(hps, r, w, sys(SYSCLR_BUTTONDARK), sys(SYSCLR_BUTTONLIGHT)); }
void frame_rect(HPS hps, const RECTL& r, LONG rgb) { edge(hps, r, 1, rgb, rgb); }

// Paints each second pixel along the four sides.
void dotted(HPS hps, const RECTL& r, LONG rgb) {
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        fill(hps, x, r.yBottom, x + 1, r.yBottom + 1, rgb);
        fill(hps, x, r.yTop - 1, x + 1, r.yTop, rgb);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        fill(hps, r.xLeft, y, r.xLeft + 1, y + 1, rgb);
        fill(hps, r.xRight - 1, y, r.xRight, y + 1, rgb);
    }
}

// The rectangle is taken by value, so what WinDrawText does to it stays here. The result is the
// number of characters drawn.
LONG text(HPS hps, const std::string& s, RECTL r, LONG fore, ULONG flags) {
    if (s.empty()) return 0;
    return WinDrawText(hps, (LONG)s.size(), s.data(), &r, fore, 0, flags);
}

LONG text_width(HPS hps, const std::string& s) {
    if (s.empty()) return 0;
    // DT_QUERYEXTENT draws nothing and puts the text's extent into r. The rectangle is far larger
    // than a label needs, so that it does not limit the answer.
    RECTL r{0, 0, 10000, 1000};
    WinDrawText(hps, (LONG)s.size(), s.data(), &r, 0, 0, DT_QUERYEXTENT | DT_LEFT | DT_BOTTOM);
    return r.xRight - r.xLeft;
}

LONG text_height(HPS hps) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    return fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 14;
}

namespace {

// A presentation space with the window's font, on a one-pixel surface:
// enough to ask the font.
struct MeasurePS {
    HPS hps = 0;
    explicit MeasurePS(HWND hwnd) {
        // One scratch surface per thread is reused, so measuring does not create a surface each
        // time. hps can stay 0, and the users of this type test for that.
        static thread_local display::SurfacePtr scratch = display::create_surface(1, 1, 0);
        hps = gpi_create_window_ps(scratch, RECTL{0, 0, 1, 1}, RECTL{0, 0, 1, 1});
        if (hps) font(hps, hwnd);
    }
    ~MeasurePS() {
        if (hps) GpiDestroyPS(hps);
    }
};

}  // namespace

SIZEL measure(HWND hwnd, const std::string& s) {
    MeasurePS m(hwnd);
    // Without a presentation space the size is estimated at 7 by 14 per character, so "hello"
    // gives 35 by 14.
    if (!m.hps) return SIZEL{LONG(s.size()) * 7, 14};
    // An empty text still has the height of a line.
    SIZEL out{0, text_height(m.hps)};
    if (!s.empty()) {
        RECTL r{0, 0, 10000, 1000};
        // DT_MNEMONIC leaves the marker in front of a shortcut letter out of the width.
        WinDrawText(m.hps, (LONG)s.size(), s.data(), &r, 0, 0, DT_QUERYEXTENT | DT_LEFT | DT_BOTTOM | DT_MNEMONIC);
        out.cx = r.xRight - r.xLeft;
    }
    return out;
}

// Entry i is the x before character i, so there is one entry more than there are characters and
// the first is 0. Whole prefixes are measured, as paint_entry does for its caret, so the cost
// grows with the square of the length.
std::vector<LONG> caret_positions(HWND hwnd, const std::string& s) {
    std::vector<LONG> out(s.size() + 1, 0);
    MeasurePS m(hwnd);
    for (size_t i = 1; i <= s.size(); ++i) out[i] = m.hps ? text_width(m.hps, s.substr(0, i)) : LONG(i) * 7;
    return out;
}

}  // namespace paint

namespace {

using namespace paint;

std::string text_of(HWND h) {
    LONG n = WinQueryWindowTextLength(h);
    // Room is made for the closing null, then the string is cut to the number of characters really
    // copied.
    std::string t(size_t(n) + 1, '\0');
    t.resize(size_t(WinQueryWindowText(h, n + 1, t.data())));
    return t;
}

std::string class_of(HWND h) {
    char buf[64] = {};
    WinQueryClassName(h, sizeof buf, buf);
    return buf;
}

LONG face(HWND h) { return color(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND); }
// A disabled window takes its disabled colour or the system's shadow text, and sysclr is then
// ignored.
LONG fore(HWND h, LONG sysclr) {
    if (!WinIsWindowEnabled(h))
        return color(h, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_SHADOWTEXT);
    return color(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, sysclr);
}

void paint_button(HPS hps, HWND h, const RECTL& r, ULONG style) {
    std::string t = text_of(h);
    bool focus = WinQueryFocus(HWND_DESKTOP) == h;
    bool enabled = WinIsWindowEnabled(h);
    ULONG kind = style & BS_PRIMARYSTYLES;
    LONG bg = face(h);
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, bg);
    LONG fg = fore(h, SYSCLR_WINDOWTEXT);
    ULONG half = enabled ? 0u : (ULONG)DT_HALFTONE;
    if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON) {
        bool down = SHORT1FROMMR(WinSendMsg(h, BM_QUERYHILITE, 0, 0));
        RECTL b = r;
        if (style & BS_DEFAULT) {
            frame_rect(hps, b, sys(SYSCLR_BUTTONDEFAULT));
            // The default button's extra ring takes the outermost pixel, so the normal border
            // moves in by one.
            b = RECTL{b.xLeft + 1, b.yBottom + 1, b.xRight - 1, b.yTop - 1};
        }
        if (!(style & BS_NOBORDER)) {
            frame_rect(hps, b, sys(SYSCLR_BUTTONDARK));
            RECTL in{b.xLeft + 1, b.yBottom + 1, b.xRight - 1, b.yTop - 1};
            down ? sunken(hps, in, 1) : raised(hps, in, 2);
        }
        // down counts as 0 or 1 here and shifts the label one pixel right and one down when the
        // button is pressed; y grows upwards, so it is subtracted there.
        RECTL tr{r.xLeft + 3 + down, r.yBottom + 3 - down, r.xRight - 3 + down, r.yTop - 3 - down};
        if ((style & (BS_BITMAP | BS_ICON)) && t.size() > 1 && t[0] == '#') {
            // "#n" names the program's bitmap (or icon) n, shown in the middle.
            ULONG id = (ULONG)std::strtoul(t.c_str() + 1, nullptr, 10);
            LONG cx = (tr.xLeft + tr.xRight) / 2, cy = (tr.yBottom + tr.yTop) / 2;
            if (style & BS_BITMAP) {
                if (HBITMAP hbm = GpiLoadBitmap(hps, 0, id, 0, 0)) {
                    BITMAPINFOHEADER bi{};
                    // The header's size must be filled in before the query, which uses it to know
                    // how much to write.
                    bi.cbFix = sizeof bi;
                    GpiQueryBitmapParameters(hbm, &bi);
                    POINTL at{cx - bi.cx / 2, cy - bi.cy / 2};
                    WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, enabled ? DBM_NORMAL : DBM_HALFTONE);
                    // The bitmap is loaded anew at each painting, so it must be freed here or each
                    // repaint would leak one. The icon below is treated the same.
                    GpiDeleteBitmap(hbm);
                }
            } else if (HPOINTER icon = WinLoadPointer(HWND_DESKTOP, 0, id)) {
                LONG side = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
                WinDrawPointer(hps, cx - side / 2, cy - side / 2, icon, enabled ? DP_NORMAL : DP_HALFTONED);
                WinDestroyPointer(icon);
            }
        } else {
            text(hps, t, tr, fg, DT_CENTER | DT_VCENTER | DT_MNEMONIC | half);
        }
        if (focus) dotted(hps, RECTL{r.xLeft + 4, r.yBottom + 4, r.xRight - 4, r.yTop - 4}, sys(SYSCLR_WINDOWTEXT));
        return;
    }
    // Check boxes and radio buttons: the box on the left, the text after it.
    LONG box = 12, cy = (r.yTop + r.yBottom) / 2;
    // The box is centred on the window's height: in a button 20 high cy is 10 and the box runs
    // from 4 to 16.
    RECTL b{r.xLeft + 1, cy - box / 2, r.xLeft + 1 + box, cy - box / 2 + box};
    USHORT check = SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, 0, 0));
    bool hilite = SHORT1FROMMR(WinSendMsg(h, BM_QUERYHILITE, 0, 0));
    bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    LONG field = hilite ? sys(SYSCLR_BUTTONMIDDLE) : sys(SYSCLR_ENTRYFIELD);
    LONG mark = enabled ? sys(SYSCLR_WINDOWTEXT) : sys(SYSCLR_SHADOWTEXT);
    if (radio) {
        // A round button drawn as a disc of rows, dark above, light below.
        static const int half_w[12] = {2, 4, 5, 5, 6, 6, 6, 6, 5, 5, 4, 2};
        LONG cx0 = b.xLeft + box / 2;
        for (int i = 0; i < 12; ++i) {
            LONG y = b.yTop - 1 - i, w = half_w[i];
            // The row is drawn in the rim colour first, then covered by the field colour one pixel
            // short at both ends, which leaves the rim. The first and last rows are not covered
            // and close it.
            fill(hps, cx0 - w, y, cx0 + w, y + 1, i < 6 ? sys(SYSCLR_BUTTONDARK) : sys(SYSCLR_BUTTONLIGHT));
            if (i > 0 && i < 11) fill(hps, cx0 - w + 1, y, cx0 + w - 1, y + 1, field);
        }
        if (check) fill(hps, cx0 - 2, cy - 2, cx0 + 2, cy + 2, mark);
    } else {
        sunken(hps, b, 1);
        fill(hps, b.xLeft + 1, b.yBottom + 1, b.xRight - 1, b.yTop - 1, field);
        // The state is 0 for unchecked, 1 for a tick and 2 for the third state, shown as a filled
        // square.
        if (check == 1) {
            // The tick: a short stroke down to the right, a long one up.
            for (int i = 0; i < 3; ++i) fill(hps, b.xLeft + 3 + i, cy - i, b.xLeft + 4 + i, cy + 2 - i, mark);
            // This stroke starts one column after the short one ends, at its lowest point, and
            // climbs one pixel per column.
            for (int i = 0; i < 5; ++i) fill(hps, b.xLeft + 6 + i, cy - 2 + i, b.xLeft + 7 + i, cy + i, mark);
        } else if (check == 2) {
            fill(hps, b.xLeft + 3, b.yBottom + 3, b.xRight - 3, b.yTop - 3, sys(SYSCLR_BUTTONDARK));
        }
    }
    RECTL tr{b.xRight + 4, r.yBottom, r.xRight, r.yTop};
    text(hps, t, tr, fg, DT_LEFT | DT_VCENTER | DT_MNEMONIC | half);
    if (focus && !t.empty()) {
        LONG w = text_width(hps, t), th = text_height(hps);
        // The focus frame surrounds the text, not the whole button, and is cut at the window's
        // right edge.
        dotted(hps, RECTL{tr.xLeft - 1, cy - th / 2 - 1, std::min(tr.xLeft + w + 2, r.xRight), cy + th / 2 + 2},
               sys(SYSCLR_WINDOWTEXT));
    }
}

void paint_static(HPS hps, HWND h, const RECTL& r, ULONG style) {
    // The low five bits hold the kind of static; the text alignment flags sit above them.
    ULONG kind = style & 0x1F;
    LONG fg = fore(h, SYSCLR_WINDOWSTATICTEXT);
    switch (kind) {
    case SS_GROUPBOX: {
        // Only the frame and its title: what lies inside shows through.
        std::string t = text_of(h);
        LONG th = text_height(hps);
        // The frame's top is lowered by half a line, so that it runs through the middle of the
        // title.
        RECTL box{r.xLeft, r.yBottom, r.xRight, r.yTop - th / 2};
        // An etched line: dark, with light inside it.
        frame_rect(hps, RECTL{box.xLeft + 1, box.yBottom, box.xRight, box.yTop - 1}, sys(SYSCLR_BUTTONLIGHT));
        frame_rect(hps, RECTL{box.xLeft, box.yBottom + 1, box.xRight - 1, box.yTop}, sys(SYSCLR_BUTTONDARK));
        if (!t.empty()) {
            LONG w = text_width(hps, t);
            // Clears the frame line behind the title, two pixels beyond the text on both sides. It
            // must come after the frame and before the text.
            fill(hps, r.xLeft + 6, r.yTop - th, r.xLeft + 10 + w, r.yTop, face(h));
            text(hps, t, RECTL{r.xLeft + 8, r.yTop - th, r.xRight, r.yTop}, fg, DT_LEFT | DT_TOP | DT_MNEMONIC);
        }
        return;
    }
    case SS_FGNDRECT: fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, fg); return;
    case SS_HALFTONERECT: fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, sys(SYSCLR_SHADOW)); return;
    case SS_BKGNDRECT: fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face(h)); return;
    case SS_FGNDFRAME: frame_rect(hps, r, fg); return;
    case SS_HALFTONEFRAME: frame_rect(hps, r, sys(SYSCLR_SHADOW)); return;
    case SS_BKGNDFRAME: frame_rect(hps, r, face(h)); return;
    case SS_ICON:
    case SS_SYSICON: {
        fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face(h));
        ULONG icon = LONGFROMMR(WinSendMsg(h, SM_QUERYHANDLE, 0, 0));
        // A system icon without a handle is named by its text: "#n" asks for system pointer n.
        if (kind == SS_SYSICON && !icon) {
            std::string t = text_of(h);
            if (t.size() > 1 && t[0] == '#') icon = WinQuerySysPointer(HWND_DESKTOP, std::atol(t.c_str() + 1), FALSE);
        }
        LONG size = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
        if (icon)
            WinDrawPointer(hps, (r.xLeft + r.xRight - size) / 2, (r.yBottom + r.yTop - size) / 2, icon,
                           WinIsWindowEnabled(h) ? DP_NORMAL : DP_HALFTONED);
        return;
    }
    case SS_BITMAP: {
        fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face(h));
        HBITMAP hbm = LONGFROMMR(WinSendMsg(h, SM_QUERYHANDLE, 0, 0));
        BITMAPINFOHEADER bi{};
        bi.cbFix = sizeof bi;
        // A picture larger than the window keeps its top-left part in view.
        if (hbm && GpiQueryBitmapParameters(hbm, &bi)) {
            LONG w = bi.cx, ht = bi.cy;
            // max with 0 stops the centring from pushing a large picture out at the top or left.
            // In a window 100 high a picture of 40 starts at 100 - 40 - 30 = 30, and one of 140 at
            // -40, with its lower part out of view.
            POINTL at{r.xLeft + std::max<LONG>((r.xRight - r.xLeft - w) / 2, 0),
                      r.yTop - ht - std::max<LONG>((r.yTop - r.yBottom - ht) / 2, 0)};
            WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, WinIsWindowEnabled(h) ? DBM_NORMAL : DBM_HALFTONE);
        }
        return;
    }
    default: break;
    }
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face(h));
    // The text styles carry the DT_* alignment in the style word.
    ULONG dt = style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_MNEMONIC | DT_HALFTONE);
    if (!WinIsWindowEnabled(h)) dt |= DT_HALFTONE;
    std::string t = text_of(h);
    if (!(dt & DT_WORDBREAK)) {
        text(hps, t, r, fg, dt | DT_MNEMONIC);
        return;
    }
    // Word-broken text runs on over as many lines as it needs.
    LONG th = text_height(hps), top = r.yTop;
    size_t at = 0;
    while (at < t.size() && top > r.yBottom) {
        RECTL lr{r.xLeft, top - th, r.xRight, top};
        // Draws one line and learns from the result how many characters it used; the next round
        // goes on from there. Vertical alignment is taken out, as each line has a rectangle of its
        // own.
        LONG used = WinDrawText(hps, (LONG)(t.size() - at), t.data() + at, &lr, fg, 0,
                                (dt & ~(ULONG)(DT_VCENTER | DT_BOTTOM)) | DT_MNEMONIC);
        // When no character was used the loop would never move on, so it ends.
        if (used <= 0) break;
        at += size_t(used);
        top -= th;
    }
}

// A white field with a sunken edge: entry fields, list boxes, MLEs.
RECTL field(HPS hps, HWND h, const RECTL& r) {
    LONG bg = color(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, bg);
    sunken(hps, r, 1);
    frame_rect(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, sys(SYSCLR_BUTTONDARK));
    // The inside of the two-pixel edge, where the caller may draw.
    return RECTL{r.xLeft + 2, r.yBottom + 2, r.xRight - 2, r.yTop - 2};
}

void paint_entry(HPS hps, HWND h, const RECTL& r, ULONG style) {
    RECTL in = field(hps, h, r);
    std::string t = text_of(h);
    // Masked before anything is measured, so that the selection and the caret fit the asterisks
    // and not the hidden text.
    if (style & ES_UNREADABLE) t.assign(t.size(), '*');
    LONG first = LONGFROMMR(WinSendMsg(h, EM_QUERYFIRSTCHAR, 0, 0));
    // The control's answers are held to the text's length, because substr throws when it starts
    // past the end.
    first = std::clamp<LONG>(first, 0, (LONG)t.size());
    MRESULT sel = WinSendMsg(h, EM_QUERYSEL, 0, 0);
    LONG s0 = std::clamp<LONG>(SHORT1FROMMR(sel), 0, (LONG)t.size()), s1 = std::clamp<LONG>(SHORT2FROMMR(sel), 0, (LONG)t.size());
    if (s0 > s1) std::swap(s0, s1);
    bool focus = WinQueryFocus(HWND_DESKTOP) == h;
    LONG fg = fore(h, SYSCLR_WINDOWTEXT);
    LONG x = in.xLeft + 2;
    std::string shown = t.substr(size_t(first));
    RECTL tr{x, in.yBottom, in.xRight, in.yTop};
    if (focus && s1 > s0 && s1 > first) {
        // Positions are turned into offsets within the visible part. For "abcdef" scrolled by 2
        // with 1 to 4 selected, shown is "cdef", a is 0 and b is 2, so "cd" is highlighted.
        LONG a = std::max(s0, first) - first, b = s1 - first;
        LONG xa = x + text_width(hps, shown.substr(0, size_t(a))), xb = x + text_width(hps, shown.substr(0, size_t(b)));
        text(hps, shown.substr(0, size_t(a)), tr, fg, DT_LEFT | DT_VCENTER);
        fill(hps, xa, in.yBottom + 1, std::min(xb, in.xRight), in.yTop - 1, sys(SYSCLR_HILITEBACKGROUND));
        text(hps, shown.substr(size_t(a), size_t(b - a)), RECTL{xa, in.yBottom, in.xRight, in.yTop},
             sys(SYSCLR_HILITEFOREGROUND), DT_LEFT | DT_VCENTER);
        // The line is drawn in three pieces, before, in and after the selection, each placed by
        // the measured width of what precedes it.
        text(hps, shown.substr(size_t(b)), RECTL{xb, in.yBottom, in.xRight, in.yTop}, fg, DT_LEFT | DT_VCENTER);
    } else {
        text(hps, shown, tr, fg, DT_LEFT | DT_VCENTER | (WinIsWindowEnabled(h) ? 0u : (ULONG)DT_HALFTONE));
    }
    if (focus) {
        // The caret stands at the higher end of the selection. If that is scrolled off to the left
        // it stays at the left edge; beyond the right edge it is not drawn.
        LONG cx = x + text_width(hps, shown.substr(0, size_t(std::max<LONG>(s1 - first, 0))));
        if (cx < in.xRight) fill(hps, cx, in.yBottom + 2, cx + 1, in.yTop - 2, sys(SYSCLR_WINDOWTEXT));
    }
}

void paint_listbox(HPS hps, HWND h, const RECTL& r) {
    LONG bg = color(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, bg);
    LONG n = LONGFROMMR(WinSendMsg(h, LM_QUERYITEMCOUNT, 0, 0));
    LONG top = LONGFROMMR(WinSendMsg(h, LM_QUERYTOPINDEX, 0, 0));
    if (top < 0 || top > n) top = 0;
    // Rows are the list box's own item height from the top.
    const LONG itemh = std::max<LONG>(listbox_item_height(h), 1);
    // The selection is collected once before drawing, so that each row needs only a lookup.
    std::vector<bool> sel(size_t(std::max<LONG>(n, 0)), false);
    for (LONG i = LIT_FIRST;;) {
        LONG s = (SHORT)SHORT1FROMMR(WinSendMsg(h, LM_QUERYSELECTION, MPFROMSHORT(i), 0));
        // Each answer must lie beyond the previous one. A list that keeps naming the same item
        // would otherwise hold this loop forever.
        if (s < 0 || s >= n || (i != LIT_FIRST && s <= i)) break;
        sel[size_t(s)] = true;
        i = s;
    }
    LONG fg = fore(h, SYSCLR_WINDOWTEXT);
    // Rows go down from the top until the window is full, so the last one may be cut. A row height
    // of at least 1 guarantees that y moves.
    for (LONG i = top, y = r.yTop; i < n && y > r.yBottom; ++i, y -= itemh) {
        char buf[512] = {};
        WinSendMsg(h, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
        RECTL ir{r.xLeft + 1, y - itemh, r.xRight - 1, y};
        bool s = sel[size_t(i)];
        if (s) fill(hps, ir.xLeft, ir.yBottom, ir.xRight, ir.yTop, sys(SYSCLR_HILITEBACKGROUND));
        text(hps, buf, RECTL{ir.xLeft + 3, ir.yBottom, ir.xRight, ir.yTop}, s ? sys(SYSCLR_HILITEFOREGROUND) : fg,
             DT_LEFT | DT_VCENTER);
    }
    // The edge comes last because the rows reach the window's top line and would cover it.
    sunken(hps, r, 1);
}

void paint_titlebar(HPS hps, HWND h, const RECTL& r) {
    // The title bar's own highlight state, not the keyboard focus, decides both colours.
    bool active = LONGFROMMR(WinSendMsg(h, TBM_QUERYHILITE, 0, 0));
    LONG bg = active ? color(h, PP_ACTIVECOLOR, PP_ACTIVECOLORINDEX, SYSCLR_ACTIVETITLE)
                     : color(h, PP_INACTIVECOLOR, PP_INACTIVECOLORINDEX, SYSCLR_INACTIVETITLE);
    LONG fg = active ? color(h, PP_ACTIVETEXTFGNDCOLOR, PP_ACTIVETEXTFGNDCOLORINDEX, SYSCLR_ACTIVETITLETEXT)
                     : color(h, PP_INACTIVETEXTFGNDCOLOR, PP_INACTIVETEXTFGNDCOLORINDEX, SYSCLR_INACTIVETITLETEXT);
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, bg);
    raised(hps, r, 1);
    text(hps, text_of(h), RECTL{r.xLeft + 4, r.yBottom, r.xRight - 4, r.yTop}, fg, DT_CENTER | DT_VCENTER);
}

void paint_frame(HPS hps, HWND h, const RECTL& r, ULONG style) {
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face(h));
    // The widest border style wins if several bits are set.
    LONG b = (style & FS_SIZEBORDER) ? WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER)
           : (style & FS_DLGBORDER)  ? WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME)
           : (style & FS_BORDER)     ? 1
                                     : 0;
    if (b == 0) return;
    if (b == 1) {
        frame_rect(hps, r, sys(SYSCLR_WINDOWFRAME));
        return;
    }
    // Dark outline, then a raised band of the border's width.
    frame_rect(hps, r, sys(SYSCLR_BUTTONDARK));
    RECTL in{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    raised(hps, in, 1);
    LONG inner = b - 1;
    // The inner line sits on the border's last pixel: for a border of 4 the outline is at 0, the
    // raised line at 1, plain face at 2 and the sunken line at 3.
    RECTL core{r.xLeft + inner, r.yBottom + inner, r.xRight - inner, r.yTop - inner};
    sunken(hps, core, 1);
}

}  // namespace

void paint_frame_control(HPS hps, HWND h, const RECTL& r);  // paint_frame.cpp
bool is_frame_control(HWND h);
void paint_mle(HPS hps, HWND h, const RECTL& r);  // paint_controls.cpp
void paint_slider(HPS hps, HWND h, const RECTL& r);
void paint_scrollbar(HPS hps, HWND h, const RECTL& r);
void paint_notebook(HPS hps, HWND h, const RECTL& r);
void paint_container(HPS hps, HWND h, const RECTL& r);  // paint_container.cpp
void paint_menu(HPS hps, HWND h, const RECTL& r);  // paint_menu.cpp
void paint_arrows_beside_entry(HPS hps, HWND h, const RECTL& r, bool spin);

void paint_window(HWND hwnd) {
    RECTL upd;
    HPS hps = WinBeginPaint(hwnd, 0, &upd);
    // Without a presentation space nothing was begun, so WinEndPaint is not called either.
    if (!hps) return;
    // From here on colours in this presentation space are RGB values. Without it they would be
    // read as colour indexes.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    paint::font(hps, hwnd);
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(hwnd, &r);
    std::string cls = class_of(hwnd);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    // Frame controls are asked for first and so take precedence over the class names below. A
    // class not listed just gets its background filled.
    if (is_frame_control(hwnd)) paint_frame_control(hps, hwnd, r);
    else if (cls == "#1") paint_frame(hps, hwnd, r, style);
    else if (cls == "#3") paint_button(hps, hwnd, r, style);
    else if (cls == "#5") paint_static(hps, hwnd, r, style);
    else if (cls == "#6") paint_entry(hps, hwnd, r, style);
    else if (cls == "#7") paint_listbox(hps, hwnd, r);
    else if (cls == "#9") paint_titlebar(hps, hwnd, r);
    else if (cls == "#2") paint_arrows_beside_entry(hps, hwnd, r, false);
    else if (cls == "#32") paint_arrows_beside_entry(hps, hwnd, r, true);
    else if (cls == "#8") paint_scrollbar(hps, hwnd, r);
    else if (cls == "#10") paint_mle(hps, hwnd, r);
    else if (cls == "#38") paint_slider(hps, hwnd, r);
    else if (cls == "#40") paint_notebook(hps, hwnd, r);
    else if (cls == "#37") paint_container(hps, hwnd, r);
    else if (cls == "#4") paint_menu(hps, hwnd, r);
    else fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face(hwnd));
    // Pairs with WinBeginPaint, so a new branch above must not return early.
    WinEndPaint(hps);
}

}  // namespace pm
