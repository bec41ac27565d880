// Top-level windows, their frame and client procedures, the box and
// splitbar procedures, and the window operations the core relies on.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "gk_internal.h"

namespace {
// Set while a client procedure runs the dispatcher: messages that arrive
// meanwhile are not dispatched again.
std::atomic<int> command_active{0};

MRESULT pass_on(PFNWP oldproc, HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return oldproc ? oldproc(hWnd, msg, mp1, mp2) : WinDefWindowProc(hWnd, msg, mp1, mp2);
}
}  // namespace

// Client procedure of the top-level windows. The dispatcher sees the message first and its answer
// is kept in result; the switch then does the toolkit's own work. At the end an answer other than
// -1 replaces default processing, but cases that return directly, such as a Tab key, ignore it.
MRESULT _wndproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* mybox = (_box*)gk_record(hWnd);
    int result = -1;
    int expected = 0;
    // A message that arrives during a dispatch keeps result at -1 and still goes through the
    // switch. If a handler resizes the window, the nested WM_SIZE is therefore laid out but not
    // reported to _run_event.
    if (command_active.compare_exchange_strong(expected, 1)) {
        result = _run_event(hWnd, msg, mp1, mp2);
        command_active = 0;
    }
    switch (msg) {
    case WM_ERASEBACKGROUND: return 0;
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING) {
            auto* psn = (PPAGESELECTNOTIFY)PVOIDFROMMP(mp2);
            HWND pagehwnd = psn ? (HWND)LONGFROMMR(WinSendMsg(psn->hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(psn->ulPageIdNew), 0)) : 0;
            _box* pagebox = pagehwnd ? gk_box_of(pagehwnd) : nullptr;
            if (psn && psn->ulPageIdNew != psn->ulPageIdCur && pagebox) {
                RECTL rc;
                WinQueryWindowRect(psn->hwndBook, &rc);
                // The message turns the notebook's rectangle into that of a page, in place, so the
                // incoming page is laid out at its real size before it is selected.
                WinSendMsg(psn->hwndBook, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(TRUE));
                _do_resize(pagebox, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
            }
        }
        break;
    case WM_MENUEND:
        if (hwndEmph && pCoreEmph)
            WinSendMsg(hwndEmph, CM_SETRECORDEMPHASIS, MPFROMP(pCoreEmph), MPFROM2SHORT(FALSE, CRA_SOURCE));
        hwndEmph = 0;
        pCoreEmph = nullptr;
        break;
    case WM_CHAR:
        if (SHORT1FROMMP(mp2) == '\t') {
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) {
                if (SHORT1FROMMP(mp1) & KC_SHIFT)
                    _shift_focus_back(hWnd);
                else
                    _shift_focus(hWnd);
            }
            // Reached for the key's release too, so press and release together move the focus once
            // and the default procedure sees neither.
            return 0;
        }
        break;
    case WM_PAINT: {
        RECTL rc;
        WinEndPaint(WinBeginPaint(hWnd, 0, &rc));
        break;
    }
    case WM_MINMAXFRAME: {
        auto* swp = (PSWP)PVOIDFROMMP(mp1);
        if (!mybox || !swp) break;
        if (swp->fl & SWP_MINIMIZE) {
            // While this is 1, WM_SIZE skips the layout, so the children are not squeezed into the
            // minimised size; restoring sets it back to 0.
            mybox->flags = 1;
        } else if (swp->fl & SWP_RESTORE) {
            if (!mybox->titlebar && mybox->hwndtitle) WinSetParent(mybox->hwndtitle, HWND_OBJECT, FALSE);
            mybox->flags = 0;
        } else if (swp->fl & SWP_MAXIMIZE) {
            SWP frame;
            WinQueryWindowPos(WinQueryWindow(hWnd, QW_PARENT), &frame);
            if (frame.cx == swp->cx && frame.cy == swp->cy) return 0;
            mybox->flags = 0;
            WinShowWindow(hWnd, FALSE);
            _do_resize(mybox, swp->cx, swp->cy);
            if (mybox->count == 1 && mybox->items[0].type == 0)
                if (_box* inner = gk_box_of(mybox->items[0].hwnd))
                    for (int z = 0; z < inner->count; z++) _check_resize_notebook(inner->items[z].hwnd);
            WinShowWindow(hWnd, TRUE);
        }
        break;
    }
    case WM_SIZE:
        if (!SHORT1FROMMP(mp2) && !SHORT2FROMMP(mp2)) return MRFROMLONG(1);
        if (mybox && mybox->flags != 1) {
            WinShowWindow(hWnd, FALSE);
            _do_resize(mybox, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
            WinShowWindow(hWnd, TRUE);
        }
        break;
    case WM_USER:
        if (mp1) ((void (*)(void*))PVOIDFROMMP(mp1))(PVOIDFROMMP(mp2));
        break;
    case WM_CLOSE:
        // With no answer from a handler the frame, the client's parent, is destroyed. Any other
        // answer, 0 included, leaves the decision with the handler and goes back to the sender.
        if (result == -1) {
            gk_window_destroy(WinQueryWindow(hWnd, QW_PARENT));
            return MRFROMLONG(1);
        }
        break;
    case WM_DESTROY:
        _free_window_memory(hWnd);
        gk_signal_disconnect_by_window(_toplevel_window(hWnd));
        break;
    default: break;
    }
    if (result != -1) return MRFROMLONG(result);
    return WinDefWindowProc(hWnd, msg, mp1, mp2);
}

// Subclass procedure of the frame. The old procedure runs first because it fills in the tracking
// data whose minimum size is then lowered to 8 by 8.
MRESULT _sizeproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* blah = (_window_data*)gk_record(hWnd);
    PFNWP oldproc = blah ? blah->oldproc : nullptr;
    MRESULT r = pass_on(oldproc, hWnd, msg, mp1, mp2);
    // A window without a visible title bar may be made as small as it likes.
    if (msg == WM_QUERYTRACKINFO && mp2) {
        _box* mybox = gk_box_of(WinWindowFromID(hWnd, FID_CLIENT));
        if (mybox && !mybox->titlebar) ((PTRACKINFO)PVOIDFROMMP(mp2))->ptlMinTrackSize = POINTL{8, 8};
    }
    // The frame's own record goes with it; the client releases the rest.
    if (msg == WM_DESTROY) _free_window_memory(hWnd);
    return r;
}

// Control notifications go to the dispatcher, whose answer is ignored, and then on to the old
// procedure. The record goes last, since oldproc is read from it.
MRESULT _boxproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* blah = (_box*)gk_record(hWnd);
    if (msg == WM_CONTROL) _run_event(hWnd, msg, mp1, mp2);
    MRESULT r = pass_on(blah ? blah->oldproc : nullptr, hWnd, msg, mp1, mp2);
    // A box destroyed outside any box (never packed, or by the platform
    // alone) still takes its record along.
    if (msg == WM_DESTROY) _free_window_memory(hWnd);
    return r;
}

// Returns the frame, or 0 with both records freed. On success the records belong to the windows:
// on WM_DESTROY _sizeproc releases newdata and _wndproc releases newbox.
HWND gk_window_new(HWND owner, const char* title, ULONG flStyle) {
    auto* newbox = (_box*)std::calloc(1, sizeof(_box));
    auto* newdata = (_window_data*)std::calloc(1, sizeof(_window_data));
    if (!newbox || !newdata) {
        std::free(newbox);
        std::free(newdata);
        return 0;
    }
    newbox->type = 1;
    ULONG flags = flStyle | FCF_NOBYTEALIGN;
    // The platform is asked for a title bar in either case; newbox->titlebar remembers whether the
    // caller wanted it, and an unwanted one is moved under HWND_OBJECT once the frame exists.
    if (flags & FCF_TITLEBAR)
        newbox->titlebar = 1;
    else
        flags |= FCF_TITLEBAR;
    if (!(flStyle & FCF_SHELLPOSITION)) newdata->flags |= 1;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(owner, 0, &flags, ClassName, title, 0, 0, 0, &client);
    if (!frame) {
        std::free(newbox);
        std::free(newdata);
        return 0;
    }
    newbox->hwndtitle = WinWindowFromID(frame, FID_TITLEBAR);
    if (!newbox->titlebar && newbox->hwndtitle) WinSetParent(newbox->hwndtitle, HWND_OBJECT, FALSE);
    newdata->oldproc = WinSubclassWindow(frame, _sizeproc);
    WinSetWindowPtr(frame, QWP_USER, newdata);
    WinSetWindowPtr(client, QWP_USER, newbox);
    return frame;
}

void gk_apply_colors(HWND window, ULONG fore, ULONG back) {
    auto apply = [&](ULONG value, ULONG rgb_id, ULONG index_id) {
        if ((value & 0xF0000000u) == 0xF0000000u) {
            // Swaps the lowest and third bytes into the platform's 0x00RRGGBB order and drops the
            // marker bits: 0xF0112233 becomes 0x00332211.
            ULONG rgb = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
            WinSetPresParam(window, rgb_id, sizeof rgb, &rgb);
        } else if (value != 18) {
            // 17 becomes -1, 16 becomes -2 and other values pass through unchanged; 18 does not
            // get here and leaves that colour as it was.
            LONG index = value == 17 ? -1 : value == 16 ? -2 : (LONG)value;
            WinSetPresParam(window, index_id, sizeof index, &index);
        }
    };
    apply(fore, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX);
    apply(back, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX);
}

int gk_window_set_color(HWND window, ULONG fore, ULONG back) {
    gk_window_set_data(window, "_gk_fore", (void*)(uintptr_t)fore);
    gk_window_set_data(window, "_gk_back", (void*)(uintptr_t)back);
    gk_apply_colors(window, fore, back);
    return 0;
}

int gk_window_set_text(HWND window, const char* text) { return WinSetWindowText(window, text); }

// Returns a heap copy that the caller frees, or null without memory. A text of 5 characters gets 7
// zeroed bytes, of which the query may fill 6, terminator included.
char* gk_window_get_text(HWND window) {
    LONG len = WinQueryWindowTextLength(window);
    auto* buf = (char*)std::calloc((size_t)len + 2, 1);
    if (buf) WinQueryWindowText(window, len + 1, buf);
    return buf;
}

int gk_window_set_usize(HWND window, ULONG width, ULONG height) {
    return WinSetWindowPos(window, 0, 0, 0, (LONG)width, (LONG)height, SWP_SHOW | SWP_SIZE);
}

// Climbs from handle itself to the nearest window with a client and returns the height of that
// frame's parent, not of the frame. If the climb reaches the desktop or object window first, the
// screen height is used.
int _get_frame_height(HWND handle) {
    for (HWND w = handle; w > HWND_OBJECT; w = WinQueryWindow(w, QW_PARENT)) {
        if (!WinWindowFromID(w, FID_CLIENT)) continue;
        HWND parent = WinQueryWindow(w, QW_PARENT);
        if (parent == HWND_DESKTOP) return gk_screen_height();
        SWP swp;
        WinQueryWindowPos(parent, &swp);
        return swp.cy;
    }
    return gk_screen_height();
}

void gk_window_get_pos_size(HWND window, LONG* x, LONG* y, ULONG* width, ULONG* height) {
    SWP swp;
    if (!WinQueryWindowPos(window, &swp)) return;
    if (x) *x = swp.x;
    // The platform counts y upwards from the bottom edge; this gives the distance from the top.
    // With a parent height of 768, cy 100 and y 50 the result is 618.
    if (y) *y = _get_frame_height(window) - swp.cy - swp.y;
    if (width) *width = (ULONG)swp.cx;
    if (height) *height = (ULONG)swp.cy;
}

int gk_screen_width() { return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN); }
int gk_screen_height() { return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN); }

// Walks the tree depth first and hands buttons (class #3) the current owner. A box met on the way
// becomes the owner for its descendants and for siblings enumerated after it; the caller's own
// value stays unchanged.
void _fix_button_owner(HWND handle, HWND owner) {
    HENUM henum = WinBeginEnumWindows(handle);
    for (HWND child; (child = WinGetNextWindow(henum)) != 0;) {
        if (gk_class_is(child, "#3") && owner)
            WinSetOwner(child, owner);
        else if (gk_class_is(child, ClassName))
            owner = child;
        _fix_button_owner(child, owner);
    }
    WinEndEnumWindows(henum);
}
