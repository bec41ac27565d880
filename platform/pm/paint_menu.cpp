// The Warp 4 look of menus: pop-ups with a raised edge, etched separators,
// check marks, grayed disabled items, the dark blue selection and submenu
// arrows; action bars as a row of items on the pale gray face.
#include <algorithm>

#include "ctlint.h"
#include "paint.h"

namespace pm {

using namespace paint;

namespace {

// Draws a menu window from the snapshot that menu_view supplies: first the face, then a raised
// edge for pop-ups, then the items in order. Action bars and pop-ups share the loop, but a bar
// centres its labels and skips separators, check marks, shortcuts and arrows. The two small
// helpers build their marks from one-unit-wide columns around the item's middle.
void check_mark(HPS hps, LONG x, LONG cy, LONG ink) {
    for (int i = 0; i < 3; ++i) fill(hps, x + i, cy - i, x + i + 1, cy + 2 - i, ink);
    for (int i = 0; i < 5; ++i) fill(hps, x + 3 + i, cy - 2 + i, x + 4 + i, cy + i, ink);
}

// A small solid triangle pointing right.
void arrow(HPS hps, LONG x, LONG cy, LONG ink) {
    // Column i is 7 - 2i high, so the columns measure 7, 5, 3 and 1, centred on the same row.
    for (LONG i = 0; i < 4; ++i) fill(hps, x + i, cy - 3 + i, x + i + 1, cy + 4 - i, ink);
}

}  // namespace

void paint_menu(HPS hps, HWND h, const RECTL& r) {
    MenuView v;
    LONG face = color(h, PP_MENUBACKGROUNDCOLOR, PP_MENUBACKGROUNDCOLORINDEX, SYSCLR_MENU);
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, face);
    // The face is already filled, so a window without menu data still shows a plain background.
    if (!menu_view(h, v)) return;
    if (!v.bar) {
        frame_rect(hps, r, sys(SYSCLR_BUTTONDARK));
        raised(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, 1);
    }
    LONG ink = color(h, PP_MENUFOREGROUNDCOLOR, PP_MENUFOREGROUNDCOLORINDEX, SYSCLR_MENUTEXT);
    LONG hiback = color(h, PP_MENUHILITEBGNDCOLOR, PP_MENUHILITEBGNDCOLORINDEX, SYSCLR_MENUHILITEBGND);
    LONG hifore = color(h, PP_MENUHILITEFGNDCOLOR, PP_MENUHILITEFGNDCOLORINDEX, SYSCLR_MENUHILITE);
    for (size_t i = 0; i < v.items.size(); ++i) {
        const auto& it = v.items[i];
        RECTL ir = it.rc;
        // Keeps items of a pop-up off the two-unit edge drawn above.
        if (!v.bar) ir.xRight = std::min(ir.xRight, r.xRight - 2);
        if (it.style & MIS_SEPARATOR) {
            if (v.bar) continue;
            LONG y = (ir.yBottom + ir.yTop) / 2;
            fill(hps, ir.xLeft + 2, y, ir.xRight - 2, y + 1, sys(SYSCLR_BUTTONDARK));
            fill(hps, ir.xLeft + 2, y - 1, ir.xRight - 2, y, sys(SYSCLR_BUTTONLIGHT));
            continue;
        }
        bool disabled = it.attr & MIA_DISABLED;
        // A static item never shows the selection, even when it is the highlighted index. A
        // selected item that is disabled takes the highlight colour, not the gray one.
        bool selected = (LONG)i == v.hilite && !(it.style & MIS_STATIC);
        LONG fg = selected ? hifore : disabled ? sys(SYSCLR_MENUDISABLEDTEXT) : ink;
        if (selected) fill(hps, ir.xLeft + 1, ir.yBottom, ir.xRight - 1, ir.yTop, hiback);
        LONG cy = (ir.yBottom + ir.yTop) / 2;
        // Without a tab, find returns npos and the whole text is the label.
        std::string label = it.text.substr(0, it.text.find('\t'));
        if (v.bar) {
            text(hps, label, ir, fg, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
            continue;
        }
        if (it.attr & MIA_CHECKED) check_mark(hps, ir.xLeft + 6, cy, fg);
        text(hps, label, RECTL{ir.xLeft + 20, ir.yBottom, ir.xRight - 18, ir.yTop}, fg, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
        if (size_t tab = it.text.find('\t'); tab != std::string::npos)
            text(hps, it.text.substr(tab + 1), RECTL{ir.xLeft + 20, ir.yBottom, ir.xRight - 18, ir.yTop}, fg,
                 DT_RIGHT | DT_VCENTER);
        if (it.sub) arrow(hps, ir.xRight - 12, cy, fg);
    }
}

}  // namespace pm
