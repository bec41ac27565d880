// Event translation for control notifications, and the window
// procedures the toolkit puts in front of the platform's controls: buttons
// with tooltips and deferred clicks, text controls with their context
// menu, combo boxes, trees, render areas, progress bars and status texts.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "gk_internal.h"

// Turns control notifications into calls of registered signal handlers and supplies the procedures
// that sit in front of the controls. _run_control_event walks a snapshot of the handler list and
// casts each function pointer to the signature its notification needs. The window procedures act
// on keys, focus, menus and painting, and hand what they do not answer to the control's previous
// procedure or the default one. Button clicks are posted back to the button and checked against
// the live list before the handler runs. The globals hold the tooltip, the last selection and the
// handlers in progress, shared by all windows.
HWND hwndBubble = 0;
// The button that last showed a tooltip, so that destroying some other button leaves the tooltip
// alone.
HWND hwndBubbleLast = 0;
// Set together with pCoreEmph: the container and record last given source emphasis for a context
// menu.
HWND hwndEmph = 0;
PRECORDCORE pCoreEmph = nullptr;
// With lastitem, the last tree selection reported. A repeat for the same record is swallowed and
// clears the pair, so the one after that is reported again.
HWND lasthcnr = 0;
PRECORDCORE lastitem = nullptr;
HWND popup = 0;
// Set while a list selection handler runs, so a handler that changes the selection itself is not
// entered again.
int _recursing = 0;
// Does the same for emphasis handlers.
int emph_recurse = 0;

namespace {

// One remembered (value, window) pair for each of the two slider paths.
int lastvalue[2] = {0, 0};
HWND lasthwnd[2] = {0, 0};

// Handlers registered under this number are run for notification code 1 as well as 2, as long as
// the control is a slider.
constexpr ULONG kValueChanged = 2;

// A copy of one handler registration, usable after the list lock has been released.
struct Node {
    ULONG message;
    HWND window;
    void* func;
    void* data;
};

// Handlers may connect or disconnect signals, so they are called from this copy and not while the
// list is being walked under the lock.
std::vector<Node> nodes() {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    std::vector<Node> v;
    for (_sighandler* n = Root; n; n = n->next) v.push_back({n->message, n->window, n->signalfunction, n->data});
    return v;
}

PFNWP oldproc_of(HWND hWnd) {
    auto* blah = (_window_data*)gk_record(hWnd);
    return blah ? blah->oldproc : nullptr;
}

// Needs the previous procedure in the window's record; without one the message gets default
// handling.
MRESULT pass_on(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP old = oldproc_of(hWnd);
    return old ? old(hWnd, msg, mp1, mp2) : WinDefWindowProc(hWnd, msg, mp1, mp2);
}

// The cast holds only for records allocated as _CNRITEM, so any record placed in a tree or
// container must be one.
void* item_data(PRECORDCORE rec) { return rec ? ((_CNRITEM*)rec)->user : nullptr; }

// Returns -2 when the handler belongs to another slider, -3 when the value has not changed, and
// otherwise the handler's own result.
int slider_rule(const Node& n, HWND hWnd, int path) {
    // The notification may arrive at the slider itself or at its parent; both are accepted.
    if (n.window != hWnd && WinQueryWindow(n.window, QW_PARENT) != hWnd) return -2;
    int value = (int)LONGFROMMR(WinSendMsg(n.window, SLM_QUERYSLIDERINFO,
                                           MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0));
    // There is one memory per path, not per slider: after slider B reports, slider A reports again
    // even at its old value.
    if (value == lastvalue[path] && n.window == lasthwnd[path]) return -3;
    // _entryproc reads this value back to restore the arm after a resize.
    if (path == 1) gk_window_set_data(n.window, "_gk_slider_value", (void*)(uintptr_t)value);
    // Remembered before the call, so a notification the handler causes at the same value is taken
    // as unchanged.
    lastvalue[path] = value;
    lasthwnd[path] = n.window;
    return ((int (*)(HWND, int, void*))n.func)(n.window, value, n.data);
}

}  // namespace

// The low half of mp1 is the control's id and the high half the notification code. The first
// handler that fits decides the result, and -1 means that none ran. Inside the switch, continue
// moves on to the next handler.
int _run_control_event(HWND hWnd, ULONG, MPARAM mp1, MPARAM mp2) {
    USHORT code = SHORT2FROMMP(mp1), id = SHORT1FROMMP(mp1);
    int result = -1;
    for (const Node& n : nodes()) {
        if (n.message != code && !(n.message == kValueChanged && code == 1)) continue;
        switch (code) {
        case CN_ENTER: {
            HWND control = id ? gk_window_from_id(hWnd, id) : 0;
            if (!control || control != n.window) continue;
            auto* ne = (PNOTIFYRECORDENTER)PVOIDFROMMP(mp2);
            // A double click or Enter on empty space has no record, and the handler then gets a
            // null text.
            const char* text = ne && ne->pRecord ? ne->pRecord->pszIcon : nullptr;
            return ((int (*)(HWND, const char*, void*))n.func)(control, text, n.data);
        }
        case CN_CONTEXTMENU: {
            HWND control = id ? gk_window_from_id(hWnd, id) : 0;
            if (!control || control != n.window) continue;
            auto* rec = (PRECORDCORE)PVOIDFROMMP(mp2);
            LONG x = 0, y = 0;
            // Taken before the selection work below, so the menu position is where the pointer was
            // when the request arrived.
            gk_pointer_query_pos(&x, &y);
            if (rec) {
                // Windows without the _gk_container entry are treated as trees: the record is
                // selected and a cursor change is announced. A container only marks it as the
                // source of the menu.
                if (!gk_window_get_data(control, "_gk_container")) {
                    gk_tree_item_select(control, rec);
                    NOTIFYRECORDEMPHASIS ne{control, rec, CRA_CURSORED};
                    _run_event(hWnd, WM_CONTROL, MPFROM2SHORT(id, CN_EMPHASIS), MPFROMP(&ne));
                    rec->flRecordAttr |= CRA_CURSORED;
                } else {
                    WinSendMsg(control, CM_SETRECORDEMPHASIS, MPFROMP(rec), MPFROM2SHORT(TRUE, CRA_SOURCE));
                    hwndEmph = control;
                    pCoreEmph = rec;
                }
            }
            // The handler's own data comes before the item's here, while the tree selection call
            // further down passes the item's first. The casts hide a mix-up from the compiler.
            return ((int (*)(HWND, const char*, int, int, void*, void*))n.func)(
                control, rec ? rec->pszIcon : nullptr, (int)x, (int)y, n.data, item_data(rec));
        }
        case CN_EMPHASIS: {
            if (emph_recurse) continue;
            auto* ne = (PNOTIFYRECORDEMPHASIS)PVOIDFROMMP(mp2);
            // The mask says which attribute changed and the record says what it is now; both are
            // needed, or the record losing the cursor would be reported as well.
            if (!ne || ne->hwndCnr != n.window || !ne->pRecord || !(ne->fEmphasisMask & CRA_CURSORED) ||
                !(ne->pRecord->flRecordAttr & CRA_CURSORED))
                continue;
            emph_recurse = 1;
            PRECORDCORE rec = ne->pRecord;
            // Container handlers take three arguments and tree handlers five, so this entry must
            // be right before the handler is called.
            if (gk_window_get_data(n.window, "_gk_container")) {
                result = ((int (*)(HWND, const char*, void*))n.func)(n.window, rec->pszIcon, n.data);
            } else if (lasthcnr == n.window && lastitem == rec) {
                lasthcnr = 0;
                lastitem = nullptr;
            } else {
                lasthcnr = n.window;
                lastitem = rec;
                result = ((int (*)(HWND, PRECORDCORE, const char*, void*, void*))n.func)(n.window, rec, rec->pszIcon,
                                                                                        item_data(rec), n.data);
            }
            emph_recurse = 0;
            return result;
        }
        case 1: {
            if (gk_class_is(n.window, "#38")) {
                int r = slider_rule(n, hWnd, 0);
                if (r == -2) continue;
                // An unchanged slider ends the search with -1, so no later handler sees the
                // notification.
                return r == -3 ? result : r;
            }
            // Past this point only list selection is left, so handlers registered for value
            // changes are skipped.
            if (n.message != 1 || _recursing) continue;
            HWND control = id ? gk_window_from_id(hWnd, id) : 0;
            // With id 0 the control is recognised by the window handle in mp2 instead.
            if (control != n.window && !(id == 0 && (HWND)LONGFROMMP(mp2) == n.window)) continue;
            int index = (int)gk_listbox_selected(n.window);
            // One byte more than the 500 asked for, which keeps the text terminated.
            char buf1[501] = {0};
            gk_listbox_query_text(n.window, (unsigned)index, buf1, 500);
            if (id && gk_class_is(n.window, "#2")) {
                // A combo box reports a choice only when its text is the item's.
                char* text = gk_window_get_text(n.window);
                bool same = text && *text && *buf1 && std::strncmp(text, buf1, 500) == 0;
                // Freed before the test, so that both ways out release it.
                gk_free(text);
                if (!same) continue;
            }
            _recursing = 1;
            result = ((int (*)(HWND, int, void*))n.func)(n.window, index, n.data);
            _recursing = 0;
            return result;
        }
        case 2: {
            if (n.message != kValueChanged) continue;
            int r = slider_rule(n, hWnd, 1);
            if (r == -2) continue;
            return r == -3 ? result : r;
        }
        default: continue;
        }
    }
    return result;
}

// ---- Button procedure and tooltips ------------------------------------------

namespace {

// The address returned serves as a ticket in a posted message; by the time it arrives the node may
// be gone, so it goes through still_there first.
_sighandler* first_clicked(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    for (_sighandler* n = Root; n; n = n->next)
        if (n->message == WM_COMMAND && n->window == hWnd) return n;
    return nullptr;
}

bool still_there(_sighandler* node, HWND hWnd, Node* out) {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    // The posted address is only compared with live nodes and not followed, so a node freed in the
    // meantime does no harm. The fields are copied under the lock and the handler runs after it is
    // released.
    for (_sighandler* n = Root; n; n = n->next)
        if (n == node && n->message == WM_COMMAND && n->window == hWnd) {
            *out = {n->message, n->window, n->signalfunction, n->data};
            return true;
        }
    return false;
}

// Posted and not called directly, so the button finishes its own handling of the key or mouse
// message before the handler runs. Without a handler nothing is posted.
void post_click(HWND hWnd) {
    if (_sighandler* n = first_clicked(hWnd)) WinPostMsg(hWnd, WM_USER, MPFROMP(n), 0);
}

void destroy_bubble() {
    // Zeroing the handle makes a second call harmless, which matters because leaving, replacing
    // and destroying all come here.
    if (hwndBubble) {
        WinDestroyWindow(hwndBubble);
        hwndBubble = 0;
    }
}

void show_bubble(HWND hWnd, const char* text) {
    destroy_bubble();
    hwndBubbleLast = hWnd;
    // Created with no size and not shown; the font has to be set before the text can be measured
    // and the window placed.
    hwndBubble = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", SS_TEXT | DT_CENTER | DT_VCENTER, 0, 0, 0, 0, HWND_DESKTOP,
                                 HWND_TOP, 0, nullptr, nullptr);
    if (!hwndBubble) return;
    gk_window_set_font(hwndBubble, DefaultFont);
    LONG yellow = CLR_YELLOW;
    WinSetPresParam(hwndBubble, PP_BACKGROUNDCOLORINDEX, sizeof yellow, &yellow);
    WinSetWindowText(hwndBubble, text);
    POINTL box[TXTBOX_COUNT] = {};
    HPS hps = WinGetPS(hwndBubble);
    GpiQueryTextBox(hps, (LONG)std::strlen(text), text, TXTBOX_COUNT, box);
    WinReleasePS(hps);
    PFNWP old = WinSubclassWindow(hwndBubble, _BubbleProc);
    // This window's user pointer holds the previous procedure itself and not a toolkit record, so
    // gk_record must not be used on it.
    WinSetWindowPtr(hwndBubble, QWP_USER, (PVOID)old);
    // The 8 extra pixels leave 4 on each side of the text.
    LONG width = box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x + 8;
    LONG height = box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y + 8;
    POINTL corner{0, 0};
    WinMapWindowPoints(hWnd, HWND_DESKTOP, &corner, 1);
    // The corner is the button's lower left, so the tooltip hangs below it: a button bottom at 300
    // and a height of 20 put it from 280 to 300.
    WinSetWindowPos(hwndBubble, HWND_TOP, corner.x, corner.y - height, width, height,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
}

}  // namespace

MRESULT _BubbleProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto old = (PFNWP)WinQueryWindowPtr(hWnd, QWP_USER);
    MRESULT r = old ? old(hWnd, msg, mp1, mp2) : WinDefWindowProc(hWnd, msg, mp1, mp2);
    if (msg == WM_PAINT) {
        RECTL rc;
        WinQueryWindowRect(hWnd, &rc);
        // The static control has already painted and validated the window, so the border is drawn
        // through an ordinary presentation space on top.
        HPS hps = WinGetPS(hWnd);
        GpiSetColor(hps, CLR_BLACK);
        POINTL p{rc.xLeft, rc.yBottom};
        GpiMove(hps, &p);
        POINTL q{rc.xRight - 1, rc.yTop - 1};
        GpiBox(hps, DRO_OUTLINE, &q, 0, 0);
        WinReleasePS(hps);
    }
    return r;
}

// The button's record must be a _bubblebutton, as the tooltip text and previous procedure are read
// from it.
MRESULT _BtProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* bubble = (_bubblebutton*)gk_record(hWnd);
    if (!bubble) return WinDefWindowProc(hWnd, msg, mp1, mp2);
    PFNWP oldproc = bubble->pOldProc;
    auto passon = [&] { return oldproc ? oldproc(hWnd, msg, mp1, mp2) : WinDefWindowProc(hWnd, msg, mp1, mp2); };
    bool disabled = gk_window_get_data(hWnd, "_gk_disabled") != nullptr;
    switch (msg) {
    case WM_BUTTON1UP:
        if (WinIsWindowEnabled(hWnd) && !disabled) post_click(hWnd);
        return passon();
    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
        if (ch == 13 || ch == 32) {
            // Only the key going down counts, so pressing and releasing Enter or Space does not
            // click twice.
            if (!disabled && !(fs & KC_KEYUP)) post_click(hWnd);
            return passon();
        }
        if (ch == 9) {
            if (!(fs & KC_KEYUP)) {
                if (fs & KC_SHIFT) _shift_focus_back(hWnd);
                else _shift_focus(hWnd);
                WinSendMsg(hWnd, BM_SETDEFAULT, 0, 0);
            }
            // Tab is consumed on release as well, so the button does not see half a keystroke.
            return 0;
        }
        // The virtual key field has a meaning only when KC_VIRTUALKEY is set.
        if (!(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY)) {
            if (vk == VK_LEFT || vk == VK_UP) return _shift_focus_back(hWnd), MRFROMLONG(0);
            if (vk == VK_RIGHT || vk == VK_DOWN) return _shift_focus(hWnd), MRFROMLONG(0);
        }
        return passon();
    }
    case WM_USER:
        // A non-zero mp1 is the ticket from post_click. A handler disconnected since then is not
        // called.
        if (mp1) {
            Node n{};
            if (still_there((_sighandler*)PVOIDFROMMP(mp1), hWnd, &n)) ((int (*)(HWND, void*))n.func)(n.window, n.data);
            // The handler may have destroyed the button.
            if (!WinIsWindow(0, hWnd)) return 0;
        }
        return passon();
    case WM_SETFOCUS:
        // The low word of mp2 is zero when focus is being lost: the default look is taken off, and
        // only gaining focus reaches the handlers.
        if (!LONGFROMMP(mp2))
            WinSendMsg(hWnd, BM_SETDEFAULT, 0, 0);
        else
            _run_event(hWnd, msg, mp1, mp2);
        return passon();
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK:
        // Being disabled is a mark in the window's data, so the platform would still show the
        // press if it were not stopped here.
        if (disabled) return 0;
        return passon();
    case WM_MOUSEENTER:
        if (bubble->bubbletext[0]) show_bubble(hWnd, bubble->bubbletext);
        return passon();
    case WM_MOUSELEAVE: destroy_bubble(); return passon();
    case WM_DESTROY:
        if (hwndBubbleLast == hWnd) destroy_bubble();
        return passon();
    default: return passon();
    }
}

// ---- Text controls ------------------------------------------------------------

namespace {

// These classes get the Copy, Cut and Paste menu and its commands; text_command must know how to
// serve each class added here.
bool editable(HWND hWnd) {
    return gk_class_is(hWnd, "#2") || gk_class_is(hWnd, "#6") || gk_class_is(hWnd, "#10") || gk_class_is(hWnd, "#32");
}

HWND context_menu = 0;  // the last one built; it goes when the next one comes

void show_context_menu(HWND hWnd) {
    if (context_menu) WinDestroyWindow(context_menu);
    // The menu is still needed after this function returns, so it cannot be destroyed at the end;
    // the next call does it.
    HWND menu = context_menu = gk_menu_new(0);
    bool mle = gk_class_is(hWnd, "#10");
    // A multi-line edit is asked for its own read-only state, while the other classes go by the
    // toolkit's disabled mark.
    bool writable = mle ? !LONGFROMMR(WinSendMsg(hWnd, MLM_QUERYREADONLY, 0, 0)) : !gk_window_get_data(hWnd, "_gk_disabled");
    if (mle && writable) {
        // The numbers 1001 to 1005 are the command ids text_command switches on, so both places
        // must change together.
        gk_menu_append_item(menu, "Undo", 1004, 0, TRUE, FALSE, 0);
        gk_menu_append_item(menu, "", 0, 0, TRUE, FALSE, 0);
    }
    gk_menu_append_item(menu, "Copy", 1002, 0, TRUE, FALSE, 0);
    if (writable) {
        gk_menu_append_item(menu, "Cut", 1001, 0, TRUE, FALSE, 0);
        gk_menu_append_item(menu, "Paste", 1003, 0, TRUE, FALSE, 0);
    }
    gk_menu_append_item(menu, "", 0, 0, TRUE, FALSE, 0);
    gk_menu_append_item(menu, "Select All", 1005, 0, TRUE, FALSE, 0);
    WinSetFocus(HWND_DESKTOP, hWnd);
    LONG x, y;
    gk_pointer_query_pos(&x, &y);
    gk_menu_popup(&menu, hWnd, (int)x, (int)y);
}

MRESULT text_command(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A command outside the menu's own ids goes on to the previous procedure.
    USHORT cmd = SHORT1FROMMP(mp1);
    if (gk_class_is(hWnd, "#10")) {
        switch (cmd) {
        case 1001: return WinSendMsg(hWnd, MLM_CUT, 0, 0);
        case 1002: return WinSendMsg(hWnd, MLM_COPY, 0, 0);
        case 1003: return WinSendMsg(hWnd, MLM_PASTE, 0, 0);
        case 1004: return WinSendMsg(hWnd, MLM_UNDO, 0, 0);
        case 1005:
            return WinSendMsg(hWnd, MLM_SETSEL, 0, MPFROMLONG(LONGFROMMR(WinSendMsg(hWnd, MLM_QUERYTEXTLENGTH, 0, 0))));
        default: return pass_on(hWnd, msg, mp1, mp2);
        }
    }
    HWND target = hWnd;
    // The clipboard messages are for the combo box's edit field, so its child window is looked up
    // first.
    if (gk_class_is(hWnd, "#2")) target = WinWindowFromID(hWnd, CBID_EDIT);
    if (!target) return pass_on(hWnd, msg, mp1, mp2);
    switch (cmd) {
    case 1001: return WinSendMsg(target, EM_CUT, 0, 0);
    case 1002: return WinSendMsg(target, EM_COPY, 0, 0);
    case 1003: return WinSendMsg(target, EM_PASTE, 0, 0);
    case 1005: return WinSendMsg(hWnd, EM_SETSEL, MPFROM2SHORT(0, WinQueryWindowTextLength(hWnd)), 0);
    default: return pass_on(hWnd, msg, mp1, mp2);
    }
}

void tab(HWND hWnd, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) & KC_SHIFT)
        _shift_focus_back(hWnd);
    else
        _shift_focus(hWnd);
}

bool key_down(MPARAM mp1) { return !(SHORT1FROMMP(mp1) & KC_KEYUP); }

}  // namespace

MRESULT _entryproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* blah = (_window_data*)gk_record(hWnd);
    if (!blah) return WinDefWindowProc(hWnd, msg, mp1, mp2);
    switch (msg) {
    case WM_COMMAND:
        if (editable(hWnd)) return text_command(hWnd, msg, mp1, mp2);
        break;
    case WM_CONTEXTMENU:
        if (editable(hWnd)) show_context_menu(hWnd);
        break;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        // A click on this class is announced as gaining focus, with the same TRUE in mp2 as the
        // real message.
        if (gk_class_is(hWnd, "#32")) _run_event(hWnd, WM_SETFOCUS, 0, MPFROMLONG(TRUE));
        break;
    case WM_SETFOCUS: _run_event(hWnd, msg, mp1, mp2); break;
    case WM_CONTROL:
        if (gk_class_is(hWnd, "#38")) _run_event(hWnd, msg, mp1, mp2);
        break;
    case WM_SIZE:
        // Posted, so the slider handles its new size first and the arm is then set against the new
        // scale.
        if (gk_class_is(hWnd, "#38")) WinPostMsg(hWnd, WM_USER + 7, 0, 0);
        break;
    case WM_USER + 7:
        if (gk_class_is(hWnd, "#38"))
            WinSendMsg(hWnd, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                       MPFROMLONG((uintptr_t)gk_window_get_data(hWnd, "_gk_slider_value")));
        break;
    case WM_CHAR: {
        // Key handlers come first, and a result of 1 keeps the key from tabbing, the default
        // button and the control.
        if (_run_event(hWnd, msg, mp1, mp2) == 1) return MRFROMLONG(1);
        USHORT ch = SHORT1FROMMP(mp2);
        if (ch == 9) {
            if (key_down(mp1)) tab(hWnd, mp1);
            return 0;
        }
        if (ch == 13) {
            // Enter triggers the window's default button and then still reaches the control.
            if (key_down(mp1) && blah->clickdefault) _click_default(blah->clickdefault);
            break;
        }
        if (ch == 0x11B) return MRFROMLONG(1);
        break;
    }
    default: break;
    }
    return pass_on(hWnd, msg, mp1, mp2);
}

MRESULT _spinentryproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only the edit menu and its commands are shared; focus and keys stay with the control's own
    // procedure.
    if (msg == WM_COMMAND || msg == WM_CONTEXTMENU) return _entryproc(hWnd, msg, mp1, mp2);
    return pass_on(hWnd, msg, mp1, mp2);
}

MRESULT _mleproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // While the thumb is dragged, each tracking step is repeated as a final position so the text
    // scrolls along. The sent message comes back through here with the other code, so it does not
    // repeat itself.
    if (msg == WM_VSCROLL && SHORT2FROMMP(mp2) == SB_SLIDERTRACK)
        WinSendMsg(hWnd, WM_VSCROLL, mp1, MPFROM2SHORT(SHORT1FROMMP(mp2), SB_SLIDERPOSITION));
    return _entryproc(hWnd, msg, mp1, mp2);
}

MRESULT _comboentryproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND:
    case WM_CONTEXTMENU: return _entryproc(hWnd, msg, mp1, mp2);
    case WM_SETFOCUS: _run_event(hWnd, msg, mp1, mp2); break;
    // Tab and Enter get no special treatment here and are passed on, unlike in _comboproc.
    case WM_CHAR:
        if (_run_event(hWnd, msg, mp1, mp2) == 1 || SHORT1FROMMP(mp2) == 0x11B) return MRFROMLONG(1);
        break;
    default: break;
    }
    return pass_on(hWnd, msg, mp1, mp2);
}

MRESULT _comboproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* blah = (_window_data*)gk_record(hWnd);
    if (!blah) return WinDefWindowProc(hWnd, msg, mp1, mp2);
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        // A handler that returns 1 stops both the focus announcement and the platform's handling
        // of the click.
        if (_run_event(hWnd, msg, mp1, mp2) == 1) return MRFROMLONG(1);
        _run_event(hWnd, WM_SETFOCUS, 0, MPFROMLONG(TRUE));
        break;
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
        if (gk_window_get_data(hWnd, "_gk_disabled")) return MRFROMLONG(1);
        break;
    case WM_PAINT: {
        SWP swp;
        WinQueryWindowPos(hWnd, &swp);
        // Covers the part below the edit field: with a height of 120 and an arrow of 20 the fill
        // stops at 94.
        RECTL below{0, 0, swp.cx, swp.cy - (WinQuerySysValue(HWND_DESKTOP, SV_CYVSCROLLARROW) + 6)};
        // WinGetPS leaves the update region in place, so the control still paints itself
        // afterwards.
        HPS hps = WinGetPS(hWnd);
        WinFillRect(hps, &below, CLR_PALEGRAY);
        WinReleasePS(hps);
        break;
    }
    case WM_SETFOCUS: _run_event(hWnd, msg, mp1, mp2); break;
    case WM_CHAR: {
        USHORT ch = SHORT1FROMMP(mp2);
        if (ch == 9) {
            if (key_down(mp1)) tab(hWnd, mp1);
            return 0;
        }
        if (ch == 13 && key_down(mp1) && blah->clickdefault) _click_default(blah->clickdefault);
        break;
    }
    default: break;
    }
    return pass_on(hWnd, msg, mp1, mp2);
}

MRESULT _TreeProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* blah = (_window_data*)gk_record(hWnd);
    if (!blah) return WinDefWindowProc(hWnd, msg, mp1, mp2);
    if (msg == WM_PAINT) {
        // The tree paints first; otherwise it would cover the frame.
        pass_on(hWnd, msg, mp1, mp2);
        RECTL rc;
        WinQueryWindowRect(hWnd, &rc);
        HPS hps = WinGetPS(hWnd);
        GpiSetColor(hps, CLR_BLACK);
        POINTL p{rc.xLeft + 1, rc.yBottom + 1}, q{rc.xRight - 1, rc.yTop - 1};
        GpiMove(hps, &p);
        GpiBox(hps, DRO_OUTLINE, &q, 0, 0);
        WinReleasePS(hps);
        return 0;
    }
    if (msg == WM_CHAR && SHORT1FROMMP(mp2) == 9) {
        if (key_down(mp1)) tab(hWnd, mp1);
        return 0;
    }
    // Handlers are told of the remaining messages, but their result does not stop the tree from
    // handling them.
    _run_event(hWnd, msg, mp1, mp2);
    return pass_on(hWnd, msg, mp1, mp2);
}

MRESULT _RendProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool press = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN;
    if (press) WinSetFocus(HWND_DESKTOP, _toplevel_window(hWnd));
    int res = _run_event(hWnd, msg, mp1, mp2);
    // A press always ends here: 0 only if a handler returned 0, and 1 both for other results and
    // when none ran.
    if (press) return MRFROMLONG(res == 0 ? 0 : 1);
    return WinDefWindowProc(hWnd, msg, mp1, mp2);
}

MRESULT _percentproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Posted for the same reason as in _entryproc: the bar must have its new size before its range
    // is asked for.
    if (msg == WM_SIZE) WinPostMsg(hWnd, WM_USER + 7, 0, 0);
    if (msg == WM_USER + 7) {
        unsigned range = gk_percent_query_range(hWnd);
        auto value = (unsigned)(uintptr_t)gk_window_get_data(hWnd, "_gk_percent_value");
        // The stored value is in thousandths: 250 with a range of 200 gives 50. Integer division
        // would turn anything below 1000 into 0.
        auto pos = (unsigned)((double)value / 1000.0 * range);
        WinSendMsg(hWnd, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMLONG(pos));
    }
    return pass_on(hWnd, msg, mp1, mp2);
}

MRESULT _statusproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* blah = (_window_data*)gk_record(hWnd);
    if (!blah || !blah->oldproc) return WinDefWindowProc(hWnd, msg, mp1, mp2);
    // Painting is done entirely here, so the previous procedure gets every message but this one.
    if (msg != WM_PAINT) return blah->oldproc(hWnd, msg, mp1, mp2);
    RECTL rc;
    HPS hps = WinBeginPaint(hWnd, 0, &rc);
    // WinBeginPaint returned only the area needing repair, while the border and text are laid out
    // over the whole window.
    WinQueryWindowRect(hWnd, &rc);
    WinFillRect(hps, &rc, CLR_PALEGRAY);
    auto line = [&](LONG x1, LONG y1, LONG x2, LONG y2, LONG color) {
        GpiSetColor(hps, color);
        POINTL a{x1, y1}, b{x2, y2};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
    };
    LONG top = rc.yTop - 1, right = rc.xRight - 1;
    // Dark lines at the top and left with white ones at the right and bottom make the field look
    // sunken.
    line(rc.xLeft, top, right, top, CLR_DARKGRAY);
    line(rc.xLeft, rc.yBottom, rc.xLeft, top, CLR_DARKGRAY);
    line(right, rc.yBottom + 1, right, top, CLR_WHITE);
    line(rc.xLeft, rc.yBottom, right, rc.yBottom, CLR_WHITE);
    char text[1024] = {0};
    WinQueryWindowText(hWnd, sizeof text, text);
    RECTL inner{rc.xLeft + 3, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1};
    WinDrawText(hps, -1, text, &inner, CLR_BLACK, CLR_PALEGRAY, DT_VCENTER | DT_TEXTATTRS);
    WinEndPaint(hps);
    return MRFROMLONG(1);
}

// The buffer must hold 128 bytes. It is left alone when the window has no font set on itself, so
// callers put their default in it beforehand.
void _GetPPFont(HWND hwnd, char* buff) {
    ULONG id;
    char font[128];
    ULONG n = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &id, sizeof font, font, QPF_NOINHERIT);
    if (n) {
        // The length can equal the buffer size, so the terminator goes at 127 at the latest.
        font[std::min<ULONG>(n, sizeof font - 1)] = 0;
        std::strcpy(buff, font);
    }
}

// ---- Splitbars ------------------------------------------------------------------

int _TrackRectangle(HWND hwndBase, RECTL* rclTrack, RECTL* rclBounds) {
    if (!rclTrack) return 0;
    TRACKINFO track{};
    track.cxBorder = track.cyBorder = 1;
    track.cxGrid = track.cyGrid = 1;
    track.cxKeyboard = track.cyKeyboard = 8;
    // The bounds are in desktop coordinates, unlike the rectangle to track, which is mapped just
    // below.
    track.rclBoundary = rclBounds ? *rclBounds : RECTL{-3000, -3000, 3000, 3000};
    track.rclTrack = *rclTrack;
    WinMapWindowPoints(hwndBase, HWND_DESKTOP, (PPOINTL)&track.rclTrack, 2);
    // Equal minimum and maximum sizes let the rectangle move but not change size.
    track.ptlMinTrackSize = POINTL{track.rclTrack.xRight - track.rclTrack.xLeft, track.rclTrack.yTop - track.rclTrack.yBottom};
    track.ptlMaxTrackSize = track.ptlMinTrackSize;
    track.fs = TF_MOVE | TF_ALLINBOUNDARY;
    BOOL ret = WinTrackRect(HWND_DESKTOP, 0, &track);
    // The result stays in desktop coordinates and is written only when tracking was completed, so
    // the caller has to map it back.
    if (ret) *rclTrack = track.rclTrack;
    return ret;
}

MRESULT _splitwndproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The entry points at a float kept elsewhere, and a finished drag writes the new share
    // straight into it. Type 0 is an upright bar dividing left from right, any other a level one,
    // and start is the bar's offset in pixels.
    auto* percent = (float*)gk_window_get_data(hWnd, "_gk_percent");
    int type = (int)(uintptr_t)gk_window_get_data(hWnd, "_gk_type");
    int start = (int)(intptr_t)gk_window_get_data(hWnd, "_gk_start");
    SWP swp;
    switch (msg) {
    case WM_ACTIVATE:
    case WM_SETFOCUS: return 0;
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hWnd, 0, &rcl);
        WinQueryWindowPos(hWnd, &swp);
        POINTL a, b;
        // The bar is 4 pixels thick, and the box includes its far edge, hence the 3.
        if (type == 0) a = POINTL{start, 0}, b = POINTL{start + 3, swp.cy - 1};
        else a = POINTL{0, start}, b = POINTL{swp.cx - 1, start + 3};
        GpiSetColor(hps, CLR_PALEGRAY);
        GpiMove(hps, &a);
        GpiBox(hps, DRO_OUTLINEFILL, &b, 0, 0);
        WinEndPaint(hps);
        return 0;
    }
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, type == 0 ? SPTR_SIZEWE : SPTR_SIZENS, FALSE));
        return 0;
    case WM_BUTTON1DOWN: {
        if (!percent) return 0;
        WinQueryWindowPos(hWnd, &swp);
        RECTL rclFrame{0, 0, swp.cx, swp.cy};
        RECTL rclBounds = rclFrame;
        WinMapWindowPoints(hWnd, HWND_DESKTOP, (PPOINTL)&rclBounds, 2);
        // Here the far edge lies outside the rectangle, so the same thickness is written as 4.
        RECTL rclTrack = type == 0 ? RECTL{start, 0, start + 4, swp.cy} : RECTL{0, start, swp.cx, start + 4};
        if (!_TrackRectangle(hWnd, &rclTrack, &rclBounds)) return 0;
        // Back to the window's own coordinates.
        POINTL origin{0, 0};
        WinMapWindowPoints(hWnd, HWND_DESKTOP, &origin, 1);
        int width = swp.cx, height = swp.cy;
        if (type == 0) {
            int p = rclTrack.xLeft - origin.x;
            // The bar's own 4 pixels are not shared out: at width 404, position 100 gives 100 /
            // 400, or 25 percent. The width test keeps the divisor above 1.
            if (width > 5 && p < width - 4) *percent = (float)p / (float)(width - 4) * 100.0f;
        } else {
            int p = rclTrack.yBottom - origin.y;
            // Positions count from the bottom but the share from the top, so height 204 and
            // position 50 give 100 - 25 = 75.
            if (height > 5 && p < height - 4) *percent = 100.0f - (float)p / (float)(height - 4) * 100.0f;
        }
        // Runs even when the share was left as it was, which lays the panes out again at the old
        // division.
        _handle_splitbar_resize(hWnd, *percent, type, width, height);
        return 0;
    }
    default: return WinDefWindowProc(hWnd, msg, mp1, mp2);
    }
}
