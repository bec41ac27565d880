// Which windows take the focus, and where it goes when a window is shown.
#include <cstring>

#include "gk_internal.h"

// Finds the window that takes the keyboard focus when a frame is shown. The search starts at the
// box of the frame's client and goes depth-first through nested boxes, the top page of a notebook
// and the two sides of a splitbar. Other windows qualify when they are enabled, not marked
// "_gk_disabled" and of a listed class. If the client's box names a default item, only that window
// will do; if nothing qualifies, the focus is left alone.
int _validate_focus(HWND handle) {
    if (!handle || !WinIsWindowEnabled(handle) || gk_window_get_data(handle, "_gk_disabled")) return 0;
    static const char* const focusable[] = {"#2", "#3", "#6", "#7", "#10", "#32", "#37", "#38"};
    for (const char* cls : focusable)
        if (gk_class_is(handle, cls)) return 1;
    return 0;
}

namespace {

// The forward walk: vertical boxes in table order, the others in reverse.
// Returns the first focusable window met (or the default item, when given).
HWND walk_forward(_box* box, HWND defaultitem) {
    bool vert = box->type == 1;
    for (int i = 0; i < box->count; i++) {
        const _item& item = box->items[vert ? i : box->count - 1 - i];
        HWND h = item.hwnd;
        if (!h) continue;
        if (item.type == 0) {
            // A nested box is searched but never tested itself; an item of type 0 without a box
            // falls through to the tests for controls.
            if (_box* child = gk_box_of(h)) {
                if (HWND found = walk_forward(child, defaultitem)) return found;
                continue;
            }
        }
        if (_validate_focus(h)) {
            if (!defaultitem || h == defaultitem) return h;
            continue;
        }
        if (gk_class_is(h, "#40")) {
            ULONG page = LONGFROMMR(WinSendMsg(h, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, BKA_MAJOR)));
            HWND pagehwnd = page ? (HWND)LONGFROMMR(WinSendMsg(h, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), 0)) : 0;
            if (_box* pagebox = pagehwnd ? gk_box_of(pagehwnd) : nullptr)
                if (HWND found = walk_forward(pagebox, defaultitem)) return found;
        } else if (vert && gk_class_is(h, SplitbarClassName)) {
            // The bottom or right side is searched first, so its controls win over those on the
            // other side.
            for (const char* side : {"_gk_bottomright", "_gk_topleft"}) {
                HWND sidebox = (HWND)(uintptr_t)gk_window_get_data(h, side);
                if (_box* b = sidebox ? gk_box_of(sidebox) : nullptr)
                    if (HWND found = walk_forward(b, defaultitem)) return found;
            }
        }
    }
    return 0;
}

}  // namespace

int _initial_focus(HWND handle) {
    HWND client = WinWindowFromID(handle, FID_CLIENT);
    if (!client) return 1;
    _box* thisbox = gk_box_of(client);
    if (!thisbox) return 0;
    if (HWND target = walk_forward(thisbox, thisbox->defaultitem)) WinSetFocus(HWND_DESKTOP, target);
    return 0;
}
