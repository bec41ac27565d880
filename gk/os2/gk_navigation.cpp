// Keyboard focus travel: Tab and Shift+Tab walk the focusable controls of a
// top-level window in layout order, and Enter clicks a default window.
#include "gk_internal.h"

namespace {

// Finds the next control to focus by walking the box tree recursively and remembering in lasthwnd
// the last control that could take the focus. When the walk reaches the focused control, the one
// remembered just before it gets the focus; move starts the walk and handles the wrap when there
// was none. Separate functions record a window's default control and click one through its handler
// in the shared signal list.
struct Walk {
    HWND lasthwnd = 0;
    HWND firsthwnd = 0;
    int finish_searching = 0;
};
Walk forward_walk, backward_walk;

_box* box_of_page(HWND notebook) {
    unsigned page = gk_notebook_page_query(notebook);
    HWND pagehwnd = page ? (HWND)LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), 0)) : 0;
    return pagehwnd ? gk_box_of(pagehwnd) : nullptr;
}

// Walks one box; true once the focus has moved.
bool walk(_box* box, HWND focused, Walk& w, bool forward) {
    bool vert = box->type == 1;
    // Forward takes a vertical box from index 0 up and other boxes from the last index down;
    // backward is the reverse. With three items, forward visits 0, 1, 2 in a vertical box.
    bool table_order = forward == vert;
    for (int k = 0; k < box->count; k++) {
        const _item& item = box->items[table_order ? k : box->count - 1 - k];
        HWND h = item.hwnd;
        if (!h) continue;
        if (item.type == 0) {
            if (_box* inner = gk_box_of(h)) {
                if (walk(inner, focused, w, forward)) return true;
                continue;
            }
        }
        if (h == focused) {
            // lasthwnd starts as the focused window, so equality means no candidate came before
            // it. With A, B, C visited in that order, focus on B moves to A, while focus on A
            // walks on to C, which move then picks.
            if (w.lasthwnd != focused) {
                WinSetFocus(HWND_DESKTOP, w.lasthwnd);
                return true;
            }
            w.finish_searching = 1;
        }
        if (_validate_focus(h)) {
            w.lasthwnd = h;
            if (!w.firsthwnd) w.firsthwnd = h;
            continue;
        }
        if (gk_class_is(h, "#40")) {
            if (_box* page = box_of_page(h))
                if (walk(page, focused, w, forward)) return true;
        } else if (forward && vert && gk_class_is(h, SplitbarClassName)) {
            for (const char* side : {"_gk_bottomright", "_gk_topleft"}) {
                auto sidebox = (HWND)(uintptr_t)gk_window_get_data(h, side);
                if (_box* b = sidebox ? gk_box_of(sidebox) : nullptr)
                    if (walk(b, focused, w, forward)) return true;
            }
        }
    }
    return false;
}

void move(HWND handle, Walk& w, bool forward) {
    HWND top = _toplevel_window(handle);
    HWND client = WinWindowFromID(top, FID_CLIENT);
    _box* box = client ? gk_box_of(client) : (_box*)gk_record(top);
    if (!box) return;
    w = Walk{handle, 0, 0};
    if (walk(box, handle, w, forward)) return;
    // Nothing before the focused window: wrap to the last one of the walk.
    if (w.lasthwnd && w.lasthwnd != handle) WinSetFocus(HWND_DESKTOP, w.lasthwnd);
}

}  // namespace

void _shift_focus(HWND handle) { move(handle, forward_walk, true); }
void _shift_focus_back(HWND handle) { move(handle, backward_walk, false); }

void _click_default(HWND handle) {
    if (!gk_class_is(handle, "#3")) {
        WinSetFocus(HWND_DESKTOP, handle);
        return;
    }
    void* func = nullptr;
    void* data = nullptr;
    {
        // The handler is copied out under the lock and called after it is released.
        std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
        for (_sighandler* n = Root; n; n = n->next)
            if (n->message == WM_COMMAND && n->window == handle) {
                func = n->signalfunction;
                data = n->data;
                break;
            }
    }
    if (func) ((int (*)(HWND, void*))func)(handle, data);
}

void gk_window_click_default(HWND window, HWND next) {
    if (auto* blah = (_window_data*)gk_record(window)) blah->clickdefault = next;
}

void gk_window_default(HWND window, HWND defaultitem) {
    HWND client = WinWindowFromID(window, FID_CLIENT);
    if (_box* thisbox = client ? gk_box_of(client) : nullptr) thisbox->defaultitem = defaultitem;
}
