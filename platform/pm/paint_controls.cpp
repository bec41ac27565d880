// The look of the multi-line entry field, slider, scroll bar and notebook,
// from what each control shows of its state.
#include <algorithm>

#include "ctlint.h"
#include "paint.h"

namespace pm {

using namespace paint;

// Text is laid out afresh from its first character at each paint: at is the offset where the
// current row starts, line its row number and y its top edge. Rows run downward, so y falls by the
// text height th.
void paint_mle(HPS hps, HWND h, const RECTL& r) {
    LONG bg = color(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, bg);
    sunken(hps, r, 1);
    MleView v;
    // The background and edge are already drawn here, so a failed query leaves an empty field.
    if (!mle_view(h, v)) return;
    LONG fg = WinIsWindowEnabled(h) ? color(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                                    : sys(SYSCLR_SHADOWTEXT);
    LONG th = text_height(hps), y = r.yTop - 2, line = 0;
    RECTL in{r.xLeft + 3, r.yBottom + 2, r.xRight - 3, r.yTop - 2};
    size_t at = 0;
    bool focus = WinQueryFocus(HWND_DESKTOP) == h;
    // Allowing at to equal the text size gives an empty text, or one that ends in a newline, a
    // last empty row where the caret can stand. The second test admits a bottom row that is cut by
    // up to half its height: with th 16, it may reach 8 pixels below in.yBottom.
    while (at <= v.text.size() && y - th >= in.yBottom - th / 2) {
        size_t nl = v.text.find('\n', at);
        size_t end = nl == std::string::npos ? v.text.size() : nl;
        std::string l = v.text.substr(at, end - at);
        // Word wrap breaks a long line where the words stop fitting.
        size_t take = l.size();
        if (v.wrap && !l.empty()) {
            RECTL qr{in.xLeft, y - th, in.xRight, y};
            // The return value is the number of characters that fitted, which sets where the next
            // row starts. If nothing fitted, the whole line counts as taken, so at still moves on.
            LONG fit = WinDrawText(hps, (LONG)l.size(), l.data(), &qr, fg, 0, DT_LEFT | DT_TOP | DT_WORDBREAK);
            take = fit > 0 ? size_t(fit) : l.size();
            // Lines scrolled away are drawn to learn their length, then painted over.
            if (line < v.firstline) fill(hps, in.xLeft, y - th, in.xRight, y, bg);
        }
        // While rows are scrolled off, y stays put, so the first visible row lands at the top of
        // the field.
        if (line >= v.firstline) {
            if (!v.wrap) text(hps, l, RECTL{in.xLeft, y - th, in.xRight, y}, fg, DT_LEFT | DT_TOP);
            // Both ends count, so the caret also shows after the last character of a row.
            if (focus && (LONG)at <= v.cursor && v.cursor <= (LONG)(at + take)) {
                LONG cx = in.xLeft + text_width(hps, l.substr(0, size_t(v.cursor) - at));
                fill(hps, cx, y - th, cx + 1, y, sys(SYSCLR_WINDOWTEXT));
            }
            y -= th;
        }
        // Wrapped rows count one by one, so with wrapping on firstline is measured in displayed
        // rows, not in newline-separated lines.
        ++line;
        at += take;
        if (take < l.size()) {
            while (at < end && v.text[at] == ' ') ++at;
            // The rest of a wrapped line follows without passing the newline step below.
            continue;
        }
        // Must come before the next step: npos + 1 wraps to 0 and would start the text over.
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
}

void paint_slider(HPS hps, HWND h, const RECTL& r) {
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop,
         color(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    SliderView v;
    if (!slider_view(h, v)) return;
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    if (!v.vertical) {
        // The shaft with its ribbon filled up to the arm, then the arm.
        RECTL shaft{r.xLeft + v.inset, cy - 3, r.xRight - v.inset, cy + 3};
        sunken(hps, shaft, 1);
        fill(hps, shaft.xLeft + 1, shaft.yBottom + 1, shaft.xLeft + v.arm, shaft.yTop - 1, sys(SYSCLR_HILITEBACKGROUND));
        // Testing incs > 1 first keeps the division from having a zero divisor. The marks span the
        // range from end to end: range 100 with 5 increments puts them at 0, 25, 50, 75 and 100.
        for (LONG i = 0; v.incs > 1 && i < v.incs; ++i) {
            LONG x = shaft.xLeft + i * v.range / (v.incs - 1);
            fill(hps, x, r.yBottom + 1, x + 1, r.yBottom + 4, sys(SYSCLR_WINDOWTEXT));
        }
        // v.arm is the offset of the arm's centre from the start of the shaft. The arm is drawn
        // after the ribbon and covers its end.
        LONG ax = r.xLeft + v.inset + v.arm;
        RECTL arm{ax - v.inset / 2 - 1, cy - 8, ax + v.inset / 2 + 1, cy + 8};
        fill(hps, arm.xLeft, arm.yBottom, arm.xRight, arm.yTop, sys(SYSCLR_BUTTONMIDDLE));
        raised(hps, arm, 2);
    } else {
        RECTL shaft{cx - 3, r.yBottom + v.inset, cx + 3, r.yTop - v.inset};
        sunken(hps, shaft, 1);
        // Upright, the value grows from the bottom, so the ribbon fills upward to the arm.
        LONG ay = r.yBottom + v.inset + v.arm;
        fill(hps, shaft.xLeft + 1, shaft.yBottom + 1, shaft.xRight - 1, ay, sys(SYSCLR_HILITEBACKGROUND));
        RECTL arm{cx - 8, ay - v.inset / 2 - 1, cx + 8, ay + v.inset / 2 + 1};
        fill(hps, arm.xLeft, arm.yBottom, arm.xRight, arm.yTop, sys(SYSCLR_BUTTONMIDDLE));
        raised(hps, arm, 2);
    }
    if (WinQueryFocus(HWND_DESKTOP) == h) dotted(hps, r, sys(SYSCLR_WINDOWTEXT));
}

void paint_scrollbar(HPS hps, HWND h, const RECTL& r) {
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, sys(SYSCLR_SCROLLBAR));
    ScrollView v;
    if (!scrollbar_view(h, v)) return;
    LONG len = v.vertical ? r.yTop - r.yBottom : r.xRight - r.xLeft, a = v.arrow;
    LONG shaft = std::max<LONG>(len - 2 * a, 1);
    LONG span = std::max<LONG>(v.last - v.first, 0);
    // The thumb takes the visible share of the shaft, but at least 8 pixels: a shaft of 168 with
    // 10 of 40 visible gives 42. Without a total it is 16, or the whole shaft if that is shorter.
    LONG thumb = v.total > 0 ? std::clamp<LONG>(shaft * v.visible / v.total, 8, shaft) : std::min<LONG>(shaft, 16);
    // The position is scaled to the room the thumb leaves free, so at v.last it ends flush with
    // the shaft. With shaft 168, thumb 42 and positions 0 to 30, position 15 gives 15 * 126 / 30 =
    // 63.
    LONG off = span > 0 ? (v.pos - v.first) * (shaft - thumb) / span : 0;
    auto arrow_box = [&](RECTL b, int dir) {
        raised(hps, b, 1);
        LONG mx = (b.xLeft + b.xRight) / 2, my = (b.yBottom + b.yTop) / 2;
        // Four strips 1, 3, 5 and 7 pixels long build the triangle, starting at its tip.
        for (LONG i = 0; i < 4; ++i) {
            LONG ink = sys(SYSCLR_WINDOWTEXT);
            switch (dir) {
            case 0: fill(hps, mx - i, my + 2 - i, mx + i + 1, my + 3 - i, ink); break;   // up
            case 1: fill(hps, mx - i, my - 2 + i, mx + i + 1, my - 1 + i, ink); break;   // down
            case 2: fill(hps, mx - 2 + i, my - i, mx - 1 + i, my + i + 1, ink); break;   // left
            default: fill(hps, mx + 2 - i, my - i, mx + 3 - i, my + i + 1, ink); break;  // right
            }
        }
    };
    if (v.vertical) {
        arrow_box(RECTL{r.xLeft, r.yTop - a, r.xRight, r.yTop}, 0);
        arrow_box(RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + a}, 1);
        // y grows upward, so the offset is subtracted to put the first position at the top.
        LONG top = r.yTop - a - off;
        RECTL t{r.xLeft, top - thumb, r.xRight, top};
        fill(hps, t.xLeft, t.yBottom, t.xRight, t.yTop, sys(SYSCLR_BUTTONMIDDLE));
        raised(hps, t, 2);
    } else {
        arrow_box(RECTL{r.xLeft, r.yBottom, r.xLeft + a, r.yTop}, 2);
        arrow_box(RECTL{r.xRight - a, r.yBottom, r.xRight, r.yTop}, 3);
        LONG left = r.xLeft + a + off;
        RECTL t{left, r.yBottom, left + thumb, r.yTop};
        fill(hps, t.xLeft, t.yBottom, t.xRight, t.yTop, sys(SYSCLR_BUTTONMIDDLE));
        raised(hps, t, 2);
    }
}

void paint_notebook(HPS hps, HWND h, const RECTL& r) {
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, sys(SYSCLR_DIALOGBACKGROUND));
    NotebookView v;
    if (!notebook_view(h, v)) return;
    // Tabs in a row along the top, the chosen one joined to the page.
    LONG tabh = std::max<LONG>(v.tabh, 1), tabw = std::max<LONG>(v.tabw, 1);
    RECTL page{r.xLeft, r.yBottom, r.xRight, r.yTop - tabh};
    fill(hps, page.xLeft, page.yBottom, page.xRight, page.yTop, sys(SYSCLR_PAGEBACKGROUND));
    raised(hps, page, 1);
    for (size_t i = 0; i < v.tabs.size(); ++i) {
        LONG x = r.xLeft + LONG(i) * tabw;
        if (x >= r.xRight) break;
        bool top = (int)i == v.top;
        // The chosen tab reaches one pixel down over the page's edge and stands 3 pixels taller
        // than the others. With the window top at 200 and tabh 24, it spans 175 to 200, the others
        // 176 to 197.
        RECTL t{x, page.yTop - (top ? 1 : 0), std::min(x + tabw, r.xRight), r.yTop - (top ? 0 : 3)};
        fill(hps, t.xLeft, t.yBottom, t.xRight, t.yTop, top ? sys(SYSCLR_PAGEBACKGROUND) : sys(SYSCLR_BUTTONMIDDLE));
        raised(hps, t, 1);
        text(hps, v.tabs[i], RECTL{t.xLeft + 4, t.yBottom, t.xRight - 4, t.yTop}, sys(SYSCLR_WINDOWTEXT),
             DT_CENTER | DT_VCENTER | DT_MNEMONIC);
    }
}

// Combo boxes and spin buttons are an entry field with buttons to its
// right: a drop-down arrow, or up and down arrows.
void paint_arrows_beside_entry(HPS hps, HWND h, const RECTL& r, bool spin) {
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, sys(SYSCLR_DIALOGBACKGROUND));
    HENUM e = WinBeginEnumWindows(h);
    HWND entry = 0;
    while (HWND c = WinGetNextWindow(e)) {
        char cls[16] = {};
        WinQueryClassName(c, sizeof cls, cls);
        // "#6" is the class name of PM's entry field.
        if (std::string(cls) == "#6") entry = c;
    }
    WinEndEnumWindows(e);
    SWP swp{};
    // The buttons fill the strip between the entry field and the right edge; without such a strip
    // there is nothing to draw.
    if (!entry || !WinQueryWindowPos(entry, &swp) || swp.x + swp.cx >= r.xRight) return;
    LONG x0 = swp.x + swp.cx, ink = WinIsWindowEnabled(h) ? sys(SYSCLR_WINDOWTEXT) : sys(SYSCLR_SHADOWTEXT);
    auto arrow = [&](RECTL b, bool up) {
        fill(hps, b.xLeft, b.yBottom, b.xRight, b.yTop, sys(SYSCLR_BUTTONMIDDLE));
        raised(hps, b, 1);
        LONG mx = (b.xLeft + b.xRight) / 2, my = (b.yBottom + b.yTop) / 2;
        for (LONG i = 0; i < 4; ++i) {
            LONG y = up ? my + 2 - i : my - 2 + i;
            fill(hps, mx - i, y, mx + i + 1, y + 1, ink);
        }
    };
    if (spin) {
        // The two buttons share the entry field's height: y 4 and height 20 split at 14.
        LONG mid = (swp.y + swp.y + swp.cy) / 2;
        arrow(RECTL{x0, mid, r.xRight, swp.y + swp.cy}, true);
        arrow(RECTL{x0, swp.y, r.xRight, mid}, false);
    } else {
        // The button is as high as the entry field, not the whole window.
        arrow(RECTL{x0, swp.y, r.xRight, swp.y + swp.cy}, false);
    }
}

}  // namespace pm
