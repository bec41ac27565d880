// Focus travel through a window built of boxes, the initial focus and the
// default click.
#include "widgettest.h"

using namespace widgettest;

namespace {

// Top to bottom: entry fields E and F, then OK and Cancel side by side.
class Focus : public Widgets {
protected:
    HWND e = 0, f = 0, ok = 0, cancel = 0;
    void SetUp() override {
        Widgets::SetUp();
        e = gk_entryfield_new("", 10);
        f = gk_entryfield_new("", 11);
        ok = gk_button_new("OK", 12);
        cancel = gk_button_new("Cancel", 13);
        HWND column = gk_box_new(1, 0), row = gk_box_new(0, 0);
        gk_box_pack_start(column, e, 200, 24, TRUE, FALSE, 0);
        gk_box_pack_start(column, f, 200, 24, TRUE, FALSE, 0);
        gk_box_pack_start(row, ok, 80, 24, FALSE, FALSE, 0);
        gk_box_pack_start(row, cancel, 80, 24, FALSE, FALSE, 0);
        gk_box_pack_start(column, row, 200, 24, TRUE, FALSE, 0);
        gk_box_pack_start(frame, column, 0, 0, TRUE, TRUE, 0);
    }
};

TEST_F(Focus, TabAndShiftTabRunThroughTheControlsAndWrap) {
    show();
    EXPECT_EQ(focus(), cancel) << "without a default item: the last one in Tab order";
    WinSetFocus(HWND_DESKTOP, e);
    std::vector<HWND> forward, backward;
    // Four controls make four steps a full circle. From E the focus goes to F, OK and Cancel, and
    // the fourth Tab wraps to E, so the backward run starts from E as well.
    for (int k = 0; k < 4; k++) {
        key(VK_TAB);
        forward.push_back(focus());
    }
    EXPECT_EQ(forward, (std::vector<HWND>{f, ok, cancel, e}));
    for (int k = 0; k < 4; k++) {
        key(VK_TAB, KC_SHIFT);
        backward.push_back(focus());
    }
    EXPECT_EQ(backward, (std::vector<HWND>{cancel, ok, f, e}));
}

TEST_F(Focus, TheDefaultItemTakesTheFocusWhenShown) {
    // The default item has to be set before show(), because showing the window is what places the
    // initial focus.
    gk_window_default(frame, f);
    show();
    EXPECT_EQ(focus(), f);
}

TEST_F(Focus, DisabledControlsAreSkipped) {
    show();
    // Two kinds of disabling are mixed here. gk_window_disable leaves an entry field enabled as
    // far as PM knows, so WinIsWindowEnabled alone would not reveal F, while OK is disabled in PM
    // itself. Tab has to pass over both.
    gk_window_disable(f);
    WinEnableWindow(ok, FALSE);
    WinSetFocus(HWND_DESKTOP, e);
    key(VK_TAB);
    EXPECT_EQ(focus(), cancel);
    key(VK_TAB);
    EXPECT_EQ(focus(), e);
}

TEST_F(Focus, EnterClicksTheDefaultButtonAtOnceOrFocusesAnotherField) {
    static int clicks;
    clicks = 0;
    // The unary plus turns the captureless lambda into a plain function pointer, so the counter
    // cannot be a captured local and is static. It is zeroed by hand because a static outlives a
    // repeated run.
    gk_signal_connect(ok, "clicked", (void*)+[](HWND, void*) { return ++clicks, 0; }, nullptr);
    gk_window_click_default(e, ok);
    gk_window_click_default(f, e);
    show();
    WinSetFocus(HWND_DESKTOP, e);
    // key() would empty the queue and so hide a click that was merely posted. The key is queued by
    // itself, and the loop below stops right after dispatching WM_CHAR.
    pm_input_char(KC_CHAR | KC_VIRTUALKEY, '\r', VK_NEWLINE);
    // The handler runs while the key is handled, not through the queue.
    QMSG m;
    while (WinPeekMsg(gkhab, &m, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(gkhab, &m);
        if (m.msg == WM_CHAR) break;
    }
    EXPECT_EQ(m.msg, WM_CHAR);
    EXPECT_EQ(clicks, 1);
    WinSetFocus(HWND_DESKTOP, f);
    // F's default is a field, not a button, so Enter moves the focus and the click count stays at
    // 1.
    key(VK_NEWLINE);
    EXPECT_EQ(focus(), e);
    EXPECT_EQ(clicks, 1);
}

TEST(FocusSingle, ALoneControlKeepsTheFocus) {
    init();
    HWND frame = gk_window_new(HWND_DESKTOP, "one", 0);
    HWND lb = gk_listbox_new(5, 0);
    gk_box_pack_start(frame, lb, 100, 100, TRUE, TRUE, 0);
    gk_window_set_pos_size(frame, 0, 0, 200, 200);
    gk_window_show(frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lb);
    pm_input_char(KC_CHAR | KC_VIRTUALKEY, '\t', VK_TAB);
    pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lb);
    gk_window_destroy(frame);
}

}  // namespace
