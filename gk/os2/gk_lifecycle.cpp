// Destroying windows and releasing their toolkit memory, showing, hiding and
// minimising, and the two message boxes.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gk_internal.h"

// Takes windows through showing, hiding, minimising and destruction, and asks the user questions
// through message boxes. Destroying a packed window first removes its item from the parent's box,
// so that no later layout meets a dead handle; then the toolkit memory of the window and its
// descendants is released, and only then is the window destroyed, because the release still
// queries it. If the item is not in the parent's filled table, or the smaller table cannot be
// allocated, nothing is destroyed and 0 is returned.
int gk_window_destroy(HWND handle) {
    if (!handle) return -1;
    HWND parent = WinQueryWindow(handle, QW_PARENT);
    _box* thisbox = parent && parent != desktop ? gk_box_of(parent) : nullptr;
    if (thisbox && thisbox->count) {
        int index = -1;
        for (int z = 0; z < thisbox->count; z++)
            if (thisbox->items[z].hwnd == handle) index = z;
        if (index == -1) return 0;
        _item* tmpitem = nullptr;
        if (thisbox->count > 1) {
            tmpitem = (_item*)std::calloc((size_t)thisbox->count - 1, sizeof(_item));
            if (!tmpitem) return 0;
            for (int z = 0, n = 0; z < thisbox->count; z++)
                if (z != index) tmpitem[n++] = thisbox->items[z];
        }
        std::free(thisbox->items);
        thisbox->items = tmpitem;
        thisbox->count--;
    }
    // Packed or not, the window's toolkit memory goes with it: a control that
    // never reached a box has no parent whose release would take it along.
    _free_window_memory(handle);
    return WinDestroyWindow(handle);
}

// Releases the records of a window and, by recursion, of its children. User pointers are cleared
// on the way, so a client handled here through its frame is not freed again when the enumeration
// reaches it.
void _free_window_memory(HWND handle) {
    void* ptr = gk_record(handle);
    gk_signal_disconnect_by_window(handle);
    if (HWND client = WinWindowFromID(handle, FID_CLIENT)) {
        if (_box* clientbox = gk_box_of(client)) {
            std::free(clientbox->items);
            WinSetWindowPtr(client, QWP_USER, nullptr);
            std::free(clientbox);
        }
    }
    if (ptr) {
        // The record can also be a _box, as the next test shows, so oldproc has to sit at the same
        // place in both structures.
        auto* wd = (_window_data*)ptr;
        if (_box* b = gk_box_of(handle)) {
            std::free(b->items);
            b->items = nullptr;
            b->count = 0;
        }
        if (gk_class_is(handle, SplitbarClassName)) {
            // This value is a heap block of its own and must be freed while the named data can
            // still be looked up.
            std::free(gk_window_get_data(handle, "_gk_percent"));
            gk_window_set_data(handle, "_gk_percent", nullptr);
        }
        if (gk_class_is(handle, "#37")) _release_container(handle);
        // The former window procedure is put back before the record that remembers it is freed.
        if (wd->oldproc) WinSubclassWindow(handle, wd->oldproc);
        gk_window_set_data(handle, nullptr, nullptr);
        WinSetWindowPtr(handle, QWP_USER, nullptr);
        std::free(ptr);
    }
    HENUM henum = WinBeginEnumWindows(handle);
    for (HWND child; (child = WinGetNextWindow(henum)) != 0;) _free_window_memory(child);
    WinEndEnumWindows(henum);
}

// Shows and restores the window, and returns the result of the first call only. The focus goes to
// the window itself first, then _initial_focus may pass it on to a control inside.
int gk_window_show(HWND handle) {
    int rc = WinSetWindowPos(handle, 0, 0, 0, 0, 0, SWP_SHOW);
    WinSetWindowPos(handle, 0, 0, 0, 0, 0, SWP_RESTORE);
    _fix_button_owner(_toplevel_window(handle), 0);
    WinSetFocus(HWND_DESKTOP, handle);
    _initial_focus(handle);
    if (HSWITCH hswitch = WinQuerySwitchHandle(handle, 0)) {
        SWCNTRL swcntrl;
        if (WinQuerySwitchEntry(hswitch, &swcntrl) == 0) {
            // Undoes what gk_window_hide did to the entry in the window list.
            swcntrl.uchVisibility = SWL_VISIBLE;
            WinChangeSwitchEntry(hswitch, &swcntrl);
        }
    }
    auto* blah = (_window_data*)gk_record(handle);
    if (WinWindowFromID(handle, FID_CLIENT) && blah && !(blah->flags & 1)) {
        // The first show of a shell-positioned window keeps it on the screen.
        blah->flags |= 1;
        LONG sw = gk_screen_width(), sh = gk_screen_height();
        SWP swp;
        WinQueryWindowPos(handle, &swp);
        LONG newx = swp.x, newy = swp.y;
        // Only a direction that runs over the edge is centred: on a screen 1024 wide, a window 800
        // wide at x 300 would end at 1100 and moves to 112.
        if (swp.x + swp.cx > sw) newx = (sw - swp.cx) / 2;
        if (swp.y + swp.cy > sh) newy = (sh - swp.cy) / 2;
        if (newx != swp.x || newy != swp.y) WinSetWindowPos(handle, 0, newx, newy, 0, 0, SWP_MOVE);
    }
    return rc;
}

int gk_window_hide(HWND handle) {
    if (HSWITCH hswitch = WinQuerySwitchHandle(handle, 0)) {
        SWCNTRL swcntrl;
        if (WinQuerySwitchEntry(hswitch, &swcntrl) == 0) {
            swcntrl.uchVisibility = SWL_INVISIBLE;
            WinChangeSwitchEntry(hswitch, &swcntrl);
        }
    }
    return WinShowWindow(handle, FALSE);
}

int gk_window_minimize(HWND handle) {
    HWND client = WinWindowFromID(handle, FID_CLIENT);
    if (_box* mybox = client ? gk_box_of(client) : nullptr; mybox && !mybox->titlebar && mybox->hwndtitle)
        WinSetParent(mybox->hwndtitle, handle, FALSE);
    // The focus is taken away first, so that no control inside the minimised window keeps it.
    WinSetFocus(HWND_DESKTOP, HWND_DESKTOP);
    return WinSetWindowPos(handle, 0, 0, 0, 0, 0, SWP_MINIMIZE);
}

// Takes a printf format; a null one gives an empty text. Text beyond 1023 bytes is cut, and the
// result is the length of what was shown.
int gk_messagebox(const char* title, const char* format, ...) {
    char outbuf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(outbuf, sizeof outbuf, format ? format : "", args);
    va_end(args);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, outbuf, title, 0, MB_OK | MB_ICONASTERISK | MB_MOVEABLE);
    return (int)std::strlen(outbuf);
}

// Gives 1 for Yes alone; any other outcome, a failure included, counts as no.
int gk_yesno(const char* title, const char* text) {
    return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, title, 0, MB_YESNO | MB_ICONASTERISK | MB_MOVEABLE) ==
                   MBID_YES
               ? 1
               : 0;
}
