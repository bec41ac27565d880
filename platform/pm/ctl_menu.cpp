// The menu "#4": items with texts, separators, attributes (checked,
// disabled) and submenus; pop-up menus shown by WinPopupMenu, chosen by mouse
// or keys, WM_COMMAND and WM_MENUEND to the owner. The frame's system menu
// and min/max control are menus too.
#include <algorithm>
#include <cstring>

#include "ctlint.h"

namespace pm {

namespace {

constexpr LONG kItemHeight = 20;
constexpr LONG kSeparatorHeight = 6;
constexpr LONG kCharWidth = 7;

struct MItem {
    MENUITEM mi{};
    std::string text;
};

struct MenuData : CtlData {
    std::vector<MItem> items;
    bool popped = false;
    LONG hilite = -1;
    HWND oldfocus = 0;
};

MenuData* data(HWND hwnd) { return ctl_data<MenuData>(hwnd); }

LONG height_of(const MItem& it) { return (it.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : kItemHeight; }

bool choosable(const MItem& it) {
    return !(it.mi.afStyle & (MIS_SEPARATOR | MIS_STATIC)) && !(it.mi.afAttribute & MIA_DISABLED);
}

// Index of the item with that id here, or in a submenu when asked.
LONG index_of(MenuData* d, USHORT id) {
    for (size_t i = 0; i < d->items.size(); i++)
        if (d->items[i].mi.id == id) return (LONG)i;
    return -1;
}

// The menu and item index holding the id, searching submenus when asked.
bool find_item(HWND hwnd, USHORT id, bool sub, HWND* where, LONG* index) {
    MenuData* d = data(hwnd);
    if (!d) return false;
    LONG i = index_of(d, id);
    if (i >= 0) {
        *where = hwnd;
        *index = i;
        return true;
    }
    if (!sub) return false;
    std::vector<HWND> subs;
    for (auto& it : d->items)
        if (it.mi.hwndSubMenu) subs.push_back(it.mi.hwndSubMenu);
    for (HWND s : subs)
        if (find_item(s, id, true, where, index)) return true;
    return false;
}

LONG item_at(MenuData* d, LONG cy, LONG y) {
    LONG top = cy;
    for (size_t i = 0; i < d->items.size(); i++) {
        LONG h = height_of(d->items[i]);
        if (y < top && y >= top - h) return (LONG)i;
        top -= h;
    }
    return -1;
}

void dismiss(HWND hwnd, MenuData* d) {
    if (!d->popped) return;
    d->popped = false;
    d->hilite = -1;
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
    HWND back = d->oldfocus;
    if (WinQueryFocus(HWND_DESKTOP) == hwnd && back && WinIsWindow(0, back)) WinSetFocus(HWND_DESKTOP, back);
    WinShowWindow(hwnd, FALSE);
    if (owner > HWND_OBJECT) WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMHWND(hwnd));
}

void choose(HWND hwnd, MenuData* d, LONG i) {
    if (i < 0 || i >= (LONG)d->items.size() || !choosable(d->items[i])) return;
    USHORT id = d->items[i].mi.id;
    USHORT style = d->items[i].mi.afStyle;
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // The command comes after the menu has gone.
    if (owner > HWND_OBJECT) {
        if (style & MIS_SYSCOMMAND)
            WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        else if (style & MIS_HELP)
            WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        else
            WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    }
    dismiss(hwnd, d);
}

void size_to_items(HWND hwnd, MenuData* d, LONG* cx, LONG* cy) {
    LONG w = 40, h = 0;
    for (auto& it : d->items) {
        h += height_of(it);
        w = std::max<LONG>(w, (LONG)it.text.size() * kCharWidth + 40);
    }
    *cx = w;
    *cy = std::max<LONG>(h, 2);
    (void)hwnd;
}

void move_hilite(HWND hwnd, MenuData* d, int step) {
    LONG n = (LONG)d->items.size();
    if (!n) return;
    LONG i = d->hilite;
    for (LONG k = 0; k < n; k++) {
        i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + n) % n;
        if (choosable(d->items[i])) break;
    }
    d->hilite = i;
    ctl_invalidate(hwnd);
}

}  // namespace

MRESULT menu_ctl_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        ctl_attach<MenuData>(hwnd);
        return 0;
    }
    MenuData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case MM_INSERTITEM: {
        auto* mi = (PMENUITEM)PVOIDFROMMP(mp1);
        if (!mi) return MRFROMLONG((ULONG)(LONG)MIT_ERROR);
        MItem it;
        it.mi = *mi;
        if (const char* t = (const char*)PVOIDFROMMP(mp2); t && (mi->afStyle & MIS_TEXT)) it.text = t;
        LONG n = (LONG)d->items.size();
        LONG at = (mi->iPosition < 0 || mi->iPosition > n) ? n : mi->iPosition;
        d->items.insert(d->items.begin() + at, std::move(it));
        return MRFROMLONG(at);
    }
    case MM_DELETEITEM:
    case MM_REMOVEITEM: {
        HWND where;
        LONG i;
        if (find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) {
            MenuData* wd = data(where);
            HWND sub = wd->items[i].mi.hwndSubMenu;
            wd->items.erase(wd->items.begin() + i);
            if (msg == MM_DELETEITEM && sub) WinDestroyWindow(sub);
        }
        return MRFROMLONG(d->items.size());
    }
    case MM_QUERYITEMCOUNT: return MRFROMLONG(d->items.size());
    case MM_QUERYITEM: {
        HWND where;
        LONG i;
        auto* out = (PMENUITEM)PVOIDFROMMP(mp2);
        if (!out || !find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) return MRFROMLONG(FALSE);
        *out = data(where)->items[i].mi;
        out->iPosition = (SHORT)i;
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
        auto* in = (PMENUITEM)PVOIDFROMMP(mp2);
        HWND where;
        LONG i;
        if (!in || !find_item(hwnd, in->id, SHORT2FROMMP(mp1), &where, &i)) return MRFROMLONG(FALSE);
        data(where)->items[i].mi = *in;
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR:
    case MM_SETITEMATTR: {
        HWND where;
        LONG i;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) return 0;
        MENUITEM& mi = data(where)->items[i].mi;
        if (msg == MM_QUERYITEMATTR) return MRFROMSHORT(mi.afAttribute & SHORT1FROMMP(mp2));
        USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        mi.afAttribute = (USHORT)((mi.afAttribute & ~mask) | (value & mask));
        ctl_invalidate(where);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT: {
        HWND where;
        LONG i;
        char* buf = (char*)PVOIDFROMMP(mp2);
        LONG max = SHORT2FROMMP(mp1);
        if (!buf || max <= 0) return 0;
        buf[0] = 0;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), TRUE, &where, &i)) return 0;
        const std::string& t = data(where)->items[i].text;
        LONG n = std::min<LONG>((LONG)t.size(), max - 1);
        std::memcpy(buf, t.data(), n);
        buf[n] = 0;
        return MRFROMLONG(n);
    }
    case MM_QUERYITEMTEXTLENGTH: {
        HWND where;
        LONG i;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), TRUE, &where, &i)) return 0;
        return MRFROMLONG(data(where)->items[i].text.size());
    }
    case MM_SETITEMTEXT: {
        HWND where;
        LONG i;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), TRUE, &where, &i)) return MRFROMLONG(FALSE);
        const char* t = (const char*)PVOIDFROMMP(mp2);
        data(where)->items[i].text = t ? t : "";
        return MRFROMLONG(TRUE);
    }
    case MM_ITEMPOSITIONFROMID: {
        LONG i = index_of(d, SHORT1FROMMP(mp1));
        return MRFROMLONG((ULONG)(i < 0 ? (LONG)MIT_NONE : i));
    }
    case MM_ITEMIDFROMPOSITION: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        return MRFROMLONG((ULONG)(i >= 0 && i < (LONG)d->items.size() ? d->items[i].mi.id : (LONG)MIT_ERROR));
    }
    case MM_ISITEMVALID: {
        HWND where;
        LONG i;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) return MRFROMLONG(FALSE);
        return MRFROMLONG(choosable(data(where)->items[i]));
    }
    case MM_SELECTITEM: {
        LONG i = index_of(d, SHORT1FROMMP(mp1));
        if (i < 0) return MRFROMLONG(FALSE);
        d->hilite = i;
        if (SHORT2FROMMP(mp2)) choose(hwnd, d, i);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID:
        return MRFROMLONG((ULONG)(d->hilite >= 0 ? d->items[d->hilite].mi.id : (LONG)MIT_NONE));
    case MM_ENDMENUMODE: dismiss(hwnd, d); return 0;
    case MM_QUERYITEMRECT: {
        auto* rc = (PRECTL)PVOIDFROMMP(mp2);
        LONG i = index_of(d, SHORT1FROMMP(mp1));
        if (!rc || i < 0) return MRFROMLONG(FALSE);
        LONG top = ctl_cy(hwnd);
        for (LONG k = 0; k < i; k++) top -= height_of(d->items[k]);
        *rc = RECTL{0, top - height_of(d->items[i]), ctl_cx(hwnd), top};
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (d->popped) {
            LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
            LONG i = x >= 0 && x < ctl_cx(hwnd) ? item_at(d, ctl_cy(hwnd), y) : -1;
            if (i != d->hilite) d->hilite = i, ctl_invalidate(hwnd);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
        if (!d->popped) return MRFROMLONG(TRUE);
        LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
        // A press outside ends the menu without a choice.
        if (x < 0 || y < 0 || x >= ctl_cx(hwnd) || y >= ctl_cy(hwnd)) dismiss(hwnd, d);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP: {
        if (!d->popped) return MRFROMLONG(TRUE);
        LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
        if (x >= 0 && x < ctl_cx(hwnd)) choose(hwnd, d, item_at(d, ctl_cy(hwnd), y));
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (!d->popped || k.up()) break;
        if (k.virt(VK_DOWN)) move_hilite(hwnd, d, 1);
        else if (k.virt(VK_UP)) move_hilite(hwnd, d, -1);
        else if (k.enter()) choose(hwnd, d, d->hilite);
        else if (k.virt(VK_ESC)) dismiss(hwnd, d);
        return MRFROMLONG(TRUE);
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm

using namespace pm;

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
    MenuData* d = data(hwndMenu);
    if (!d || !WinIsWindow(0, hwndParent)) return FALSE;
    if (d->popped) dismiss(hwndMenu, d);
    if (hwndOwner) WinSetOwner(hwndMenu, hwndOwner);
    WinSetParent(hwndMenu, hwndParent, FALSE);
    LONG cx, cy;
    size_to_items(hwndMenu, d, &cx, &cy);
    // The pointer position is the menu's top-left corner; the menu stays on
    // the screen when asked to.
    LONG left = x, bottom = y - cy;
    if (fs & PU_HCONSTRAIN) left = std::clamp<LONG>(left, 0, std::max<LONG>(ctl_cx(hwndParent) - cx, 0));
    if (fs & PU_VCONSTRAIN) bottom = std::clamp<LONG>(bottom, 0, std::max<LONG>(ctl_cy(hwndParent) - cy, 0));
    d->popped = true;
    d->hilite = (fs & PU_SELECTITEM) ? index_of(d, (USHORT)idItem) : -1;
    d->oldfocus = WinQueryFocus(HWND_DESKTOP);
    WinSetWindowPos(hwndMenu, HWND_TOP, left, bottom, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinSetCapture(HWND_DESKTOP, hwndMenu);
    if (fs & PU_KEYBOARD) WinSetFocus(HWND_DESKTOP, hwndMenu);
    return TRUE;
}
