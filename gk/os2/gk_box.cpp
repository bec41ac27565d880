// Boxes, group boxes, packing, splitbars and lines.
#include <cstdlib>
#include <cstring>

#include "gk_internal.h"

// Builds the layout tree. A box is a frame window with a _box record attached, and pack grows that
// record's item array while moving the packed window under the box. Boxes and splitbars start with
// HWND_OBJECT as parent, so they stay off the desktop until they are packed or reparented. A
// splitbar wraps its two panes in boxes of their own and keeps its state as named window data,
// which gk_splitbar_set updates before it lays the panes out again.
HWND gk_box_new(int type, int pad) {
    auto* newbox = (_box*)std::calloc(1, sizeof(_box));
    if (!newbox) return 0;
    newbox->pad = pad;
    newbox->type = type;
    HWND hwndframe = WinCreateWindow(HWND_OBJECT, WC_FRAME, nullptr, WS_VISIBLE | WS_CLIPCHILDREN | 0x10, 0, 0, 2000,
                                     1000, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!hwndframe) {
        std::free(newbox);
        return 0;
    }
    newbox->oldproc = WinSubclassWindow(hwndframe, _boxproc);
    WinSetWindowPtr(hwndframe, QWP_USER, newbox);
    gk_window_set_color(hwndframe, 15, 15);
    return hwndframe;
}

// Uses the same record as a plain box, but the frame is not subclassed, so oldproc stays null. The
// border and title come from a static child, whose handle is kept in grouphwnd.
HWND gk_groupbox_new(int type, int pad, const char* title) {
    auto* newbox = (_box*)std::calloc(1, sizeof(_box));
    if (!newbox) return 0;
    newbox->pad = pad;
    newbox->type = type;
    HWND hwndframe = WinCreateWindow(HWND_OBJECT, WC_FRAME, nullptr, WS_VISIBLE | 0x10, 0, 0, 2000, 1000, 0, HWND_TOP,
                                     0, nullptr, nullptr);
    if (!hwndframe) {
        std::free(newbox);
        return 0;
    }
    newbox->grouphwnd = WinCreateWindow(hwndframe, WC_STATIC, title, WS_VISIBLE | SS_GROUPBOX | WS_GROUP, 0, 0, 2000,
                                        1000, 0, HWND_TOP, 0, nullptr, nullptr);
    WinSetWindowPtr(hwndframe, QWP_USER, newbox);
    gk_window_set_color(hwndframe, 15, 15);
    gk_window_set_color(newbox->grouphwnd, 17, 15);
    // The length counts the terminating zero: "9.WarpSans" has 10 characters, so 11 bytes are
    // passed.
    WinSetPresParam(newbox->grouphwnd, PP_FONTNAMESIZE, (ULONG)std::strlen(DefaultFont) + 1, DefaultFont);
    return hwndframe;
}

static void pack(HWND box, HWND item, int width, int height, int hsize, int vsize, int pad, bool at_start) {
    bool toplevel = false;
    // A window with a client child is packed through that client, and its items then stretch both
    // ways whatever hsize and vsize say.
    if (HWND client = WinWindowFromID(box, FID_CLIENT)) {
        box = client;
        toplevel = true;
    }
    _box* thisbox = gk_box_of(box);
    if (!thisbox) return;
    // pack_start fills from the left or the top: appended in a horizontal
    // box, put first in a vertical one (items run bottom to top there).
    bool front = at_start ? thisbox->type == 1 : thisbox->type != 1;
    // The larger array is complete before the old one is freed, so a failed allocation leaves the
    // box as it was.
    auto* tmpitem = (_item*)std::calloc((size_t)thisbox->count + 1, sizeof(_item));
    if (!tmpitem) return;
    int z = front ? 1 : 0;
    for (int i = 0; i < thisbox->count; i++) tmpitem[i + z] = thisbox->items[i];
    _item& it = tmpitem[front ? 0 : thisbox->count];
    it.type = item && gk_class_is(item, "#1") ? 0 : 1;
    it.hwnd = item;
    it.width = it.origwidth = width;
    it.height = it.origheight = height;
    it.hsize = toplevel ? 1 : (hsize != 0);
    it.vsize = toplevel ? 1 : (vsize != 0);
    it.pad = pad;
    std::free(thisbox->items);
    thisbox->items = tmpitem;
    thisbox->count++;
    // A null item is a spacer: it takes a slot in the layout but has no window to move.
    if (!item) return;
    // Entry fields (#6) and spin buttons (#32) keep their present owner; other windows send their
    // notifications to the box.
    if (!gk_class_is(item, "#6") && !gk_class_is(item, "#32")) WinSetOwner(item, box);
    WinSetParent(item, box, FALSE);
}

void gk_box_pack_start(HWND box, HWND item, int width, int height, int hsize, int vsize, int pad) {
    pack(box, item, width, height, hsize, vsize, pad, true);
}

void gk_box_pack_end(HWND box, HWND item, int width, int height, int hsize, int vsize, int pad) {
    pack(box, item, width, height, hsize, vsize, pad, false);
}

HWND gk_splitbar_new(int type, HWND topleft, HWND bottomright, ULONG id) {
    HWND tmp = WinCreateWindow(HWND_OBJECT, SplitbarClassName, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 2000, 1000,
                               0, HWND_TOP, id, nullptr, nullptr);
    if (!tmp) return 0;
    HWND tmpbox = gk_box_new(1, 0);
    gk_box_pack_start(tmpbox, topleft, 1, 1, TRUE, TRUE, 0);
    WinSetParent(tmpbox, tmp, FALSE);
    gk_window_set_data(tmp, "_gk_topleft", (void*)(uintptr_t)tmpbox);
    tmpbox = gk_box_new(1, 0);
    gk_box_pack_start(tmpbox, bottomright, 1, 1, TRUE, TRUE, 0);
    WinSetParent(tmpbox, tmp, FALSE);
    gk_window_set_data(tmp, "_gk_bottomright", (void*)(uintptr_t)tmpbox);
    // The percentage sits on the heap because window data holds pointers; gk_splitbar_set writes
    // through this one, and both accessors cope with null.
    auto* percent = (float*)std::malloc(sizeof(float));
    if (percent) *percent = 50.0f;
    gk_window_set_data(tmp, "_gk_percent", percent);
    // The type is stored in the pointer value itself, so it must be cast back and never
    // dereferenced.
    gk_window_set_data(tmp, "_gk_type", (void*)(uintptr_t)type);
    return tmp;
}

void gk_splitbar_set(HWND splitbar, float percent) {
    auto* mypercent = (float*)gk_window_get_data(splitbar, "_gk_percent");
    int type = (int)(uintptr_t)gk_window_get_data(splitbar, "_gk_type");
    if (mypercent) *mypercent = percent;
    SWP swp;
    WinQueryWindowPos(splitbar, &swp);
    _handle_splitbar_resize(splitbar, percent, type, swp.cx, swp.cy);
}

float gk_splitbar_get(HWND splitbar) {
    auto* percent = (float*)gk_window_get_data(splitbar, "_gk_percent");
    return percent ? *percent : 0.0f;
}

// Draws a line as an untitled group box around a spacer. A nonzero type stretches in width only,
// zero in height only.
void gk_line_pack(HWND box, int type) {
    HWND line = gk_groupbox_new(type, 0, "");
    if (type) {
        gk_box_pack_start(line, 0, 10, 4, TRUE, TRUE, 0);
        gk_box_pack_start(box, line, 10, 100, TRUE, FALSE, 0);
    } else {
        gk_box_pack_start(line, 0, 4, 10, TRUE, TRUE, 0);
        gk_box_pack_start(box, line, 100, 10, FALSE, TRUE, 0);
    }
}
