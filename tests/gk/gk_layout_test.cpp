// Packing and the layout engine on real windows.
#include <cstdlib>
#include <vector>

#include "gktest.h"

using namespace gktest;

namespace {

// A top-level window without frame controls, its client sized to w x h.
class GkLayout : public ::testing::Test {
protected:
    // Each test starts with a new top-level window. The tests pack into its frame handle, while
    // the box that holds the items belongs to the client.
    void SetUp() override {
        init();
        frame = gk_window_new(HWND_DESKTOP, "layout", 0);
        ASSERT_NE(frame, 0u);
    }
    // Destroys whatever window frame holds at that point, so a test may replace the window as long
    // as it destroys the old one itself.
    void TearDown() override { gk_window_destroy(frame); }
    // Only SWP_SIZE is set, so the position arguments are ignored. The change of size is what
    // makes the layout run.
    void size(LONG w, LONG h) { WinSetWindowPos(frame, 0, 0, 0, w, h, SWP_SIZE); }
    // A new control is 2000 wide. Later checks use this: a width that is still 2000 means the
    // layout has not touched the item.
    HWND item() { return control("#5"); }
    HWND frame = 0;
};

TEST_F(GkLayout, ATopLevelWindowGivesItsOnlyBoxTheGrowthAndOnePixelMore) {
    HWND box = gk_box_new(0, 0);
    gk_box_pack_start(box, item(), 100, 50, FALSE, FALSE, 0);
    gk_box_pack_start(frame, box, 100, 50, FALSE, FALSE, 0);
    _box* client = box_of(client_of(frame));
    ASSERT_EQ(client->count, 1);
    EXPECT_EQ(client->items[0].hsize, 1) << "packing into a top-level window forces growth";
    EXPECT_EQ(client->items[0].vsize, 1);
    size(300, 200);
    SWP s = pos(box);
    EXPECT_EQ(s.x, 0);
    // The client is 300 wide and the top level of a layout gets one pixel more, hence 301. Other
    // tests subtract that pixel in advance to reach round sizes.
    EXPECT_EQ(s.cx, 301);
    EXPECT_EQ(WinQueryWindow(box, QW_PARENT), client_of(frame));
}

TEST_F(GkLayout, PackingOrderIsCAB) {
    // Type 0 is a row and type 1 a column.
    struct {
        int type;
    } cases[] = {{0}, {1}};
    for (auto& c : cases) {
        HWND box = gk_box_new(c.type, 0);
        HWND a = item(), b = item(), cc = item();
        gk_box_pack_start(box, a, 30, 30, FALSE, FALSE, 0);
        gk_box_pack_start(box, b, 30, 30, FALSE, FALSE, 0);
        // An item packed at the end comes out ahead of those packed at the start, here on the left
        // in a row and on top in a column.
        gk_box_pack_end(box, cc, 30, 30, FALSE, FALSE, 0);
        gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
        // The frame is used for both rounds, so the width goes from 90 to 91. Setting the same
        // size again would bring no size message and therefore no layout.
        size(90 + c.type, 90);
        if (c.type == 0) {
            EXPECT_LT(pos(cc).x, pos(a).x);
            EXPECT_LT(pos(a).x, pos(b).x);
        } else {
            // Top to bottom: C above A above B (y grows upwards).
            EXPECT_GT(pos(cc).y, pos(a).y);
            EXPECT_GT(pos(a).y, pos(b).y);
        }
        // The box is removed so that the next round packs into an empty frame.
        gk_window_destroy(box);
    }
}

TEST_F(GkLayout, RowsStretchOnlyWhatMayGrowAndSkipWhatHasNoSize) {
    HWND row = gk_box_new(0, 0);
    HWND tall = item(), grows = item(), fixed = item(), nowidth = item(), noheight = item(), after = item();
    // This item is the tallest and gives the row its height of 40. The next one may grow
    // vertically and is stretched to 40, while the fixed one stays at 20.
    gk_box_pack_start(row, tall, 20, 40, FALSE, FALSE, 0);
    gk_box_pack_start(row, grows, 20, 20, FALSE, TRUE, 0);
    gk_box_pack_start(row, fixed, 20, 20, FALSE, FALSE, 0);
    gk_box_pack_start(row, nowidth, -1, 20, FALSE, FALSE, 0);
    gk_box_pack_start(row, noheight, 20, 0, FALSE, FALSE, 0);
    // The only item that may grow along the row. At least one is needed, since a row in which
    // nothing may grow is not positioned at all.
    gk_box_pack_start(row, after, 20, 20, TRUE, FALSE, 0);
    gk_box_pack_start(frame, row, 0, 0, TRUE, TRUE, 0);
    size(200, 40);
    EXPECT_EQ(pos(grows).cy, 40);
    EXPECT_EQ(pos(fixed).cy, 20);
    EXPECT_EQ(pos(nowidth).cx, 2000) << "width -1: never positioned";
    EXPECT_EQ(pos(noheight).cx, 2000) << "height 0: never positioned";
    // Three items of 20 come before it, so it starts at 60. Had either skipped item taken its 20
    // pixels, this would be 80.
    EXPECT_EQ(pos(after).x, 60) << "neither took room along the row";
}

TEST_F(GkLayout, ComboBoxAndEntryFieldPlacements) {
    HWND col = gk_box_new(1, 0);
    HWND combo = control("#2"), entry = control("#6");
    gk_box_pack_start(col, combo, 100, 20, FALSE, FALSE, 0);
    gk_box_pack_start(col, entry, 100, 20, FALSE, FALSE, 0);
    gk_box_pack_start(col, item(), 100, 20, TRUE, TRUE, 0);
    gk_box_pack_start(frame, col, 0, 0, TRUE, TRUE, 0);
    size(100, 60);
    // Table order bottom to top: filler, entry, combo.
    SWP c = pos(combo), e = pos(entry);
    // A combo box is made 100 pixels taller than its slot, 20 + 100, and the extra height extends
    // below the slot.
    EXPECT_EQ(c.cy, 120);
    EXPECT_EQ(c.y + c.cy, 60) << "the combo box's top is where its 20-pixel slot ends";
    // Entry fields are inset by 3 pixels on each side: 100 - 6 is 94 and 20 - 6 is 14.
    EXPECT_EQ(e.cx, 94);
    EXPECT_EQ(e.cy, 14);
    EXPECT_EQ(e.x, 3);
    // Adding 100 to the combo box's y gives the bottom of its slot. Going down 20 reaches the
    // bottom of the entry field's slot, and the inset adds 3.
    EXPECT_EQ(e.y, pos(combo).y + 100 - 20 + 3) << "3 pixels inside the slot below the combo box";
}

TEST_F(GkLayout, SplitbarSides) {
    struct {
        int type;
        LONG w, h;
    } cases[] = {{0, 200, 50}, {1, 50, 100}};
    for (auto& c : cases) {
        HWND a = item(), b = item();
        HWND split = gk_splitbar_new(c.type, a, b, 0);
        ASSERT_NE(split, 0u);
        // A new split bar starts in the middle, at 50 percent.
        EXPECT_EQ(gk_splitbar_get(split), 50.0f);
        // Packed 1 x 1, so the window's ratios are whole numbers and the
        // split gets exactly the client's size plus the top-level pixel.
        gk_box_pack_start(frame, split, 1, 1, TRUE, TRUE, 0);
        // One less than the wanted size, because the top-level pixel brings it back to c.w and
        // c.h, as the two assertions confirm.
        size(c.w - 1, c.h - 1);
        ASSERT_EQ(pos(split).cx, c.w);
        ASSERT_EQ(pos(split).cy, c.h);
        // The split bar keeps its state as named data on its own window. Handles and numbers are
        // stored in the pointer value itself, so they are cast back and not dereferenced.
        HWND tl = (HWND)(uintptr_t)gk_window_get_data(split, "_gk_topleft");
        HWND br = (HWND)(uintptr_t)gk_window_get_data(split, "_gk_bottomright");
        int start = (int)(uintptr_t)gk_window_get_data(split, "_gk_start");
        if (c.type == 0) {
            EXPECT_EQ(pos(tl).x, 0);
            // Half of 200 is 100, less 2 for this side's half of the bar, which gives 98. The bar
            // covers 98 to 102, and the other side has the remaining 98.
            EXPECT_EQ(pos(tl).cx, 98);
            EXPECT_EQ(pos(br).x, 102);
            EXPECT_EQ(pos(br).cx, 98);
            EXPECT_EQ(start, 98);
        } else {
            // With y growing upwards the first side lies on top: it starts at 52 and is 48 high,
            // the lower side covers 0 to 48, and the bar takes the 4 pixels between them.
            EXPECT_EQ(pos(tl).y, 52);
            EXPECT_EQ(pos(tl).cy, 48);
            EXPECT_EQ(pos(br).y, 0);
            EXPECT_EQ(pos(br).cy, 48);
            EXPECT_EQ(start, 48);
        }
        EXPECT_TRUE(WinQueryWindowULong(tl, QWL_STYLE) & WS_VISIBLE) << "the sides are shown again after their layout";
        gk_splitbar_set(split, 25.0f);
        EXPECT_EQ(gk_splitbar_get(split), 25.0f);
        if (c.type == 0) {
            // A quarter of 200 is 50, less 2 for the bar. In the other direction, a quarter of 100
            // is 25, which leaves 23.
            EXPECT_EQ(pos(tl).cx, 48);
        } else {
            EXPECT_EQ(pos(tl).cy, 23);
        }
        gk_window_destroy(split);
    }
}

TEST_F(GkLayout, GroupBoxFrameCoversTheBoxAndLinesPack) {
    HWND group = gk_groupbox_new(1, 8, "Options");
    gk_box_pack_start(group, item(), 50, 20, TRUE, TRUE, 0);
    gk_line_pack(group, 1);
    gk_box_pack_start(frame, group, 0, 0, TRUE, TRUE, 0);
    size(150, 120);
    _box* g = box_of(group);
    ASSERT_NE(g->grouphwnd, 0u);
    // The visible frame is a control of its own. It must match the box in full, padding included,
    // with its origin at 0,0.
    SWP b = pos(group), f = pos(g->grouphwnd);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.cx, b.cx);
    EXPECT_EQ(f.cy, b.cy);
    char title[32];
    WinQueryWindowText(g->grouphwnd, sizeof title, title);
    EXPECT_STREQ(title, "Options");
    // The two are the item and the line. The frame control is held in grouphwnd and does not count
    // as an item.
    ASSERT_EQ(g->count, 2);
    HWND line = g->items[0].hwnd;  // packed last, so first in a vertical box
    EXPECT_EQ(g->items[0].origwidth, 10) << "a horizontal line is packed 10 x 100, growing across";
    EXPECT_EQ(g->items[0].origheight, 100);
    EXPECT_EQ(g->items[0].hsize, 1);
    EXPECT_EQ(g->items[0].vsize, 0);
    EXPECT_EQ(box_of(line)->items[0].hwnd, 0u) << "an empty spacer inside the line";
}

TEST_F(GkLayout, OtherBoxTypesSumBothWaysAndStackAtThePadding) {
    // Type 2 is neither row nor column, so the box has no direction in which to line up its items.
    HWND odd = gk_box_new(2, 4);
    HWND a = item(), b = item();
    gk_box_pack_start(odd, a, 30, 10, TRUE, TRUE, 0);
    gk_box_pack_start(odd, b, 20, 40, TRUE, TRUE, 0);
    HWND outer = gk_box_new(1, 0);
    gk_box_pack_start(outer, odd, 0, 0, FALSE, FALSE, 0);
    gk_box_pack_start(frame, outer, 0, 0, TRUE, TRUE, 0);
    size(200, 200);
    // Both directions add up the items and the padding of 4 on either side: 30 + 20 + 8 wide and
    // 10 + 40 + 8 high, 58 each.
    EXPECT_EQ(box_of(odd)->minwidth, 30 + 20 + 8);
    EXPECT_EQ(box_of(odd)->minheight, 10 + 40 + 8);
    // Nothing advances the position between items, so both land on the same spot, the padding's
    // corner at 4,4.
    EXPECT_EQ(pos(a).x, 4);
    EXPECT_EQ(pos(a).y, 4);
    EXPECT_EQ(pos(b).x, 4);
    EXPECT_EQ(pos(b).y, 4);
}

TEST_F(GkLayout, NothingMovesWithoutRoomOrGrowth) {
    HWND row = gk_box_new(0, 0);
    HWND a = item();
    // It may grow in height but not in width, so along the row there is nothing to share out.
    gk_box_pack_start(row, a, 30, 30, FALSE, TRUE, 0);
    _box* r = box_of(row);
    // A width of 0 and a null box both have to return without moving anything.
    _do_resize(r, 0, 100);
    _do_resize(nullptr, 100, 100);
    EXPECT_EQ(pos(a).cx, 2000);
    _do_resize(r, 100, 100);
    EXPECT_EQ(pos(a).cx, 2000) << "nothing may grow: nothing is positioned";
    // One item that may grow is enough for the whole row to be laid out: the same call now gives
    // the fixed item its 30 pixels.
    gk_box_pack_start(row, item(), 30, 30, TRUE, TRUE, 0);
    _do_resize(r, 100, 100);
    EXPECT_EQ(pos(a).cx, 30);
    // This row was never packed into the frame, so TearDown would not reach it.
    gk_window_destroy(row);
    HWND not_a_box = item(), loose = item();
    gk_box_pack_start(not_a_box, loose, 1, 1, TRUE, TRUE, 0);
    EXPECT_EQ(WinQueryWindow(loose, QW_PARENT), HWND_OBJECT) << "packing into a window without a box does nothing";
    WinDestroyWindow(not_a_box);
    WinDestroyWindow(loose);
}

TEST_F(GkLayout, NestedBoxesShareTheRoomByTheirRatios) {
    // A column of two rows: the top row fixed, the bottom one growing, each
    // with a fixed and a growing item; the growing parts fill the window.
    HWND col = gk_box_new(1, 2);
    // The paddings add up in the checks below: 2 around the column, 1 around each row and 1 around
    // each item.
    HWND top = gk_box_new(0, 1), bottom = gk_box_new(0, 1);
    HWND tf = item(), tg = item(), bf = item(), bg = item();
    gk_box_pack_start(top, tf, 40, 20, FALSE, FALSE, 1);
    gk_box_pack_start(top, tg, 40, 20, TRUE, FALSE, 1);
    gk_box_pack_start(bottom, bf, 40, 20, FALSE, TRUE, 1);
    gk_box_pack_start(bottom, bg, 40, 20, TRUE, TRUE, 1);
    gk_box_pack_start(col, top, 0, 0, TRUE, FALSE, 0);
    gk_box_pack_start(col, bottom, 0, 0, TRUE, TRUE, 0);
    gk_box_pack_start(frame, col, 0, 0, TRUE, TRUE, 0);
    size(400, 300);
    SWP tfs = pos(tf), tgs = pos(tg), bfs = pos(bf), bgs = pos(bg), ts = pos(top), bs = pos(bottom);
    EXPECT_EQ(tfs.cx, 40);
    EXPECT_EQ(bfs.cx, 40);
    EXPECT_EQ(tfs.cy, 20) << "the top row does not grow";
    EXPECT_GT(tgs.cx, 300);
    // The gap of 2 is the padding of 1 to the right of the fixed item plus 1 to the left of the
    // growing one.
    EXPECT_EQ(tgs.x, tfs.x + 40 + 2) << "after the fixed item and the paddings";
    // On the right, the item's padding and the row's make up the 2. The tolerances here and below
    // leave room for rounded ratios and the top-level pixel.
    EXPECT_NEAR(tgs.x + tgs.cx + 2, ts.cx, 2) << "the growing item reaches the row's right edge";
    EXPECT_NEAR(ts.x + ts.cx, 400 - 2, 2) << "the row fills the column";
    EXPECT_NEAR(bgs.cy, 300 - 20 - 14, 4) << "the bottom row takes the height that is left";
    EXPECT_GE(ts.y, bs.y + bs.cy) << "the top row lies above the bottom one";
    // Above and below the item lie its own padding of 1 and the row's of 1, so the row is 20 + 4 =
    // 24 high.
    EXPECT_EQ(ts.cy, 20 + 4) << "its item and the two paddings";
}

TEST_F(GkLayout, RedrawAndTopLeftPositions) {
    HWND box = gk_box_new(0, 0);
    HWND a = item();
    gk_box_pack_start(box, a, 10, 10, TRUE, TRUE, 0);
    gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
    size(100, 100);
    // The item is shrunk by hand, so any larger size afterwards can only come from a new layout.
    WinSetWindowPos(a, 0, 0, 0, 5, 5, SWP_SIZE);
    gk_window_redraw(frame);
    EXPECT_GT(pos(a).cx, 5) << "redraw lays the client out again";
    EXPECT_TRUE(WinQueryWindowULong(box, QWL_STYLE) & WS_VISIBLE) << "shown again after the layout";
    WinSetWindowPos(a, 0, 0, 0, 5, 5, SWP_SIZE);
    gk_window_redraw(box);
    EXPECT_EQ(pos(a).cx, pos(box).cx + 1) << "the box is now the top of the layout";
    // Window 0 has to be accepted without effect.
    gk_window_redraw(0);

    ASSERT_EQ(gk_screen_height(), 768);
    gk_window_set_pos_size(frame, 10, 20, 300, 200);
    SWP f = pos(frame);
    EXPECT_EQ(f.x, 10);
    // Callers give y from the top of the screen, but the system counts from the bottom: 768 - 20 -
    // 200 = 548.
    EXPECT_EQ(f.y, 548);
    EXPECT_EQ(f.cx, 300);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    gk_window_set_pos(frame, 30, 40);
    EXPECT_EQ(pos(frame).y, 768 - 40 - 200);
    LONG x, y;
    ULONG w, h;
    gk_window_get_pos_size(frame, &x, &y, &w, &h);
    // Reading back reverses the conversion: the window's own y is 528, and 768 - 528 - 200 gives
    // the 40 that was set.
    EXPECT_EQ(y, 40);
    // A control's reference is its frame's parent: here the screen.
    gk_window_set_pos_size(a, 1, 2, 3, 4);
    EXPECT_EQ(pos(a).y, 768 - 2 - 4);
}

}  // namespace

namespace {

// A notebook page as the toolkit makes them: a client-class window with a box.
HWND page_box(HWND* item_out) {
    HWND page = WinCreateWindow(HWND_OBJECT, ClassName, "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 0, nullptr, nullptr);
    // calloc clears the remaining fields, so the box starts without items, and type 1 makes it a
    // column.
    auto* b = (_box*)std::calloc(1, sizeof(_box));
    b->type = 1;
    // The box must be attached before packing, because packing into a window without one does
    // nothing.
    WinSetWindowPtr(page, QWP_USER, b);
    *item_out = control("#5");
    gk_box_pack_start(page, *item_out, 1, 1, TRUE, TRUE, 0);  // whole-number ratios
    return page;
}

TEST_F(GkLayout, NotebookPagesAreLaidOutIntoThePageRectangle) {
    HWND book = WinCreateWindow(HWND_OBJECT, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, 2000, 1000, 0, HWND_TOP, 0, nullptr,
                                nullptr);
    ASSERT_NE(book, 0u);
    HWND items[2];
    for (HWND& it : items) {
        HWND page = page_box(&it);
        // The notebook returns the new page's id, or 0 if it could not insert one. The next
        // message needs this id to tie the page window to the page.
        ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
        ASSERT_NE(id, 0u);
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
    }
    gk_box_pack_start(frame, book, 1, 1, TRUE, TRUE, 0);
    size(299, 199);
    SWP b = pos(book);
    ASSERT_EQ(b.cx, 300);
    RECTL rc{b.x, b.y, b.x + b.cx, b.y + b.cy};
    // The notebook converts the rectangle in place. With TRUE it goes from the size of the whole
    // book to the area left for a page.
    WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(TRUE));
    for (HWND it : items) {
        // Each page, shown or not, got the page rectangle's size (plus the
        // top-level pixel of its own layout).
        EXPECT_EQ(pos(it).cx, rc.xRight - rc.xLeft + 1);
        EXPECT_EQ(pos(it).cy, rc.yTop - rc.yBottom + 1);
    }
}

TEST_F(GkLayout, MinimisedWindowsSkipLayoutAndMaximisedOnesFillTheScreen) {
    // The fixture's window has no minimise or maximise controls, so it is replaced. TearDown then
    // destroys the new one through the same member.
    gk_window_destroy(frame);
    frame = gk_window_new(HWND_DESKTOP, "max", GK_FCF_TITLEBAR | GK_FCF_MINMAX | GK_FCF_SIZEBORDER);
    HWND a = item();
    gk_box_pack_start(frame, a, 1, 1, TRUE, TRUE, 0);
    WinSetWindowPos(frame, 0, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // The width from the normal state serves as the reference for both the minimised and the
    // restored window.
    LONG before = pos(a).cx;
    EXPECT_GT(before, 250);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    // The client's box records the minimised state as 1 in flags, and maximising sets it back to 0
    // so that layout runs again.
    EXPECT_EQ(box_of(client_of(frame))->flags, 1u);
    EXPECT_EQ(pos(a).cx, before) << "nothing laid out while minimised";
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    EXPECT_EQ(box_of(client_of(frame))->flags, 0u);
    EXPECT_GT(pos(a).cx, 1000) << "the maximised client is laid out to the new size";
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    // Restoring returns the frame to 300 x 200, and laying it out again has to give exactly the
    // first width.
    EXPECT_EQ(pos(a).cx, before);
}

}  // namespace
