// Signals from controls: deferred clicks, swallowed keys, context menus,
// repeat suppression, the combo box rule, expose and pointer coordinates.
#include <cstring>

#include "widgettest.h"

using namespace widgettest;

namespace {

// The handlers are plain functions that cannot capture anything from a test, so they record their
// calls in one shared object, in the order they run.
struct Calls {
    std::vector<std::string> log;
    void add(const std::string& s) { log.push_back(s); }
};
Calls calls;

class Events : public Widgets {
protected:
    // The log outlives a test, so it is emptied here, after the base class has done its own
    // set-up.
    void SetUp() override {
        Widgets::SetUp();
        calls.log.clear();
    }
    // Packs a new box into the frame for a test's controls. As their parent, it is also where some
    // tests below send control notices directly.
    HWND column() {
        HWND box = gk_box_new(1, 0);
        gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
        return box;
    }
};

// The data pointer given when connecting is a C string, so the log shows which of several
// connections was run.
int clicked(HWND, void* data) {
    calls.add((const char*)data);
    return 0;
}

TEST_F(Events, ClicksRunAfterTheButtonHasHandledTheRelease) {
    HWND box = column();
    HWND b = gk_button_new("Go", 20);
    gk_box_pack_start(box, b, 80, 24, FALSE, FALSE, 0);
    gk_signal_connect(b, "clicked", (void*)clicked, (void*)"first");
    gk_signal_connect(b, "clicked", (void*)clicked, (void*)"second");
    show();
    // A press without its release must not count as a click.
    mouse(b, 5, 5, WM_BUTTON1DOWN);
    EXPECT_TRUE(calls.log.empty());
    POINTL p{5, 5};
    // Mouse input is given in screen coordinates, so the point inside the button is mapped first.
    WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
    pm_input_mouse(p.x, p.y, WM_BUTTON1UP);
    QMSG m;
    // The loop dispatches by hand and stops right after the release. A click message posted by the
    // button is then still in the queue, which pump() would already have delivered.
    while (WinPeekMsg(gkhab, &m, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(gkhab, &m);
        if (m.msg == WM_BUTTON1UP) break;
    }
    EXPECT_TRUE(calls.log.empty()) << "posted, not run inside the release";
    pump();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"second"})) << "one clicked handler per window";
    WinSetFocus(HWND_DESKTOP, b);
    key(VK_NEWLINE);
    key(VK_SPACE);
    // Enter and Space each click the focused button: 1 + 2 = 3.
    EXPECT_EQ(calls.log.size(), 3u);

    // A disabled button swallows presses, double clicks and keys.
    gk_window_disable(b);
    // The count has to stay at 3 through a click, a double click and a key press.
    click(b);
    mouse(b, 5, 5, WM_BUTTON1DBLCLK);
    key(VK_SPACE);
    EXPECT_EQ(calls.log.size(), 3u);
    // The toolkit keeps its own note of the disabled state, so the platform's answer cannot be
    // used to tell whether a control is disabled.
    EXPECT_TRUE(WinIsWindowEnabled(b)) << "the platform keeps it enabled";
    gk_window_enable(b);
    click(b);
    // One more call and no more: the input swallowed earlier was not saved up for later.
    EXPECT_EQ(calls.log.size(), 4u);
}

TEST_F(Events, AKeyHandlerThatReturnsOneSwallowsEveryKey) {
    HWND box = column();
    HWND e = gk_entryfield_new("", 21), other = gk_entryfield_new("", 22);
    gk_box_pack_start(box, e, 200, 24, TRUE, FALSE, 0);
    gk_box_pack_start(box, other, 200, 24, TRUE, FALSE, 0);
    // A lambda without captures can still reach a static variable. It is set to 0 separately
    // because its initial value would be given only once if the test ran again.
    static int keys;
    keys = 0;
    // The plus sign turns the lambda into a function pointer, which can then be cast to void*. The
    // comma counts the key and then returns 1.
    gk_signal_connect(e, "key_press_event", (void*)+[](HWND, int, void*) { return ++keys, 1; }, nullptr);
    // This links Enter in the first field to the second one, so the handler has something to hold
    // back when Enter is pressed.
    gk_window_click_default(e, other);
    show();
    WinSetFocus(HWND_DESKTOP, e);
    type("ab");
    key(VK_TAB);
    key(VK_NEWLINE);
    // Two letters, Tab and Enter make four, so the handler saw each press once.
    EXPECT_EQ(keys, 4);
    EXPECT_EQ(text(e), "");
    EXPECT_EQ(focus(), e) << "neither Tab nor Enter moved the focus";
}

// The context menu a text control pops up, as item texts.
std::vector<std::string> menu_of(HWND control) {
    WinSendMsg(control, WM_CONTEXTMENU, 0, MPFROM2SHORT(TRUE, 0));
    // The menu holds the mouse capture while it is up, which is how the test finds its window.
    HWND menu = WinQueryCapture(HWND_DESKTOP);
    std::vector<std::string> items;
    LONG n = (LONG)LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n; i++) {
        // Items are looked up by position to get their ids. A separator has id 0 and no text, so
        // it keeps the "-" that the buffer starts with.
        USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), 0));
        char buf[32] = "-";
        if (id) WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), MPFROMP(buf));
        items.push_back(buf);
    }
    // Ending menu mode closes the menu, so the next call does not find this one still holding the
    // capture.
    WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), 0);
    return items;
}

TEST_F(Events, ContextMenusOfferWhatTheControlAllows) {
    HWND box = column();
    HWND e = gk_entryfield_new("twelve chars", 23), mle = gk_mle_new(24);
    gk_box_pack_start(box, e, 200, 24, TRUE, FALSE, 0);
    gk_box_pack_start(box, mle, 200, 100, TRUE, TRUE, 0);
    show();
    using V = std::vector<std::string>;
    // An entry field that can be edited has no Undo. The edit box gains Undo, Cut and Paste once
    // it is editable, and a disabled field is offered the same short list as a read-only one.
    EXPECT_EQ(menu_of(e), (V{"Copy", "Cut", "Paste", "-", "Select All"}));
    EXPECT_EQ(menu_of(mle), (V{"Copy", "-", "Select All"})) << "read-only";
    gk_mle_set_editable(mle, 1);
    EXPECT_EQ(menu_of(mle), (V{"Undo", "-", "Copy", "Cut", "Paste", "-", "Select All"}));
    gk_window_disable(e);
    EXPECT_EQ(menu_of(e), (V{"Copy", "-", "Select All"}));

    // Select All, chosen from the menu, selects the whole text.
    WinSendMsg(e, WM_COMMAND, MPFROMSHORT(1005), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    // The low half of the answer is the start of the selection and the high half its end: 0 and
    // 12, the length of "twelve chars". The field is still disabled here, so selecting works in
    // that state too.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), (ULONG)(0 | 12 << 16));
    gk_window_enable(e);
    // With the first six characters selected, 1001 puts them on the clipboard and 1003 inserts
    // them, so sending 1003 twice leaves "twelve" doubled at the start.
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(0, 6), 0);
    WinSendMsg(e, WM_COMMAND, MPFROMSHORT(1001), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    WinSendMsg(e, WM_COMMAND, MPFROMSHORT(1003), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    WinSendMsg(e, WM_COMMAND, MPFROMSHORT(1003), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    EXPECT_EQ(text(e), "twelvetwelve chars");
}

TEST_F(Events, ARightClickPopsTheContextMenuAndItsItemsAct) {
    HWND box = column();
    HWND e = gk_entryfield_new("twelve chars", 27);
    gk_box_pack_start(box, e, 200, 24, TRUE, FALSE, 0);
    show();
    mouse(e, 10, 10, WM_BUTTON2DOWN);
    mouse(e, 10, 10, WM_BUTTON2UP);
    HWND menu = WinQueryCapture(HWND_DESKTOP);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(WinIsWindowVisible(menu));
    EXPECT_EQ(focus(), menu) << "the menu takes the keys while it is up";
    RECTL r{};
    // The item's rectangle is in the menu's own coordinates, as click() needs it, and the click
    // goes to its middle. The assertion stops the test if the item is not there.
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(1005, FALSE), MPFROMP(&r))));
    click(menu, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
    // Choosing an item takes the menu off the screen before its effect on the field is checked.
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), (ULONG)(0 | 12 << 16)) << "Select All";
    // Shift+F10 asks for the same menu from the keyboard.
    key(VK_F10, KC_SHIFT);
    menu = WinQueryCapture(HWND_DESKTOP);
    ASSERT_NE(menu, 0u);
    key(VK_ESC);
    // Escape closes the menu without a choice: the capture is given up and the field has the focus
    // again.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_EQ(focus(), e);
}

TEST_F(Events, MenuBarItemsRunTheirClickedHandlers) {
    HWND bar = gk_menubar_new(frame);
    HWND sub = gk_menu_new(0);
    gk_menu_append_item(sub, "~Open", 402, 0, 1, 0, 0);
    gk_menu_append_item(bar, "~File", 401, MIS_SUBMENU, 1, 0, sub);
    gk_menu_append_item(bar, "~Help", 403, 0, 1, 0, 0);
    // A menu item is not a window, so its id, cast to HWND, takes the place of one when
    // connecting. The handler gets the same number back, hence "open 402".
    gk_signal_connect((HWND)402, "clicked", (void*)+[](HWND w, void*) { return calls.add("open " + std::to_string(w)), 0; }, nullptr);
    gk_signal_connect((HWND)403, "clicked", (void*)+[](HWND w, void*) { return calls.add("help " + std::to_string(w)), 0; }, nullptr);
    HWND box = column();
    HWND e = gk_entryfield_new("", 28);
    gk_box_pack_start(box, e, 200, 24, TRUE, FALSE, 0);
    show();
    SWP b;
    WinQueryWindowPos(bar, &b);
    // The bar keeps a small height of its own even though the frame also has a box to lay out.
    EXPECT_LT(b.cy, 100) << "the frame placed the bar";
    RECTL h{};
    WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(403, FALSE), MPFROMP(&h));
    // Help has no submenu, so a click on the bar is enough to run its handler.
    click(bar, (h.xLeft + h.xRight) / 2, (h.yBottom + h.yTop) / 2);
    WinSetFocus(HWND_DESKTOP, e);
    // F10 moves the keys to the bar, Down opens the File menu at its first item, and Enter chooses
    // it. Afterwards the focus must be back in the field.
    key(VK_F10);
    key(VK_DOWN);
    key(VK_NEWLINE);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"help 403", "open 402"}));
    EXPECT_EQ(focus(), e);
    WinDestroyWindow(sub);
}

TEST_F(Events, SliderAndTreeReportsAreNotRepeated) {
    HWND box = column();
    HWND s = gk_slider_new(0, 10, 25), tree = gk_tree_new(26);
    gk_box_pack_start(box, s, 200, 30, TRUE, FALSE, 0);
    gk_box_pack_start(box, tree, 200, 100, TRUE, TRUE, 0);
    gk_signal_connect(s, "value_changed", (void*)+[](HWND, int v, void*) { return calls.add("v" + std::to_string(v)), 0; }, nullptr);
    gk_signal_connect(tree, "tree-select", (void*)+[](HWND, PRECORDCORE, const char* t, void*, void*) { return calls.add(t), 0; }, nullptr);
    show();
    // Moving the slider from code reports the value just as a user's move would.
    gk_slider_set_pos(s, 3);
    WinSendMsg(box, WM_CONTROL, MPFROM2SHORT(25, SLN_CHANGE), 0);  // the same value reported again
    gk_slider_set_pos(s, 4);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"v3", "v4"}));
    // The last value is kept with the window under this name; comparing with it is what lets a
    // repeated report be dropped.
    EXPECT_EQ(gk_window_get_data(s, "_gk_slider_value"), (void*)4);

    calls.log.clear();
    auto* a = (PRECORDCORE)gk_tree_insert(tree, "a", 0, nullptr, (void*)7);
    // The notices below are made by hand, so the record must itself carry the cursor mark that
    // they speak of.
    a->flRecordAttr |= CRA_CURSORED;
    NOTIFYRECORDEMPHASIS n{tree, a, CRA_CURSORED};
    for (int k = 0; k < 3; k++) WinSendMsg(box, WM_CONTROL, MPFROM2SHORT(26, CN_EMPHASIS), MPFROMP(&n));
    // Three equal notices give two reports: dropping one does not silence those that come after
    // it.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"a", "a"})) << "the second of two alike is dropped";
    // A click on another record reports it.
    auto* b = (PRECORDCORE)gk_tree_insert(tree, "b", 0, nullptr, nullptr);
    // Cleared after the insertion, so that what the log holds next comes from the click.
    calls.log.clear();
    SWP swp;
    WinQueryWindowPos(tree, &swp);
    // Platform y counts from the bottom, so swp.cy - 1 is the top row. Going 18 down passes the
    // first record, and 9 more reaches the middle of the second.
    click(tree, 60, swp.cy - 1 - 18 - 9);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(b->flRecordAttr & CRA_SELECTED);
}

TEST_F(Events, ComboBoxReportsAChoiceOnlyWhenItsTextIsTheItem) {
    HWND box = column();
    HWND c = gk_combobox_new("", 27);
    gk_box_pack_start(box, c, 200, 24, TRUE, FALSE, 0);
    // The list box call is used for the combo box as well, and the items get the indexes 0, 1 and
    // 2.
    for (const char* t : {"one", "two", "three"}) gk_listbox_append(c, t);
    gk_signal_connect(c, "item-select", (void*)+[](HWND w, int i, void*) { return calls.add(std::to_string(i) + ":" + text(w)), 0; }, nullptr);
    show();
    WinSetFocus(HWND_DESKTOP, c);
    // "tw" is the beginning of "two" but not equal to it, so it counts as text and not as a
    // choice.
    type("tw");
    EXPECT_TRUE(calls.log.empty()) << "typed text is no item";
    key(VK_DOWN);
    key(VK_DOWN);
    // The handler reads the control's text while it runs, so this also shows that the text is
    // already the chosen item when the report comes.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"0:one", "1:two"}));
}

TEST_F(Events, ExposeAndPointerCoordinatesCountFromTheTop) {
    HWND box = column();
    HWND r = gk_render_new(28);
    gk_box_pack_start(box, r, 150, 100, FALSE, FALSE, 0);
    // The handlers capture nothing, so they leave what they were told in static variables.
    static _gkexpose seen;
    static int px, py, pb;
    gk_signal_connect(r, "expose_event", (void*)+[](HWND, _gkexpose* e, void*) { return seen = *e, 0; }, nullptr);
    gk_signal_connect(r, "button_press_event", (void*)+[](HWND, int x, int y, int b, void*) { return px = x, py = y, pb = b, 1; }, nullptr);
    show();
    SWP swp;
    WinQueryWindowPos(r, &swp);
    // The expected values below are worked out from a height of 100, so the test stops here if the
    // layout gave another one.
    ASSERT_EQ(swp.cy, 100);
    // No expected field is -5, so a handler that did not run cannot pass.
    seen = _gkexpose{-5, -5, -5, -5};
    WinInvalidateRect(r, nullptr, FALSE);
    pump();
    EXPECT_EQ(seen.x, 0);
    // The exposed y is the height less the area's top edge less 1. For the whole window that is
    // 100 - 100 - 1 = -1.
    EXPECT_EQ(seen.y, -1);
    EXPECT_EQ(seen.width, swp.cx);
    EXPECT_EQ(seen.height, 100);
    // A second handler of the same window is told the same area.
    static _gkexpose second;
    // Expose handlers add up, whereas a second clicked handler takes the place of the first; both
    // areas are compared below.
    gk_signal_connect(r, "expose_event", (void*)+[](HWND, _gkexpose* e, void*) { return second = *e, 0; }, nullptr);
    seen = second = _gkexpose{-5, -5, -5, -5};
    RECTL part{10, 20, 60, 70};
    WinInvalidateRect(r, &part, FALSE);
    pump();
    for (const _gkexpose* e : {&seen, &second}) {
        EXPECT_EQ(e->x, 10);
        // The part reaches from y 20 to 70 on the platform, so its y is 100 - 70 - 1 = 29, and its
        // height is 70 - 20 = 50.
        EXPECT_EQ(e->y, 100 - 70 - 1);
        EXPECT_EQ(e->width, 50);
        EXPECT_EQ(e->height, 50);
    }
    mouse(r, 7, 10, WM_BUTTON2DOWN);
    EXPECT_EQ(px, 7);
    // Pointer positions are mirrored as height - y, without the further 1 of the exposed area: 100
    // - 10 = 90.
    EXPECT_EQ(py, 90);
    EXPECT_EQ(pb, 2);
}

}  // namespace

namespace {

TEST_F(Events, DraggingALeftRightSplitbarSetsItsPercent) {
    HWND left = gk_box_new(1, 0), right = gk_box_new(1, 0);
    HWND split = gk_splitbar_new(0, left, right, 29);
    // Packed 1 x 1, the split gets the client's width and one pixel more.
    gk_box_pack_start(frame, split, 1, 1, TRUE, TRUE, 0);
    show(203, 200);
    SWP swp;
    WinQueryWindowPos(split, &swp);
    ASSERT_EQ(swp.cx, 204);
    gk_splitbar_set(split, 30.0f);
    // The bar's left edge is kept with the window in pels. It has to lie well left of 100, or the
    // drags below would hardly move it.
    LONG start = (LONG)(intptr_t)gk_window_get_data(split, "_gk_start");
    ASSERT_LT(start, 90);
    // Drags the bar from one x to another at half the split's height, in the split's own
    // coordinates. The press, the move and the release are queued before the pump, so a drag that
    // reads its own input while handling the press finds the rest waiting.
    auto drag = [&](LONG from, LONG to, bool cancel) {
        POINTL a{from, swp.cy / 2}, b{to, swp.cy / 2};
        WinMapWindowPoints(split, HWND_DESKTOP, &a, 1);
        WinMapWindowPoints(split, HWND_DESKTOP, &b, 1);
        pm_input_mouse(a.x, a.y, WM_MOUSEMOVE);
        pump();
        pm_input_mouse(a.x, a.y, WM_BUTTON1DOWN);
        pm_input_mouse(b.x, b.y, WM_MOUSEMOVE);
        // Escape is placed between the move and the release, so the drag is given up before the
        // bar is dropped.
        if (cancel) pm_input_char(KC_VIRTUALKEY, 0, VK_ESC);
        pm_input_mouse(b.x, b.y, WM_BUTTON1UP);
        pump();
    };
    // The bar is pressed one pixel into it and dropped to start at 100.
    // Each drag starts where the last did: quick presses there would make a
    // double click, so there are none here.
    LONG dblclk = WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME);
    WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, 0);
    // Pressing at start + 1 and dropping at 101 keeps the one-pel offset, so a completed drag puts
    // the left edge at 100.
    drag(start + 1, 101, true);
    EXPECT_FLOAT_EQ(gk_splitbar_get(split), 30.0f) << "an escaped drag changes nothing";
    drag(start + 1, 101, false);
    // In a split 204 wide, a left edge at 100 is reported as half.
    EXPECT_FLOAT_EQ(gk_splitbar_get(split), 50.0f);
    EXPECT_EQ((intptr_t)gk_window_get_data(split, "_gk_start"), 100);
    // The mouse must be free again after a drag, or later input would still go to the split.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    // Dropped past the far edge, the bar stops at it, where no split is.
    drag(101, 101 + 500, false);
    EXPECT_FLOAT_EQ(gk_splitbar_get(split), 50.0f);
    // The setting belongs to the whole desktop, so the old value is put back for other tests.
    WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, dblclk);
}

}  // namespace

namespace {

TEST_F(Events, ATooltipShowsBelowItsButtonWhileThePointerIsOnIt) {
    HWND box = column();
    HWND b = gk_bitmapbutton_new("Open the folder", 30);
    HWND plain = gk_button_new("Plain", 31);
    gk_box_pack_start(box, b, 40, 40, FALSE, FALSE, 0);
    gk_box_pack_start(box, plain, 80, 24, FALSE, FALSE, 0);
    show();
    // Moving the pointer over the button is enough to bring up the tooltip; its window and the
    // button it belongs to are kept in two globals.
    mouse(b, 10, 10, WM_MOUSEMOVE);
    ASSERT_NE(hwndBubble, 0u);
    EXPECT_EQ(hwndBubbleLast, b);
    // Being a child of the desktop, the tooltip is not clipped to the frame when it reaches past
    // it.
    EXPECT_EQ(WinQueryWindow(hwndBubble, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(text(hwndBubble), "Open the folder");
    SWP tip;
    WinQueryWindowPos(hwndBubble, &tip);
    // On the platform (0, 0) is a window's bottom-left corner, and a position also names the
    // bottom edge. The tooltip's top is therefore tip.y + tip.cy, which has to meet the button's
    // bottom.
    POINTL corner{0, 0};
    WinMapWindowPoints(b, HWND_DESKTOP, &corner, 1);
    EXPECT_EQ(tip.x, corner.x);
    EXPECT_EQ(tip.y + tip.cy, corner.y) << "its top-left at the button's bottom-left";
    EXPECT_GT(tip.cx, 8);
    EXPECT_TRUE(WinIsWindowVisible(hwndBubble));
    // The handle is saved because the next move sets the global to 0. With it the test can tell
    // that the old tooltip was destroyed and not just hidden.
    HWND shown = hwndBubble;
    mouse(plain, 10, 10, WM_MOUSEMOVE);
    EXPECT_EQ(hwndBubble, 0u) << "a button without tooltip text shows none";
    EXPECT_FALSE(WinIsWindow(gkhab, shown));
}

}  // namespace
