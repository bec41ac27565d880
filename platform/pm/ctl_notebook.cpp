// The notebook "#40": pages with tabs, status texts and page windows; one
// page is on top and its window fills the page rectangle. Turning pages
// tells the owner BKN_PAGESELECTEDPENDING first and BKN_PAGESELECTED after.
#include <algorithm>

#include "ctlint.h"

namespace pm {

namespace {

// Keeps an ordered list of pages and shows the window of the one on top. Pages are known by id,
// and the top page is stored as an id too, so inserting or deleting other pages does not change
// which one is on top. Clicks on tabs, Ctrl with the page keys and BKM_TURNTOPAGE all end in
// turn_to, which notifies the owner and swaps the windows. place_top then fits the new window into
// the area that page_rect leaves beside tabs, margins and status line.
constexpr LONG kTabHeight = 28;
constexpr LONG kTabWidth = 102;
constexpr LONG kMargin = 4;
constexpr LONG kStatusHeight = 20;

struct Page {
    ULONG id = 0;
    USHORT style = 0;
    std::string tab, status;
    // Belongs to the program. The notebook hides and places it, but does not destroy it when the
    // page goes.
    HWND window = 0;
    ULONG data = 0;
};

struct BookData : CtlData {
    std::vector<Page> pages;
    // Ids start at 1, so that 0 can stand for "no page" in top and in replies.
    ULONG next_id = 1;
    ULONG top = 0;
    LONG tabw = kTabWidth, tabh = kTabHeight;
};

BookData* data(HWND hwnd) { return ctl_data<BookData>(hwnd); }

// The pointer goes into the vector, so it is valid only until pages are inserted or deleted.
Page* page(BookData* d, ULONG id) {
    for (auto& p : d->pages)
        if (p.id == id) return &p;
    return nullptr;
}

LONG index_of(BookData* d, ULONG id) {
    for (size_t i = 0; i < d->pages.size(); i++)
        if (d->pages[i].id == id) return (LONG)i;
    return -1;
}

bool tabs_bottom(HWND hwnd) { return ctl_style(hwnd) & BKS_MAJORTABBOTTOM; }

// Shrinks a notebook rectangle to its page area, with y growing upwards. The status line takes
// room only if the top page has it switched on. With default tabs at the top and no status line,
// 300 by 200 gives left 4, bottom 4, right 296 and top 200 - 28 - 4 = 168.
RECTL page_rect(HWND hwnd, BookData* d, RECTL r) {
    bool status = false;
    if (Page* p = page(d, d->top)) status = p->style & BKA_STATUSTEXTON;
    LONG s = status ? kStatusHeight : 0;
    if (tabs_bottom(hwnd)) return RECTL{r.xLeft + kMargin, r.yBottom + d->tabh + kMargin + s, r.xRight - kMargin, r.yTop - kMargin};
    return RECTL{r.xLeft + kMargin, r.yBottom + kMargin + s, r.xRight - kMargin, r.yTop - d->tabh - kMargin};
}

void place_top(HWND hwnd, BookData* d) {
    Page* p = page(d, d->top);
    if (!p || !p->window) return;
    // A notebook smaller than its tabs and margins gives a negative width or height here, which
    // the call below raises to 0.
    RECTL r = page_rect(hwnd, d, RECTL{0, 0, ctl_cx(hwnd), ctl_cy(hwnd)});
    WinSetWindowPos(p->window, HWND_TOP, r.xLeft, r.yBottom, std::max<LONG>(r.xRight - r.xLeft, 0),
                    std::max<LONG>(r.yTop - r.yBottom, 0), SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
}

void turn_to(HWND hwnd, BookData* d, ULONG id) {
    if (!page(d, id)) return;
    PAGESELECTNOTIFY n{hwnd, d->top, id};
    ctl_notify(hwnd, BKN_PAGESELECTEDPENDING, MPFROMP(&n));
    // The owner may have deleted pages or the notebook itself during the notification, so both are
    // looked up again before use.
    if ((d = data(hwnd)) == nullptr || !page(d, id)) return;
    // Read after the notification, because the owner's handler may itself have turned to another
    // page.
    ULONG old = d->top;
    if (old == id) return;
    if (Page* o = page(d, old); o && o->window) WinShowWindow(o->window, FALSE);
    d->top = id;
    place_top(hwnd, d);
    ctl_invalidate(hwnd);
    PAGESELECTNOTIFY done{hwnd, old, id};
    ctl_notify(hwnd, BKN_PAGESELECTED, MPFROMP(&done));
}

}  // namespace

MRESULT notebook_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        ctl_attach<BookData>(hwnd);
        return 0;
    }
    BookData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case BKM_INSERTPAGE: {
        ULONG ref = LONGFROMMP(mp1);
        USHORT style = SHORT1FROMMP(mp2), order = SHORT2FROMMP(mp2);
        Page p;
        p.id = d->next_id++;
        p.style = style;
        // An unknown reference page gives -1; the new page then goes to the end for BKA_NEXT and
        // to the front for BKA_PREV. With pages 1, 2, 3 and reference 2, BKA_NEXT inserts at index
        // 2 and BKA_PREV at index 1. With none of the three flags it is appended.
        LONG at = (LONG)d->pages.size(), r = index_of(d, ref);
        if (order & BKA_FIRST) at = 0;
        else if (order & BKA_NEXT) at = r < 0 ? at : r + 1;
        else if (order & BKA_PREV) at = r < 0 ? 0 : r;
        d->pages.insert(d->pages.begin() + at, p);
        // The first page inserted comes to the top without a page-turn notification.
        if (!d->top) d->top = p.id;
        ctl_invalidate(hwnd);
        return MRFROMLONG(p.id);
    }
    case BKM_DELETEPAGE: {
        ULONG id = LONGFROMMP(mp1);
        USHORT how = SHORT1FROMMP(mp2);
        // Removed pages are kept here so that their windows can be hidden and their ids reported
        // after they have left the list.
        std::vector<Page> gone;
        if (how & BKA_ALL) {
            gone.swap(d->pages);
        } else {
            LONG i = index_of(d, id);
            if (i < 0) return MRFROMLONG(FALSE);
            gone.push_back(d->pages[i]);
            d->pages.erase(d->pages.begin() + i);
        }
        bool top_gone = std::any_of(gone.begin(), gone.end(), [&](const Page& p) { return p.id == d->top; });
        for (auto& p : gone)
            if (p.window) WinShowWindow(p.window, FALSE);
        if (top_gone) {
            // The first remaining page takes over, or 0 if none is left.
            d->top = d->pages.empty() ? 0 : d->pages.front().id;
            place_top(hwnd, d);
        }
        ctl_invalidate(hwnd);
        // The owner is told last, when the list and the top page are consistent again. The loop
        // runs over the local list, so a handler may change the notebook's pages meanwhile.
        for (auto& p : gone) ctl_notify(hwnd, BKN_PAGEDELETED, MPFROMLONG(p.id));
        return MRFROMLONG(TRUE);
    }
    case BKM_TURNTOPAGE: {
        ULONG id = LONGFROMMP(mp1);
        if (!page(d, id)) return MRFROMLONG(FALSE);
        turn_to(hwnd, d, id);
        // TRUE says that the page exists; turn_to does not report whether the top page changed.
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGECOUNT: return MRFROMLONG(d->pages.size());
    case BKM_QUERYPAGEID: {
        ULONG ref = LONGFROMMP(mp1);
        USHORT what = SHORT1FROMMP(mp2);
        if (d->pages.empty()) return 0;
        // Top, first and last ignore the reference page; next and previous need a known one and
        // give 0 at either end of the list.
        if (what & BKA_TOP) return MRFROMLONG(d->top);
        if (what & BKA_FIRST) return MRFROMLONG(d->pages.front().id);
        if (what & BKA_LAST) return MRFROMLONG(d->pages.back().id);
        LONG i = index_of(d, ref);
        if (i < 0) return 0;
        if (what & BKA_NEXT) return MRFROMLONG(i + 1 < (LONG)d->pages.size() ? d->pages[i + 1].id : 0);
        if (what & BKA_PREV) return MRFROMLONG(i > 0 ? d->pages[i - 1].id : 0);
        return 0;
    }
    case BKM_SETPAGEWINDOWHWND: {
        Page* p = page(d, LONGFROMMP(mp1));
        if (!p) return MRFROMLONG(FALSE);
        HWND w = HWNDFROMMP(mp2);
        if (p->window && p->window != w) WinShowWindow(p->window, FALSE);
        p->window = w;
        if (w) {
            // The window must be a child of the notebook before place_top runs, since its position
            // is computed in notebook coordinates. A window for a page below the top is attached
            // but hidden.
            WinSetParent(w, hwnd, FALSE);
            WinShowWindow(w, p->id == d->top);
            if (p->id == d->top) place_top(hwnd, d);
        }
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGEWINDOWHWND: {
        Page* p = page(d, LONGFROMMP(mp1));
        return MRFROMLONG(p ? p->window : 0);
    }
    case BKM_SETTABTEXT:
    case BKM_SETSTATUSLINETEXT: {
        Page* p = page(d, LONGFROMMP(mp1));
        if (!p) return MRFROMLONG(FALSE);
        // A null pointer clears the text. Setting a status text does not make room for it; that
        // depends on the page's style.
        const char* t = (const char*)PVOIDFROMMP(mp2);
        (msg == BKM_SETTABTEXT ? p->tab : p->status) = t ? t : "";
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case BKM_SETPAGEDATA:
    case BKM_QUERYPAGEDATA: {
        Page* p = page(d, LONGFROMMP(mp1));
        if (!p) return 0;
        if (msg == BKM_QUERYPAGEDATA) return MRFROMLONG(p->data);
        p->data = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case BKM_SETDIMENSIONS:
        if (SHORT1FROMMP(mp2) == BKA_MAJORTAB) {
            d->tabw = SHORT1FROMMP(mp1);
            d->tabh = SHORT2FROMMP(mp1);
            // The tab height is part of the page rectangle, so the top window must be fitted
            // again. Other kinds of dimension are accepted and ignored.
            place_top(hwnd, d);
        }
        return MRFROMLONG(TRUE);
    case BKM_CALCPAGERECT: {
        auto* r = (PRECTL)PVOIDFROMMP(mp1);
        if (!r) return MRFROMLONG(FALSE);
        if (SHORT1FROMMP(mp2)) {
            *r = page_rect(hwnd, d, *r);
        } else {
            // The inverse: an empty rectangle yields the bare insets, which are then taken off.
            // With default tabs at the top and no status line they are 4, 4, -4, -32, so a page of
            // 4, 4, 296, 168 gives a notebook of 0, 0, 300, 200.
            RECTL in = page_rect(hwnd, d, RECTL{0, 0, 0, 0});
            *r = RECTL{r->xLeft - in.xLeft, r->yBottom - in.yBottom, r->xRight - in.xRight, r->yTop - in.yTop};
        }
        return MRFROMLONG(TRUE);
    }
    case WM_SIZE: place_top(hwnd, d); return 0;
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1), cy = ctl_cy(hwnd);
        // y counts from the bottom, so tabs at the top occupy the highest tabh rows.
        bool on_tabs = tabs_bottom(hwnd) ? y < d->tabh : y >= cy - d->tabh;
        if (!on_tabs) return MRFROMLONG(TRUE);
        // Major tabs stand side by side from the left.
        LONG i = x / std::max<LONG>(d->tabw, 1);
        std::vector<ULONG> major;
        for (auto& p : d->pages)
            if (p.style & BKA_MAJOR) major.push_back(p.id);
        if (i >= 0 && i < (LONG)major.size()) turn_to(hwnd, d, major[i]);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (k.up() || !k.ctrl() || !(k.virt(VK_PAGEDOWN) || k.virt(VK_PAGEUP))) break;
        // At the first or last page the index falls outside the list, so the key is used up
        // without a turn.
        LONG i = index_of(d, d->top) + (k.virt(VK_PAGEDOWN) ? 1 : -1);
        if (i >= 0 && i < (LONG)d->pages.size()) turn_to(hwnd, d, d->pages[i].id);
        return MRFROMLONG(TRUE);
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// What the painter shows.
bool notebook_view(HWND hwnd, NotebookView& v) {
    auto* d = data(hwnd);
    if (!d) return false;
    v = NotebookView{};
    for (auto& p : d->pages) {
        v.tabs.push_back(p.tab);
        // The view wants the place of the top page among the tabs, not its id.
        if (p.id == d->top) v.top = (int)v.tabs.size() - 1;
    }
    v.tabw = d->tabw;
    v.tabh = d->tabh;
    return true;
}

}  // namespace pm
