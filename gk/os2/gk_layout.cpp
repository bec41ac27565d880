// The two-pass layout of box trees, its special placements, splitbar sides,
// notebook pages, redraw and top-left positioning.
#include <algorithm>

#include "gk_internal.h"

namespace {

// A ratio from stored values, evaluated in double and kept as a float.
float ratio(double num, double den, float if_zero) { return den == 0 ? if_zero : (float)(num / den); }

// The child box of an item, or null when the item is a control, an empty spacer or a box with a
// negative type. Callers treat null as a plain item of fixed contents.
_box* usable_child(const _item& item) {
    if (item.type != 0 || !item.hwnd) return nullptr;
    _box* child = gk_box_of(item.hwnd);
    return child && child->type >= 0 ? child : nullptr;
}

// Pass 1 only measures; passes 2 and 3 also set ratios and move windows. The size a box needs is
// added to usedx and usedy, and the part of it that cannot grow to usedpadx and usedpady. An item
// of width 50 and pad 5 adds 60 to usedx, and to usedpadx 10 if it may grow or 60 if not.
void _resize_box(_box* thisbox, int depth, int* usedx, int* usedy, int pass, int* usedpadx, int* usedpady) {
    int mx = 0, my = 0, fx = 0, fy = 0;
    const bool horz = thisbox->type == 0, vert = thisbox->type == 1;

    *usedx += thisbox->pad * 2;
    *usedy += thisbox->pad * 2;

    for (int z = 0; z < thisbox->count; z++) {
        _item& item = thisbox->items[z];
        if (_box* child = usable_child(item)) {
            int cx = *usedx, cy = *usedy;
            // The child's own padding never grows, so the caller counts it into the fixed part
            // here; the child adds it only to its used size.
            int cpx = *usedpadx + child->pad * 2, cpy = *usedpady + child->pad * 2;
            if (pass == 2) {
                // The child is measured afresh first, because its ratios below depend on its size
                // and on its fixed part, kept in upx and upy.
                _resize_box(child, depth + 1, &cx, &cy, 1, &cpx, &cpy);
                child->upx = cpx - *usedpadx;
                child->upy = cpy - *usedpady;
                item.width = child->width = cx - *usedx;
                item.height = child->height = cy - *usedy;
                child->parentxratio = thisbox->xratio;
                child->parentyratio = thisbox->yratio;
                child->parentpad = child->pad;
                child->xratio = thisbox->xratio;
                child->yratio = thisbox->yratio;
                double across = 2.0 * (child->parentpad + item.pad);
                auto along_x = [&] {
                    // The child as a whole must grow by this box's ratio while its fixed part
                    // stays, so what can grow gets a larger ratio. With width 100, ratio 2 and a
                    // fixed part of 20, that is (200 - 20) / (100 - 20) = 2.25.
                    child->xratio = ratio((double)item.width * thisbox->xratio - child->upx,
                                          (double)item.width - child->upx, child->xratio);
                };
                auto along_y = [&] {
                    child->yratio = ratio((double)item.height * thisbox->yratio - child->upy,
                                          (double)item.height - child->upy, child->yratio);
                };
                if (horz) {
                    along_x();
                    child->yratio = ratio((double)item.height * thisbox->yratio - across, (double)item.height - across,
                                          child->yratio);
                } else if (vert) {
                    along_y();
                    child->xratio = ratio((double)item.width * thisbox->xratio - across, (double)item.width - across,
                                          child->xratio);
                } else {
                    along_x();
                    along_y();
                }
                // The measuring call has added to these totals, so they are reset before the child
                // is run again.
                cx = *usedx;
                cy = *usedy;
                cpx = *usedpadx + child->pad * 2;
                cpy = *usedpady + child->pad * 2;
            }
            _resize_box(child, depth + 1, &cx, &cy, pass, &cpx, &cpy);
            item.width = child->minwidth = cx - *usedx;
            item.height = child->minheight = cy - *usedy;
        }

        if (pass == 1 || depth == 0) {
            item.xratio = thisbox->xratio;
            item.yratio = thisbox->yratio;
        } else {
            // Below the root, the ratio comes from the size the parent gave this box (width,
            // height) against the size its contents need (minwidth, minheight). A horizontal box
            // needing 60, stretched to 100, with parent ratio 2 and 20 fixed gets (200 - 20) / (60
            // - 20) = 4.5; its growing 40 becomes 180, which with the 20 fills 200.
            double t = 2.0 * (thisbox->parentpad + item.pad);
            float hx = ratio((double)thisbox->width * thisbox->parentxratio - thisbox->upx,
                             (double)thisbox->minwidth - thisbox->upx, 1.0f);
            float vy = ratio((double)thisbox->height * thisbox->parentyratio - thisbox->upy,
                             (double)thisbox->minheight - thisbox->upy, 1.0f);
            if (horz) {
                item.xratio = hx;
                item.yratio = ratio((double)thisbox->height * thisbox->parentyratio - t, (double)thisbox->minheight - t, 1.0f);
            } else if (vert) {
                item.xratio = ratio((double)thisbox->width * thisbox->parentxratio - t, (double)thisbox->minwidth - t, 1.0f);
                item.yratio = vy;
            } else {
                item.xratio = hx;
                item.yratio = vy;
            }
            if (_box* child = usable_child(item)) {
                // The child reads these as its parent's ratios on its next run, which is the pass
                // 3 call further down.
                child->parentxratio = item.xratio;
                child->parentyratio = item.yratio;
            }
        }

        if (horz || !vert) {
            // A size of -1 keeps the item, padding included, out of the sum along the box.
            if (item.width != -1) {
                *usedx += item.width + item.pad * 2;
                *usedpadx += item.pad * 2 + (item.hsize ? 0 : item.width);
            }
        }
        if (vert || !horz) {
            if (item.height != -1) {
                *usedy += item.height + item.pad * 2;
                *usedpady += item.pad * 2 + (item.vsize ? 0 : item.height);
            }
        }
        if (horz) {
            // Across the box the items lie side by side, so the largest one decides the size
            // instead of the sum; the fixed part is likewise the largest fixed extent.
            my = std::max(my, item.height + item.pad * 2);
            fy = std::max(fy, item.vsize ? item.pad * 2 : item.height + item.pad * 2);
        } else if (vert) {
            mx = std::max(mx, item.width + item.pad * 2);
            fx = std::max(fx, item.hsize ? item.pad * 2 : item.width + item.pad * 2);
        }
    }

    *usedx += mx;
    *usedy += my;
    *usedpadx += fx;
    *usedpady += fy;
    // Measuring ends here, so pass 1 never touches a window.
    if (pass == 1 || thisbox->count == 0) return;

    // Stretch across the box and refine the nested ratios.
    for (int z = 0; z < thisbox->count; z++) {
        _item& item = thisbox->items[z];
        // Items that may grow across the box are first brought level with the largest one, so that
        // the same ratio then gives them all the same extent.
        if (vert && item.hsize) item.width = mx - item.pad * 2;
        if (horz && item.vsize) item.height = my - item.pad * 2;
        _box* child = usable_child(item);
        if (!child) continue;
        if (depth > 0) {
            double t = 2.0 * (thisbox->pad + item.pad);
            if (vert) {
                child->xratio = ratio((double)item.width * thisbox->xratio - t, (double)child->minwidth - t, child->xratio);
                child->width = item.width;
            } else if (horz) {
                child->yratio = ratio((double)item.height * thisbox->yratio - t, (double)child->minheight - t,
                                      child->yratio);
                child->height = item.height;
            }
        }
        // The child ran above before its stretched size and final ratios were known, so it is run
        // again to place its windows with them. The totals are scratch and are dropped.
        int sx = 0, sy = 0, spx = 0, spy = 0;
        _resize_box(child, depth + 1, &sx, &sy, 3, &spx, &spy);
    }

    // Place.
    int currentx = thisbox->pad, currenty = thisbox->pad;
    // Presentation Manager measures y upwards from the bottom, so the first item of a vertical box
    // ends up lowest.
    for (int z = 0; z < thisbox->count; z++) {
        _item& item = thisbox->items[z];
        if (item.width <= 0 || item.height <= 0) continue;
        // Only the growth is computed here, cut to whole pixels: width 40 at ratio 2.5 gives 60.
        // It is dropped below for a direction in which the item may not grow.
        int vx = (int)((double)item.width * item.xratio - item.width);
        int vy = (int)((double)item.height * item.yratio - item.height);
        if (depth == 0) {
            vx++;
            vy++;
        }
        if (!item.hsize) vx = 0;
        if (!item.vsize) vy = 0;
        HWND h = item.hwnd;
        int x = currentx + item.pad, y = currenty + item.pad, w = item.width + vx, hgt = item.height + vy;
        const ULONG fl = SWP_MOVE | SWP_SIZE | SWP_ZORDER;
        if (!h) {
            // An empty spacer takes its room and nothing else.
        } else if (gk_class_is(h, "#2")) {
            // The height of a combo box includes its drop-down list. The extra 100 pixels go below
            // the item's room, and the top edge stays at y + hgt.
            WinSetWindowPos(h, HWND_TOP, x, y - 100, w, hgt + 100, fl);
        } else if (gk_class_is(h, "#6")) {
            // Entry fields are inset by three pixels on each side, so a room of 40 by 30 holds a
            // window of 34 by 24.
            WinSetWindowPos(h, HWND_TOP, x + 3, y + 3, w - 6, hgt - 6, fl);
        } else if (gk_class_is(h, "#40")) {
            WinSetWindowPos(h, HWND_TOP, x, y, w, hgt, fl);
            // The page areas are worked out from the size of the book, so this has to follow the
            // move.
            _check_resize_notebook(h);
        } else if (gk_class_is(h, SplitbarClassName)) {
            WinSetWindowPos(h, HWND_TOP, x, y, w, hgt, fl);
            auto* percent = (float*)gk_window_get_data(h, "_gk_percent");
            if (w > 0 && hgt > 0 && percent)
                _handle_splitbar_resize(h, *percent, (int)(uintptr_t)gk_window_get_data(h, "_gk_type"), w, hgt);
        } else {
            WinSetWindowPos(h, HWND_TOP, x, y, w, hgt, fl);
            // The group box window lies inside the box window and has to be kept at the same size.
            if (item.type == 0)
                if (_box* b = gk_box_of(h); b && b->grouphwnd)
                    WinSetWindowPos(b->grouphwnd, HWND_TOP, 0, 0, w, hgt, SWP_MOVE | SWP_SIZE);
        }
        // The growth moves the next item along as well: width 40, pad 5 and growth 60 advance by
        // 110.
        if (horz) currentx += item.width + item.pad * 2 + vx;
        if (vert) currenty += item.height + item.pad * 2 + vy;
    }
}

}  // namespace

// Lays out a whole tree for an area of x by y, by measuring, deriving the root's ratios and then
// placing. A null box or a zero size is ignored.
void _do_resize(_box* thisbox, int x, int y) {
    if (!x || !y || !thisbox) return;
    int usedx = 0, usedy = 0, usedpadx = 0, usedpady = 0;
    _resize_box(thisbox, 0, &usedx, &usedy, 1, &usedpadx, &usedpady);
    // Nothing may grow in one direction: nothing is positioned.
    if (usedx == usedpadx || usedy == usedpady) return;
    // The ratio is the room left for growing parts over what they need now. For x 220, used 120
    // and fixed 20 it is 200 / 100 = 2. The test above keeps both divisors from being zero.
    thisbox->xratio = (float)((double)(x - usedpadx) / (double)(usedx - usedpadx));
    thisbox->yratio = (float)((double)(y - usedpady) / (double)(usedy - usedpady));
    // The passes add to these totals, so the second one has to start from zero again.
    usedx = usedy = usedpadx = usedpady = 0;
    _resize_box(thisbox, 0, &usedx, &usedy, 2, &usedpadx, &usedpady);
}

// Divides the splitbar's area between its two sides, leaving a 4 pixel bar whose start is stored
// as "_gk_start". A non-zero type puts one side above the other, zero puts them next to each
// other. Both sides stay hidden until their contents are laid out.
void _handle_splitbar_resize(HWND hwnd, float percent, int type, int x, int y) {
    HWND left = (HWND)(uintptr_t)gk_window_get_data(hwnd, "_gk_topleft");
    HWND right = (HWND)(uintptr_t)gk_window_get_data(hwnd, "_gk_bottomright");
    WinShowWindow(left, FALSE);
    WinShowWindow(right, FALSE);
    if (type != 0) {
        // For y 200 and 50 percent, n is 100 and a is 98: the upper side covers 102 to 200, the
        // lower one 0 to 98, and the bar starts at 98.
        int n = (int)((double)percent / 100.0 * y);
        int a = n - 2;
        WinSetWindowPos(left, 0, 0, y - a, x, a, SWP_MOVE | SWP_SIZE);
        _do_resize(gk_box_of(left), x - 1, n - 3);
        WinSetWindowPos(right, 0, 0, 0, x, y - a - 4, SWP_MOVE | SWP_SIZE);
        _do_resize(gk_box_of(right), x - 1, y - a - 5);
        gk_window_set_data(hwnd, "_gk_start", (void*)(intptr_t)(y - a - 4));
    } else {
        int n = (int)((double)percent / 100.0 * x);
        int a = n - 2;
        WinSetWindowPos(left, 0, 0, 0, a, y, SWP_MOVE | SWP_SIZE);
        _do_resize(gk_box_of(left), n - 3, y - 1);
        gk_window_set_data(hwnd, "_gk_start", (void*)(intptr_t)a);
        int b = x - 4 - a;
        WinSetWindowPos(right, 0, x - b, 0, b, y, SWP_MOVE | SWP_SIZE);
        _do_resize(gk_box_of(right), b - 1, y - 1);
    }
    WinShowWindow(left, TRUE);
    WinShowWindow(right, TRUE);
}

// Lays out the box of each major page, not only the visible one, so that a page is ready when it
// is turned to. Windows of other classes are ignored.
void _check_resize_notebook(HWND hwnd) {
    if (!gk_class_is(hwnd, "#40")) return;
    ULONG page = LONGFROMMR(WinSendMsg(hwnd, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    while (page) {
        HWND pagehwnd = (HWND)LONGFROMMR(WinSendMsg(hwnd, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), 0));
        // The user pointer counts as a box only if the window's class says so; a page without one
        // is skipped and the walk goes on.
        if (_box* pagebox = pagehwnd ? (_box*)gk_record(pagehwnd) : nullptr; pagebox && gk_box_of(pagehwnd)) {
            SWP swp;
            WinQueryWindowPos(hwnd, &swp);
            RECTL rc{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
            // With TRUE the message turns the rectangle of the book into that of its page area, in
            // place.
            WinSendMsg(hwnd, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(TRUE));
            _do_resize(pagebox, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
        }
        page = LONGFROMMR(WinSendMsg(hwnd, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
    }
}

// Runs the layout again at the present size. For a frame that is the box of its client, with only
// the first item hidden meanwhile; any other window must carry a box itself and is hidden as a
// whole.
void gk_window_redraw(HWND window) {
    if (!window) return;
    SWP swp;
    if (HWND client = WinWindowFromID(window, FID_CLIENT)) {
        _box* mybox = gk_box_of(client);
        if (!mybox) return;
        HWND first = mybox->count ? mybox->items[0].hwnd : 0;
        if (first) WinShowWindow(first, FALSE);
        WinQueryWindowPos(client, &swp);
        _do_resize(mybox, swp.cx, swp.cy);
        if (first) WinShowWindow(first, TRUE);
        return;
    }
    _box* mybox = gk_box_of(window);
    if (!mybox) return;
    WinShowWindow(window, FALSE);
    WinQueryWindowPos(window, &swp);
    _do_resize(mybox, swp.cx, swp.cy);
    WinShowWindow(window, TRUE);
}

// Callers count y from the top, Presentation Manager from the bottom. With a frame height of 600,
// y 10 and a window 100 high, the bottom edge goes to 490.
int gk_window_set_pos(HWND window, LONG x, LONG y) {
    SWP swp;
    WinQueryWindowPos(window, &swp);
    return WinSetWindowPos(window, HWND_TOP, x, _get_frame_height(window) - y - swp.cy, 0, 0, SWP_MOVE);
}

// The flip uses the new height, not the current one as gk_window_set_pos does, and the call also
// makes the window visible.
int gk_window_set_pos_size(HWND window, LONG x, LONG y, ULONG width, ULONG height) {
    return WinSetWindowPos(window, HWND_TOP, x, _get_frame_height(window) - y - (LONG)height, (LONG)width,
                           (LONG)height, SWP_MOVE | SWP_SIZE | SWP_SHOW);
}
