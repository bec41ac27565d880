// The list box "#7": items with texts and handles, single or multiple
// selection by mouse and keys, LN_SELECT and LN_ENTER to the owner.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "ctlint.h"
#include "paint.h"

namespace pm {

namespace {

struct Item {
    std::string text;
    ULONG handle = 0;
    bool selected = false;
};

struct ListData : CtlData {
    std::vector<Item> items;
    // Index of the item the keys act on, or -1 for none. Insertions and deletions shift it so that
    // it stays on the same item.
    LONG cursor = -1;
    // Index of the item in the topmost row, which is the scroll position.
    LONG top = 0;
    LONG itemh = 16;
    bool itemh_set = false;  // LM_SETITEMHEIGHT fixed it; else it follows the font
    bool multi = false;
};

ListData* data(HWND hwnd) { return ctl_data<ListData>(hwnd); }

// Whole rows that fit, but at least one, so paging and scrolling move even in a tiny window. A
// height of 100 with 16-pixel rows gives 6.
LONG rows(HWND hwnd, ListData* d) { return std::max<LONG>(ctl_cy(hwnd) / std::max<LONG>(d->itemh, 1), 1); }

// Scrolls just far enough to bring the cursor into view. With 6 rows, top 0 and cursor 8, top
// becomes 3 and the cursor lies in the last row.
void show_cursor(HWND hwnd, ListData* d) {
    if (d->cursor < 0) return;
    LONG r = rows(hwnd, d);
    if (d->cursor < d->top) d->top = d->cursor;
    if (d->cursor >= d->top + r) d->top = d->cursor - r + 1;
}

bool valid(ListData* d, LONG i) { return i >= 0 && i < (LONG)d->items.size(); }

// Sets one item's selection; a single-selection list keeps one item at most.
// True when anything changed.
bool set_selected(ListData* d, LONG i, bool on) {
    // The index must be valid already, as nothing here checks it.
    bool change = false;
    if (!d->multi && on)
        for (LONG k = 0; k < (LONG)d->items.size(); k++)
            if (k != i && d->items[k].selected) d->items[k].selected = false, change = true;
    if (d->items[i].selected != on) d->items[i].selected = on, change = true;
    // In a multiple-selection list the cursor stays put when an item is switched off; callers that
    // want it there set it themselves.
    if (on || !d->multi) d->cursor = i;
    return change;
}

// The owner's handler runs inside the notification, so a caller that goes on afterwards fetches
// the list data again, as the double click does.
void select_notify(HWND hwnd) {
    ctl_invalidate(hwnd);
    ctl_notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
}

LONG item_at(HWND hwnd, ListData* d, MPARAM mp1) {
    LONG y = (SHORT)SHORT2FROMMP(mp1);
    // Window coordinates grow upwards while rows count downwards, so the distance is taken from
    // the top edge. In a window 100 high with 16-pixel rows, y = 80 gives (99 - 80) / 16 = 1, the
    // second visible row.
    LONG i = d->top + (ctl_cy(hwnd) - 1 - y) / std::max<LONG>(d->itemh, 1);
    return valid(d, i) ? i : -1;
}

// Moves the cursor by keys; a single-selection list selects as it goes.
void move_to(HWND hwnd, ListData* d, LONG i) {
    // The clamp below needs a last index of at least 0.
    if (d->items.empty()) return;
    // Callers may pass an index beyond either end: -1 becomes the first item and a page too far
    // becomes the last.
    i = std::clamp<LONG>(i, 0, (LONG)d->items.size() - 1);
    if (d->multi) {
        d->cursor = i;
        show_cursor(hwnd, d);
        ctl_invalidate(hwnd);
        return;
    }
    bool change = set_selected(d, i, true);
    show_cursor(hwnd, d);
    // Moving against the end of the list selects the same item again and so sends no LN_SELECT.
    if (change) select_notify(hwnd);
}

// Returns the index where the item landed. Sorting relies on the items being in that order
// already, since it only looks for the first one that belongs after the new text.
LONG insert(ListData* d, SHORT where, const char* text) {
    Item it;
    it.text = text ? text : "";
    LONG n = (LONG)d->items.size(), at;
    if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        at = 0;
        while (at < n) {
            int c = strcasecmp(d->items[at].text.c_str(), it.text.c_str());
            // The strict comparison puts an equal text behind those already there: "b" inserted
            // ascending into "a", "B", "c" lands at 2.
            if (where == LIT_SORTASCENDING ? c > 0 : c < 0) break;
            at++;
        }
    } else {
        // A negative position or one past the end appends.
        at = (where < 0 || where > n) ? n : where;
    }
    d->items.insert(d->items.begin() + at, std::move(it));
    if (d->cursor >= at) d->cursor++;
    return at;
}

}  // namespace

MRESULT listbox_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* d = ctl_attach<ListData>(hwnd);
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        if (d && cs) d->multi = cs->flStyle & (LS_MULTIPLESEL | LS_EXTENDEDSEL);
        return 0;
    }
    ListData* d = data(hwnd);
    // Without list data, as before WM_CREATE has attached it, messages get the default handling.
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMLONG(d->items.size());
    case LM_INSERTITEM: {
        // The cast to SHORT brings back the sign of the special positions, which insert tells
        // apart from real indexes.
        LONG at = insert(d, (SHORT)SHORT1FROMMP(mp1), (const char*)PVOIDFROMMP(mp2));
        ctl_invalidate(hwnd);
        return MRFROMLONG(at);
    }
    case LM_SETTOPINDEX: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (!valid(d, i)) return MRFROMLONG(FALSE);
        d->top = i;
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX: return MRFROMLONG(d->items.empty() ? LIT_NONE : d->top);
    case LM_DELETEITEM: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (valid(d, i)) {
            d->items.erase(d->items.begin() + i);
            // The cursor is dropped with its item, and no other item is selected in its place.
            if (d->cursor == i) d->cursor = -1;
            else if (d->cursor > i) d->cursor--;
            // Keeps top on an existing item: with top 5 and five items left it becomes 4, and an
            // emptied list gets 0.
            d->top = std::clamp<LONG>(d->top, 0, std::max<LONG>((LONG)d->items.size() - 1, 0));
            ctl_invalidate(hwnd);
        }
        return MRFROMLONG(d->items.size());
    }
    case LM_DELETEALL:
        d->items.clear();
        d->cursor = -1;
        d->top = 0;
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        bool on = SHORT1FROMMP(mp2);
        bool change = false;
        // LIT_NONE must be tested before the index check, which would refuse it. It clears the
        // whole selection but leaves the cursor where it is.
        if (i == LIT_NONE) {
            for (auto& it : d->items) change |= it.selected, it.selected = false;
        } else if (valid(d, i)) {
            change = set_selected(d, i, on);
            show_cursor(hwnd, d);
        } else {
            return MRFROMLONG(FALSE);
        }
        // A selection made by message notifies the owner just like one made by mouse, but only if
        // something changed.
        if (change) select_notify(hwnd);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        LONG after = (SHORT)SHORT1FROMMP(mp1);
        if (after == LIT_CURSOR) {
            // Single selection: the cursor is the selection, and none is -1.
            if (!d->multi) {
                // The selected flags decide, not the cursor, because deselecting an item in a
                // single-selection list still leaves the cursor on it.
                for (LONG i = 0; i < (LONG)d->items.size(); i++)
                    if (d->items[i].selected) return MRFROMLONG(i);
                return MRFROMLONG(LIT_NONE);
            }
            return MRFROMLONG(valid(d, d->cursor) ? d->cursor : LIT_NONE);
        }
        // Feeding each result back in walks through a multiple selection. With items 1 and 4
        // selected, a negative start gives 1, then 1 gives 4, and 4 gives LIT_NONE.
        for (LONG i = after < 0 ? 0 : after + 1; i < (LONG)d->items.size(); i++)
            if (d->items[i].selected) return MRFROMLONG(i);
        return MRFROMLONG(LIT_NONE);
    }
    case LM_SETITEMTEXT: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (!valid(d, i)) return MRFROMLONG(FALSE);
        const char* t = (const char*)PVOIDFROMMP(mp2);
        // The item keeps its place, even in a list that was filled in sorted order.
        d->items[i].text = t ? t : "";
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        return MRFROMLONG(valid(d, i) ? (LONG)d->items[i].text.size() : LIT_ERROR);
    }
    case LM_QUERYITEMTEXT: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        LONG max = SHORT2FROMMP(mp1);
        char* buf = (char*)PVOIDFROMMP(mp2);
        if (!buf || max <= 0) return 0;
        if (!valid(d, i)) {
            buf[0] = 0;
            return 0;
        }
        // The buffer size counts the terminating zero: "Hello" into 5 bytes gives "Hell" and
        // returns 4.
        LONG n = std::min<LONG>((LONG)d->items[i].text.size(), max - 1);
        std::memcpy(buf, d->items[i].text.data(), n);
        buf[n] = 0;
        return MRFROMLONG(n);
    }
    case LM_SETITEMHANDLE: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (!valid(d, i)) return MRFROMLONG(FALSE);
        d->items[i].handle = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        return MRFROMLONG(valid(d, i) ? d->items[i].handle : 0);
    }
    case LM_SEARCHSTRING: {
        USHORT opts = SHORT1FROMMP(mp1);
        LONG start = (SHORT)SHORT2FROMMP(mp1);
        const char* t = (const char*)PVOIDFROMMP(mp2);
        LONG n = (LONG)d->items.size();
        // An empty list must leave here, since the search takes a remainder by the item count.
        if (!t || !n) return MRFROMLONG(LIT_NONE);
        std::string want = t;
        for (LONG k = 0; k < n; k++) {
            // Starts behind the given item and wraps, so that item is tried last. With 4 items and
            // start 2 the order is 3, 0, 1, 2.
            LONG i = ((start < 0 ? 0 : start + 1) + k) % n;
            std::string have = d->items[i].text;
            if (!(opts & LSS_CASESENSITIVE)) {
                for (auto& c : have) c = (char)std::tolower((unsigned char)c);
                for (auto& c : want) c = (char)std::tolower((unsigned char)c);
            }
            // Substring wins over prefix when both are asked for; with neither, the whole text
            // must match.
            bool hit = (opts & LSS_SUBSTRING) ? have.find(want) != std::string::npos
                       : (opts & LSS_PREFIX) ? have.compare(0, want.size(), want) == 0
                                             : have == want;
            if (hit) return MRFROMLONG(i);
        }
        return MRFROMLONG(LIT_NONE);
    }
    case LM_SETITEMHEIGHT:
        d->itemh = std::max<LONG>(LONGFROMMP(mp1), 1);
        d->itemh_set = true;
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        // Rows are as tall as the font needs, and never below 16 pixels.
        if (LONGFROMMP(mp1) == PP_FONTNAMESIZE && !d->itemh_set) {
            // A font 18 high gives rows of 20, while one 13 high stays at 16.
            d->itemh = std::max<LONG>(16, paint::measure(hwnd, "").cy + 2);
            ctl_invalidate(hwnd);
        }
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        LONG i = item_at(hwnd, d, mp1);
        // A click below the last item takes the focus but leaves the selection alone.
        if (i < 0) return MRFROMLONG(TRUE);
        if (msg == WM_BUTTON1DBLCLK) {
            if (!d->multi && set_selected(d, i, true)) select_notify(hwnd);
            // The owner may have destroyed the list while handling LN_SELECT, so its data is
            // looked up again before LN_ENTER.
            if ((d = data(hwnd)) != nullptr) ctl_notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
            return MRFROMLONG(TRUE);
        }
        bool change = set_selected(d, i, d->multi ? !d->items[i].selected : true);
        // Needed for a multiple-selection list, where set_selected does not move the cursor when
        // it switches an item off.
        d->cursor = i;
        if (change) select_notify(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (k.up()) break;
        LONG n = (LONG)d->items.size(), page = rows(hwnd, d);
        if (k.enter()) {
            ctl_notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
            return MRFROMLONG(TRUE);
        }
        if (k.fs & KC_VIRTUALKEY) {
            switch (k.vk) {
            // With no cursor yet, Up goes to the first item; Down gets there too, as -1 + 1 is 0.
            case VK_UP: move_to(hwnd, d, d->cursor < 0 ? 0 : d->cursor - 1); return MRFROMLONG(TRUE);
            case VK_DOWN: move_to(hwnd, d, d->cursor + 1); return MRFROMLONG(TRUE);
            case VK_HOME: move_to(hwnd, d, 0); return MRFROMLONG(TRUE);
            case VK_END: move_to(hwnd, d, n - 1); return MRFROMLONG(TRUE);
            case VK_PAGEUP: move_to(hwnd, d, d->cursor - page); return MRFROMLONG(TRUE);
            case VK_PAGEDOWN: move_to(hwnd, d, d->cursor + page); return MRFROMLONG(TRUE);
            case VK_SPACE:
                if (d->multi && valid(d, d->cursor)) {
                    set_selected(d, d->cursor, !d->items[d->cursor].selected);
                    select_notify(hwnd);
                } else if (valid(d, d->cursor) && set_selected(d, d->cursor, true)) {
                    select_notify(hwnd);
                }
                return MRFROMLONG(TRUE);
            default: break;
            }
        }
        if (k.printable() && n) {
            // A letter goes to the next item that begins with it.
            char c = (char)std::tolower((unsigned char)k.ch);
            for (LONG s = 1; s <= n; s++) {
                // Starts behind the cursor and ends on it, so repeating a letter cycles through
                // its items. With 5 items and the cursor on 3 the order is 4, 0, 1, 2, 3.
                LONG i = (d->cursor + s + n) % n;
                if (!d->items[i].text.empty() && std::tolower((unsigned char)d->items[i].text[0]) == c) {
                    move_to(hwnd, d, i);
                    break;
                }
            }
            return MRFROMLONG(TRUE);
        }
        break;
    }
    case WM_SETFOCUS:
        ctl_invalidate(hwnd);
        ctl_notify(hwnd, LONGFROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A window without list data reports the default row height.
LONG listbox_item_height(HWND hwnd) {
    ListData* d = data(hwnd);
    return d ? d->itemh : 16;
}

}  // namespace pm
