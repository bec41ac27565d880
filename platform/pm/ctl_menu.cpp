// The menu "#4": items with texts, separators, attributes (checked,
// disabled) and submenus; pop-up menus shown by WinPopupMenu and action bars
// (a frame's menu bar), chosen by mouse or keys, cascading into submenus,
// WM_COMMAND (or WM_SYSCOMMAND, WM_HELP) and WM_MENUEND to the owner. The
// frame's system menu and min/max control are menus too.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "ctlint.h"
#include "paint.h"

namespace pm {

namespace {

// The least height of an item; a tall font makes all text items of a pop-up higher.
constexpr LONG kItemHeight = 20;
constexpr LONG kSeparatorHeight = 6;
constexpr LONG kCheckColumn = 20;  // left of a pop-up item's text: the check mark
constexpr LONG kArrowColumn = 18;  // right of it: the submenu arrow
constexpr LONG kBarPad = 8;        // on both sides of an action bar item

// Holds a copy of the caller's MENUITEM. Its iPosition is only what the caller passed; the true
// position is the index in the vector, which MM_QUERYITEM fills in.
struct MItem {
    MENUITEM mi{};
    std::string text;
    RECTL rc{};  // where the item lies, window coordinates
};

// Open menus form a chain: open_sub points down and parent_menu points back up. The root, which
// has no parent_menu, holds the mouse capture, the saved focus and the anchor for the whole chain.
struct MenuData : CtlData {
    std::vector<MItem> items;
    bool popped = false;  // a pop-up on the screen, or an action bar in menu mode
    // Index of the highlighted item, or -1 for none.
    LONG hilite = -1;
    // The window that had the focus before the menu opened; dismiss gives it back.
    HWND oldfocus = 0;
    HWND parent_menu = 0;  // the menu this one cascades from
    HWND open_sub = 0;     // the submenu open from this one
    HWND anchor = 0;       // the window whose click opened it (the system-menu button)
    // False once a change to items, texts or size has made the item rectangles stale.
    bool laid_out = false;
    // Width the last layout was made for; only action bars compare it.
    LONG laid_cx = -1;
};

MenuData* data(HWND hwnd) { return ctl_data<MenuData>(hwnd); }

bool is_bar(HWND hwnd) { return ctl_style(hwnd) & MS_ACTIONBAR; }

// Separators, static items and disabled items can be pointed at but not chosen.
bool choosable(const MItem& it) {
    return !(it.mi.afStyle & (MIS_SEPARATOR | MIS_STATIC)) && !(it.mi.afAttribute & MIA_DISABLED);
}

// The submenu window must still exist. An item whose submenu was destroyed is treated as an
// ordinary command.
bool has_sub(const MItem& it) { return (it.mi.afStyle & MIS_SUBMENU) && it.mi.hwndSubMenu && WinIsWindow(0, it.mi.hwndSubMenu); }

// Text before the tab, and the accelerator text after it.
std::string label_of(const std::string& t) { return t.substr(0, t.find('\t')); }

// Index of the item with that id here, or in a submenu when asked.
LONG index_of(MenuData* d, USHORT id) {
    // Looks at this menu's own items only, and the first match wins. The search through submenus
    // is done by find_item.
    for (size_t i = 0; i < d->items.size(); i++)
        if (d->items[i].mi.id == id) return (LONG)i;
    return -1;
}

// The menu and item index holding the id, searching submenus when asked.
bool find_item(HWND hwnd, USHORT id, bool sub, HWND* where, LONG* index) {
    MenuData* d = data(hwnd);
    if (!d) return false;
    // Items of this menu come before those of its submenus, so an id used twice is found at the
    // upper level. The outputs are written only when the result is true.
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

// Sizes the items from their texts in the menu's font: a pop-up is a column
// as wide as its widest item, an action bar a row along its width. Returns
// the size a pop-up needs.
SIZEL layout(HWND hwnd, MenuData* d) {
    LONG cx = ctl_cx(hwnd), cy = ctl_cy(hwnd);
    if (is_bar(hwnd)) {
        LONG x = 0;
        for (auto& it : d->items) {
            // Only the label counts on a bar, without accelerator text. A label 30 wide gives an
            // item of 30 + 2 * 8 = 46.
            LONG w = (it.mi.afStyle & MIS_SEPARATOR) ? kBarPad : paint::measure(hwnd, label_of(it.text)).cx + 2 * kBarPad;
            it.rc = RECTL{x, 0, x + w, cy};
            x += w;
        }
        d->laid_out = true;
        d->laid_cx = cx;
        return SIZEL{x, cy};
    }
    LONG label = 0, accel = 0, h = 0, th = 0;
    for (auto& it : d->items) {
        // Separators have no text to measure; their height is added further down.
        if (it.mi.afStyle & MIS_SEPARATOR) continue;
        size_t tab = it.text.find('\t');
        SIZEL l = paint::measure(hwnd, it.text.substr(0, tab));
        label = std::max(label, l.cx);
        th = std::max(th, l.cy);
        if (tab != std::string::npos) accel = std::max(accel, paint::measure(hwnd, it.text.substr(tab + 1)).cx);
    }
    // All text items share one height: a text height of 18 gives 24, while 13 stays at 20.
    LONG ih = std::max(kItemHeight, th + 6);
    for (auto& it : d->items) h += (it.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : ih;
    // A label of 60 and an accelerator of 40 give 20 + 60 + 56 + 18 = 154. Without any accelerator
    // text the gap of 16 goes too, which leaves 98.
    LONG w = std::max<LONG>(40, kCheckColumn + label + (accel ? accel + 16 : 0) + kArrowColumn);
    // Coordinates grow upwards, so the first item gets the highest rectangle and the rest go down
    // from it. Two items of 20 give h = 40 and lie at 22 to 42 and 2 to 22, in a menu 44 high.
    LONG top = h + 2;  // inside the one-pixel edge
    for (auto& it : d->items) {
        LONG ht = (it.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : ih;
        it.rc = RECTL{1, top - ht, w + 1, top};
        top -= ht;
    }
    d->laid_out = true;
    d->laid_cx = cx;
    return SIZEL{w + 2, std::max<LONG>(h + 4, 4)};
}

// Called before the rectangles are used. A bar is also laid out again when its width differs from
// the one it was laid out for.
void ensure_layout(HWND hwnd, MenuData* d) {
    if (!d->laid_out || (is_bar(hwnd) && d->laid_cx != ctl_cx(hwnd))) layout(hwnd, d);
}

// Returns separators and disabled items as well, so callers that act on the item test choosable
// themselves.
LONG item_at(HWND hwnd, MenuData* d, LONG x, LONG y) {
    ensure_layout(hwnd, d);
    for (size_t i = 0; i < d->items.size(); i++) {
        const RECTL& r = d->items[i].rc;
        // The right and top edges are excluded, so a point on the border of two neighbours belongs
        // to just one.
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return (LONG)i;
    }
    return -1;
}

HWND root_of(HWND m) {
    // The limit ends the walk even if the parent links should form a ring.
    for (int guard = 0; guard < 32; guard++) {
        MenuData* d = data(m);
        if (!d || !d->parent_menu) return m;
        m = d->parent_menu;
    }
    return m;
}

HWND deepest(HWND m) {
    // Follows open_sub with the same limit as root_of.
    for (int guard = 0; guard < 32; guard++) {
        MenuData* d = data(m);
        if (!d || !d->open_sub) return m;
        m = d->open_sub;
    }
    return m;
}

void end_notice(HWND hwnd) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // The comparison leaves out a missing owner and the special handles. The message is sent, not
    // posted, so the owner's handler has run by the time this returns.
    if (owner > HWND_OBJECT) WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMHWND(hwnd));
}

// Closes the submenus open from m, deepest first.
void close_subs(HWND m) {
    MenuData* d = data(m);
    if (!d || !d->open_sub) return;
    HWND sub = d->open_sub;
    // Unlinked before anything is sent, so that a WM_MENUEND handler that comes back here finds
    // nothing open.
    d->open_sub = 0;
    close_subs(sub);
    // Looked up only after the deeper menus have closed, because their notices run the owner's
    // code.
    if (MenuData* sd = data(sub)) {
        sd->popped = false;
        sd->hilite = -1;
        sd->parent_menu = 0;
    }
    WinShowWindow(sub, FALSE);
    end_notice(sub);
    // The highlight of m is left alone, so the item the submenu came from stays marked.
    ctl_invalidate(m);
}

// Ends the whole menu that m belongs to: its submenus, then the pop-up
// itself (hidden) or the action bar's menu mode.
void dismiss(HWND m) {
    HWND root = root_of(m);
    MenuData* d = data(root);
    // A menu that is not open is left alone, so a second call neither hides anything nor sends
    // another WM_MENUEND.
    if (!d || !d->popped) return;
    close_subs(root);
    // The state is cleared before capture and focus are given up, so messages caused by that find
    // the menu closed.
    d->popped = false;
    d->hilite = -1;
    d->anchor = 0;
    if (WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, 0);
    HWND back = d->oldfocus;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // The old focus returns only if the menu still has it; a focus that has moved elsewhere in the
    // meantime stays there.
    if (focus == root && back && WinIsWindow(0, back)) WinSetFocus(HWND_DESKTOP, back);
    // An action bar remains visible and only loses its highlight, while a pop-up is hidden.
    if (is_bar(root)) ctl_invalidate(root);
    else WinShowWindow(root, FALSE);
    end_notice(root);
}

// Tries from itself first, then goes on in steps of +1 or -1 around the ends. With 4 items, from 3
// and step 1 the order is 3, 0, 1, 2. Gives -1 when nothing can be chosen, and also for an empty
// menu, where the loop never starts.
LONG first_choosable(MenuData* d, LONG from, int step) {
    LONG n = (LONG)d->items.size();
    for (LONG k = 0, i = from; k < n; k++, i = (i + step + n) % n)
        if (choosable(d->items[size_t(i)])) return i;
    return -1;
}

// Opens the submenu of item i of m: below an action bar item, else to the
// right of the item (to its left where the screen ends).
void open_sub(HWND m, LONG i, bool keyboard) {
    MenuData* d = data(m);
    if (!d || i < 0 || i >= (LONG)d->items.size() || !has_sub(d->items[size_t(i)])) return;
    HWND sub = d->items[size_t(i)].mi.hwndSubMenu;
    // Already open: a key press only adds the highlight that opening by mouse left out.
    if (d->open_sub == sub) {
        if (MenuData* sd = data(sub); sd && keyboard && sd->hilite < 0) sd->hilite = first_choosable(sd, 0, 1);
        return;
    }
    // Only one submenu can be open from a menu, so a sibling and everything below it goes first.
    close_subs(m);
    MenuData* sd = data(sub);
    if (!sd) return;
    HWND owner = WinQueryWindow(root_of(m), QW_OWNER);
    if (owner > HWND_OBJECT) {
        // The submenu takes over the root's owner, so its WM_MENUEND later reaches the same window
        // as this WM_INITMENU.
        WinSetOwner(sub, owner);
        WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(d->items[size_t(i)].mi.id), MPFROMHWND(sub));
    }
    // As a child of the desktop the submenu can reach beyond its parent menu, and its position is
    // in screen coordinates.
    WinSetParent(sub, HWND_DESKTOP, FALSE);
    // Measured after WM_INITMENU, because the owner may have changed items or texts while handling
    // it.
    SIZEL size = layout(sub, sd);
    RECTL r = d->items[size_t(i)].rc;
    POINTL a{r.xLeft, r.yBottom}, b{r.xRight, r.yTop};
    WinMapWindowPoints(m, HWND_DESKTOP, &a, 1);
    WinMapWindowPoints(m, HWND_DESKTOP, &b, 1);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG left, bottom;
    if (is_bar(m)) {
        left = a.x;
        bottom = a.y - size.cy;
        // With the bar item's lower edge at 50 and a submenu 80 high, bottom would be -30, so the
        // submenu stands on the item's upper edge instead.
        if (bottom < 0) bottom = b.y;  // no room below: above the bar
    } else {
        // Overlaps the parent menu by two pixels, on either side. On a screen 640 wide, an item
        // ending at 600 and a submenu of 100 would reach 698, so the submenu moves to the left
        // side.
        left = b.x - 2;
        if (left + size.cx > sw) left = a.x - size.cx + 2;
        bottom = b.y + 1 - size.cy;
        if (bottom < 0) bottom = 0;
    }
    // The inner maximum keeps the range valid for a submenu wider than the screen, which then
    // starts at 0.
    left = std::clamp<LONG>(left, 0, std::max<LONG>(sw - size.cx, 0));
    // Both ends of the chain are linked before the window is shown, so messages that come from
    // showing it find a complete chain.
    sd->popped = true;
    sd->parent_menu = m;
    sd->open_sub = 0;
    // Opened by key, the first choosable item is marked at once; opened by mouse, none is until
    // the pointer reaches one.
    sd->hilite = keyboard ? first_choosable(sd, 0, 1) : -1;
    d->open_sub = sub;
    d->hilite = i;
    WinSetWindowPos(sub, HWND_TOP, left, bottom, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    ctl_invalidate(sub);
    ctl_invalidate(m);
}

void choose(HWND m, LONG i) {
    MenuData* d = data(m);
    // Enter with nothing highlighted arrives here as -1 and does nothing.
    if (!d || i < 0 || i >= (LONG)d->items.size() || !choosable(d->items[size_t(i)])) return;
    if (has_sub(d->items[size_t(i)])) {
        open_sub(m, i, true);
        return;
    }
    // Read before dismiss, whose notices run the owner's code and may change the items.
    USHORT id = d->items[size_t(i)].mi.id;
    USHORT style = d->items[size_t(i)].mi.afStyle;
    HWND owner = WinQueryWindow(root_of(m), QW_OWNER);
    // The command comes after the menu has gone.
    if (owner > HWND_OBJECT) {
        // MIS_SYSCOMMAND is looked at first and so wins over MIS_HELP. Posting keeps the command
        // in the queue until dismiss below has finished.
        if (style & MIS_SYSCOMMAND)
            WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        else if (style & MIS_HELP)
            WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        else
            WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    }
    dismiss(m);
}

void move_hilite(HWND hwnd, MenuData* d, int step) {
    LONG n = (LONG)d->items.size();
    if (!n) return;
    // Wraps at both ends: with 5 items, Down from 4 gives 0 and Up from 0 gives 4. Without a
    // highlight, Down begins at the first item and Up at the last.
    LONG from = d->hilite < 0 ? (step > 0 ? 0 : n - 1) : (d->hilite + step + n) % n;
    // If no item can be chosen, the highlight stays as it was.
    if (LONG i = first_choosable(d, from, step); i >= 0) d->hilite = i;
    ctl_invalidate(hwnd);
}

// The item whose mnemonic (the character after "~") is c.
LONG mnemonic_item(MenuData* d, USHORT c) {
    // Texts are compared byte by byte, so only codes from 1 to 255 can match.
    if (c == 0 || c > 255) return -1;
    for (size_t i = 0; i < d->items.size(); i++) {
        const std::string& t = d->items[i].text;
        size_t at = t.find('~');
        // Only the first "~" counts, and one at the very end marks nothing. "E~xit" answers to x
        // in either case. A disabled item is passed over, so a later one with the same letter can
        // match.
        if (at != std::string::npos && at + 1 < t.size() &&
            std::tolower((unsigned char)t[at + 1]) == std::tolower((int)c) && choosable(d->items[i]))
            return (LONG)i;
    }
    return -1;
}

// An action bar enters menu mode: it takes the keys and the mouse until a
// choice or Escape.
void start_bar(HWND bar, MenuData* d, LONG hilite, bool keyboard) {
    // Calling this in menu mode only moves the highlight; the focus is saved and WM_INITMENU sent
    // just once per session.
    if (!d->popped) {
        d->popped = true;
        // Must be saved before the bar takes the focus below, or dismiss would have only the bar
        // itself to return to.
        d->oldfocus = WinQueryFocus(HWND_DESKTOP);
        HWND owner = WinQueryWindow(bar, QW_OWNER);
        if (owner > HWND_OBJECT) WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(bar, QWS_ID)), MPFROMHWND(bar));
    }
    ensure_layout(bar, d);
    d->hilite = hilite >= 0 ? hilite : first_choosable(d, 0, 1);
    // With the capture, presses outside the menus also arrive here, which is how menu_mouse can
    // end the menu.
    WinSetCapture(HWND_DESKTOP, bar);
    // A start by mouse leaves the focus where it is.
    if (keyboard && WinQueryFocus(HWND_DESKTOP) != bar) WinSetFocus(HWND_DESKTOP, bar);
    ctl_invalidate(bar);
}

// The open menu of m's chain that holds a screen point, deepest first.
HWND menu_at(HWND root, POINTL screen, POINTL* local) {
    std::vector<HWND> chain;
    for (HWND m = root; m && chain.size() < 32;) {
        chain.push_back(m);
        MenuData* d = data(m);
        m = d ? d->open_sub : 0;
    }
    // The deepest menu is asked first because a submenu overlaps its parent, and the one on top
    // must win.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        POINTL p = screen;
        WinMapWindowPoints(HWND_DESKTOP, *it, &p, 1);
        if (p.x >= 0 && p.y >= 0 && p.x < ctl_cx(*it) && p.y < ctl_cy(*it)) {
            *local = p;
            return *it;
        }
    }
    return 0;
}

// Mouse input to a menu that holds the capture: it goes to whichever menu
// of the chain lies under the pointer.
MRESULT menu_mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
    // The capture also delivers points left of or below the window; the SHORT casts keep those
    // negative coordinates.
    POINTL screen{(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &screen, 1);
    HWND root = root_of(hwnd);
    POINTL p{};
    HWND m = menu_at(root, screen, &p);
    MenuData* d = m ? data(m) : nullptr;
    LONG i = d ? item_at(m, d, p.x, p.y) : -1;
    bool down = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN;
    bool up = msg == WM_BUTTON1UP || msg == WM_BUTTON2UP || msg == WM_BUTTON3UP;
    bool dbl = msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
    if (!m) {
        if (down || dbl) {
            // A press outside ends the menu without a choice; a double click on
            // what opened it still reaches that window.
            MenuData* rd = data(root);
            // Read now because dismiss clears it.
            HWND anchor = rd ? rd->anchor : 0;
            dismiss(root);
            if (dbl && anchor && WinIsWindow(0, anchor)) {
                POINTL a = screen;
                WinMapWindowPoints(HWND_DESKTOP, anchor, &a, 1);
                if (a.x >= 0 && a.y >= 0 && a.x < ctl_cx(anchor) && a.y < ctl_cy(anchor))
                    WinSendMsg(anchor, msg, MPFROM2SHORT(a.x, a.y), 0);
            }
        } else if (msg == WM_MOUSEMOVE) {
            // Off the menus: a pop-up's selection goes, an open submenu stays.
            MenuData* dd = data(deepest(root));
            // An action bar keeps its highlight when the pointer leaves it.
            if (dd && !is_bar(deepest(root)) && dd->hilite >= 0) dd->hilite = -1, ctl_invalidate(deepest(root));
        }
        return MRFROMLONG(TRUE);
    }
    if (msg == WM_MOUSEMOVE) {
        // A submenu opens as the pointer comes onto its item; on an action bar
        // only while one of them is open already.
        if (i != d->hilite && (i >= 0 || !d->open_sub)) {
            bool bar = is_bar(m);
            if (!bar || d->open_sub || (i >= 0 && WinGetKeyState(HWND_DESKTOP, VK_BUTTON1))) {
                // Coming onto any other item closes the submenu opened from its neighbour.
                if (i >= 0 && has_sub(d->items[size_t(i)]) && choosable(d->items[size_t(i)])) open_sub(m, i, false);
                else if (i >= 0) close_subs(m);
            }
            if (i >= 0 || !bar) d->hilite = i;
            ctl_invalidate(m);
        }
        return MRFROMLONG(TRUE);
    }
    if (down && is_bar(m) && i >= 0) {
        // A second press on the item whose submenu is open closes it again.
        if (d->open_sub && d->hilite == i) {
            dismiss(root);
            return MRFROMLONG(TRUE);
        }
        // Set even for an item that cannot be opened, so the press shows on it.
        d->hilite = i;
        if (has_sub(d->items[size_t(i)]) && choosable(d->items[size_t(i)])) open_sub(m, i, false);
        ctl_invalidate(m);
        return MRFROMLONG(TRUE);
    }
    // Plain items are chosen on release, not on the press, so the user can press on the bar, drag
    // to an item and let go. Releasing over an item whose submenu is open leaves it open.
    if (up && i >= 0) {
        if (has_sub(d->items[size_t(i)])) open_sub(m, i, false);
        else choose(m, i);
    }
    return MRFROMLONG(TRUE);
}

// Keys in menu mode act on the deepest open menu.
void menu_key(HWND hwnd, const Key& k) {
    HWND root = root_of(hwnd);
    HWND m = deepest(root);
    MenuData* d = data(m);
    if (!d) return;
    bool bar = is_bar(m);
    HWND parent = d->parent_menu;
    bool under_bar = parent && is_bar(parent);
    // Moves along the bar and carries an open submenu with it: if one was open, the next item's
    // submenu opens in its place.
    auto bar_step = [&](HWND b, int step) {
        MenuData* bd = data(b);
        if (!bd) return;
        // Must be read before close_subs clears the link.
        bool was_open = bd->open_sub != 0;
        close_subs(b);
        move_hilite(b, bd, step);
        if (was_open && bd->hilite >= 0 && has_sub(bd->items[size_t(bd->hilite)])) open_sub(b, bd->hilite, true);
    };
    if (k.virt(VK_ESC)) {
        // Escape goes back one level at a time; only at the root does it end the menu.
        if (parent) close_subs(parent);
        else dismiss(root);
    } else if (k.virt(VK_F10) && is_bar(root)) {
        dismiss(root);
    } else if (k.virt(VK_DOWN)) {
        if (bar) open_sub(m, d->hilite, true);
        else move_hilite(m, d, 1);
    } else if (k.virt(VK_UP)) {
        if (!bar) move_hilite(m, d, -1);
    } else if (k.virt(VK_RIGHT)) {
        // Right steps along the bar, or enters the submenu of the marked item. On an item without
        // one it moves the bar at the root to its next item, however deep the open menu is.
        if (bar) bar_step(m, 1);
        else if (d->hilite >= 0 && has_sub(d->items[size_t(d->hilite)])) open_sub(m, d->hilite, true);
        else if (is_bar(root)) bar_step(root, 1);
    } else if (k.virt(VK_LEFT)) {
        if (bar) bar_step(m, -1);
        else if (under_bar) bar_step(parent, -1);
        else if (parent) close_subs(parent);
    } else if (k.enter()) {
        choose(m, d->hilite);
    } else if ((k.fs & KC_CHAR) && !k.ctrl()) {
        // Only the deepest open menu is searched, and a key with Ctrl held is no mnemonic.
        if (LONG i = mnemonic_item(d, k.ch); i >= 0) {
            d->hilite = i;
            choose(m, i);
        }
    }
}

}  // namespace

MRESULT menu_ctl_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        ctl_attach<MenuData>(hwnd);
        // A menu bar made inside a frame takes its place below the title.
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        if (cs && cs->id == FID_MENU && cs->hwndParent > HWND_OBJECT)
            WinPostMsg(cs->hwndParent, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), 0);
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
        // The text is kept only if the item's style says MIS_TEXT.
        if (const char* t = (const char*)PVOIDFROMMP(mp2); t && (mi->afStyle & MIS_TEXT)) it.text = t;
        LONG n = (LONG)d->items.size();
        // A negative position or one past the end appends.
        LONG at = (mi->iPosition < 0 || mi->iPosition > n) ? n : mi->iPosition;
        d->items.insert(d->items.begin() + at, std::move(it));
        d->laid_out = false;
        ctl_invalidate(hwnd);
        return MRFROMLONG(at);
    }
    case MM_DELETEITEM:
    case MM_REMOVEITEM: {
        HWND where;
        LONG i;
        // The second half of mp1 says whether submenus are searched too; "where" is then the menu
        // that really holds the item.
        if (find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) {
            MenuData* wd = data(where);
            HWND sub = wd->items[i].mi.hwndSubMenu;
            // The submenu is closed while its item still exists, so the chain never points to a
            // menu whose item is gone.
            if (wd->open_sub == sub && sub) close_subs(where);
            wd->items.erase(wd->items.begin() + i);
            // The indexes behind the item have shifted, so the old highlight could mark the wrong
            // one.
            wd->hilite = -1;
            wd->laid_out = false;
            ctl_invalidate(where);
            // MM_DELETEITEM destroys the submenu as well, while MM_REMOVEITEM leaves the window to
            // the caller.
            if (msg == MM_DELETEITEM && sub) WinDestroyWindow(sub);
        }
        // Counts the items of the menu that got the message, even when the item was taken from a
        // submenu.
        return MRFROMLONG(d->items.size());
    }
    case MM_QUERYITEMCOUNT: return MRFROMLONG(d->items.size());
    case MM_QUERYITEM: {
        HWND where;
        LONG i;
        auto* out = (PMENUITEM)PVOIDFROMMP(mp2);
        if (!out || !find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) return MRFROMLONG(FALSE);
        *out = data(where)->items[i].mi;
        // The stored position may be out of date after insertions and deletions, so the current
        // index is reported.
        out->iPosition = (SHORT)i;
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
        auto* in = (PMENUITEM)PVOIDFROMMP(mp2);
        HWND where;
        LONG i;
        if (!in || !find_item(hwnd, in->id, SHORT2FROMMP(mp1), &where, &i)) return MRFROMLONG(FALSE);
        // Replaces style, attributes and submenu handle together; the text is stored apart and
        // stays.
        data(where)->items[i].mi = *in;
        data(where)->laid_out = false;
        ctl_invalidate(where);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR:
    case MM_SETITEMATTR: {
        HWND where;
        LONG i;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &where, &i)) return 0;
        MENUITEM& mi = data(where)->items[i].mi;
        // Gives back only the attribute bits named in the mask.
        if (msg == MM_QUERYITEMATTR) return MRFROMSHORT(mi.afAttribute & SHORT1FROMMP(mp2));
        USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        // Bits outside the mask keep their state: attributes 5 with mask 4 and value 0 become 1.
        // Sizes do not depend on attributes, so the layout stays valid.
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
        // A failed search thus leaves an empty string behind.
        buf[0] = 0;
        if (!find_item(hwnd, SHORT1FROMMP(mp1), TRUE, &where, &i)) return 0;
        const std::string& t = data(where)->items[i].text;
        // Room is kept for the terminating zero, so a longer text is cut.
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
        // Every width depends on the texts, so the rectangles must be worked out again.
        data(where)->laid_out = false;
        ctl_invalidate(where);
        return MRFROMLONG(TRUE);
    }
    case MM_ITEMPOSITIONFROMID: {
        // Submenus are not searched, as a position has meaning only within one menu.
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
        ctl_invalidate(hwnd);
        // With the flag set this acts like a pick by the user: the command is posted, or the
        // item's submenu opens.
        if (SHORT2FROMMP(mp2)) choose(hwnd, i);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID:
        return MRFROMLONG((ULONG)(d->hilite >= 0 ? d->items[d->hilite].mi.id : (LONG)MIT_NONE));
    case MM_STARTMENUMODE:
        if (is_bar(hwnd)) start_bar(hwnd, d, -1, true);
        if (SHORT1FROMMP(mp1) && d->hilite >= 0) open_sub(hwnd, d->hilite, true);
        return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE: dismiss(hwnd); return 0;
    case MM_QUERYITEMRECT: {
        auto* rc = (PRECTL)PVOIDFROMMP(mp2);
        LONG i = index_of(d, SHORT1FROMMP(mp1));
        if (!rc || i < 0) return MRFROMLONG(FALSE);
        // Items may have changed since the last layout, and the rectangle would be stale.
        ensure_layout(hwnd, d);
        *rc = d->items[size_t(i)].rc;
        return MRFROMLONG(TRUE);
    }
    case WM_SIZE: d->laid_out = false; return 0;
    case WM_MOUSEMOVE:
        // Outside menu mode, moving over a bar marks nothing.
        if (d->popped) return menu_mouse(hwnd, msg, mp1);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
        // The first press on a bar item starts menu mode and opens its submenu at once; every
        // later mouse message goes through menu_mouse.
        if (!d->popped && is_bar(hwnd) && msg == WM_BUTTON1DOWN) {
            LONG i = item_at(hwnd, d, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
            if (i < 0) return MRFROMLONG(TRUE);
            start_bar(hwnd, d, i, false);
            if (has_sub(d->items[size_t(i)]) && choosable(d->items[size_t(i)])) open_sub(hwnd, i, false);
            return MRFROMLONG(TRUE);
        }
        if (!d->popped) return MRFROMLONG(TRUE);
        return menu_mouse(hwnd, msg, mp1);
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (!d->popped) break;
        // Key releases are swallowed too, so nothing typed in menu mode reaches the default
        // handling.
        if (!k.up()) menu_key(hwnd, k);
        return MRFROMLONG(TRUE);
    }
    case WM_DESTROY:
        // Gives back capture and focus, closes the open submenus and sends the owner its
        // WM_MENUEND before the window goes.
        if (d->popped) dismiss(hwnd);
        return 0;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm

using namespace pm;

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
    MenuData* d = data(hwndMenu);
    if (!d || !WinIsWindow(0, hwndParent)) return FALSE;
    // A menu that is still open is ended first, so its owner gets a WM_MENUEND for the earlier
    // showing.
    if (d->popped) dismiss(hwndMenu);
    // Without an owner given, the menu keeps the one it has.
    if (hwndOwner) WinSetOwner(hwndMenu, hwndOwner);
    WinSetParent(hwndMenu, hwndParent, FALSE);
    SIZEL size = layout(hwndMenu, d);
    LONG cx = size.cx, cy = size.cy;
    // The pointer position is the menu's top-left corner; the menu stays on
    // the screen when asked to.
    LONG left = x, bottom = y - cy;
    // The limits are those of the parent window. A menu larger than the parent is placed at 0, as
    // the inner maximum keeps the range valid.
    if (fs & PU_HCONSTRAIN) left = std::clamp<LONG>(left, 0, std::max<LONG>(ctl_cx(hwndParent) - cx, 0));
    if (fs & PU_VCONSTRAIN) bottom = std::clamp<LONG>(bottom, 0, std::max<LONG>(ctl_cy(hwndParent) - cy, 0));
    // The menu state is complete before the window is shown and takes the capture.
    d->popped = true;
    d->parent_menu = d->open_sub = d->anchor = 0;
    // An id not found among the menu's own items gives -1, which means no highlight.
    d->hilite = (fs & PU_SELECTITEM) ? index_of(d, (USHORT)idItem) : -1;
    // Must come before the menu can take the focus below.
    d->oldfocus = WinQueryFocus(HWND_DESKTOP);
    WinSetWindowPos(hwndMenu, HWND_TOP, left, bottom, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinSetCapture(HWND_DESKTOP, hwndMenu);
    if (fs & PU_KEYBOARD) WinSetFocus(HWND_DESKTOP, hwndMenu);
    return TRUE;
}

namespace pm {

bool menu_has_mnemonic(Window* menu, USHORT ch) {
    // The cast gives null for a control that is not a menu, so such windows simply have no
    // mnemonics.
    auto* d = menu ? dynamic_cast<MenuData*>(menu->ctl.get()) : nullptr;
    return d && mnemonic_item(d, ch) >= 0;
}

// Call this after WinPopupMenu, which clears the anchor; dismiss clears it again when the menu
// ends.
void menu_set_anchor(HWND menu, HWND anchor) {
    if (MenuData* d = data(menu)) d->anchor = anchor;
}

// Fills v with a copy of the menu's state, so the caller needs no access to MenuData. The texts
// still contain the "~" and the tab.
bool menu_view(HWND hwnd, MenuView& v) {
    MenuData* d = data(hwnd);
    if (!d) return false;
    ensure_layout(hwnd, d);
    v.bar = is_bar(hwnd);
    // An action bar reports its highlight only in menu mode, a pop-up whenever it has one.
    v.hilite = d->popped || !v.bar ? d->hilite : -1;
    // Lets a caller use the same view again without keeping old items.
    v.items.clear();
    for (auto& it : d->items) {
        MenuView::Item vi;
        vi.text = it.text;
        vi.style = it.mi.afStyle;
        vi.attr = it.mi.afAttribute;
        vi.rc = it.rc;
        vi.sub = has_sub(it);
        v.items.push_back(std::move(vi));
    }
    return true;
}

}  // namespace pm
