// A window made only of toolkit calls, used the way a person would: typing,
// Tab, clicks on the list, the check box and the buttons. Its handlers
// record what they receive.
#include "widgettest.h"

using namespace widgettest;

namespace {

// The handlers are connected with a null data pointer, so they reach the record and the controls
// through the one global instance. The handles are there for on_ok, which reads the controls back.
struct Seen {
    std::vector<std::string> events;
    HWND name = 0, dir = 0, list = 0, check = 0;
};
Seen seen;

// Reads the controls at the moment of the click, so the recorded line shows what an application
// would find when its OK handler runs.
int on_ok(HWND, void*) {
    char buf[64] = {0};
    gk_listbox_query_text(seen.list, gk_listbox_selected(seen.list), buf, sizeof buf);
    seen.events.push_back("ok name=" + text(seen.name) + " dir=" + text(seen.dir) + " item=" + buf +
                          " check=" + std::to_string(gk_checkbox_query(seen.check)));
    return 0;
}
int on_cancel(HWND, void*) { return seen.events.push_back("cancel"), 0; }
int on_item(HWND, int index, void*) { return seen.events.push_back("item " + std::to_string(index)), 0; }
// This handler returns 0 like the others. The test relies on the window staying open after it.
int on_close(HWND, void*) { return seen.events.push_back("close"), 0; }
int on_focus(HWND w, void*) { return seen.events.push_back("focus " + std::to_string(WinQueryWindowUShort(w, QWS_ID))), 0; }

TEST_F(Widgets, ADialogBuiltOfToolkitCallsRecordsWhatTheUserDid) {
    // The record is global and could still hold events from an earlier run in the same process, so
    // it starts afresh.
    seen = Seen{};
    HWND column = gk_box_new(1, 4), buttons = gk_box_new(0, 4);
    seen.name = gk_entryfield_new("", 101);
    seen.dir = gk_entryfield_new("C:\\APPS", 102);
    seen.list = gk_listbox_new(103, 0);
    seen.check = gk_checkbox_new("Create desktop objects", 104);
    HWND ok = gk_button_new("OK", 105), cancel = gk_button_new("Cancel", 106);
    for (const char* t : {"Full", "Minimal", "Custom"}) gk_listbox_append(seen.list, t);
    gk_box_pack_start(column, seen.name, 200, 24, TRUE, FALSE, 0);
    gk_box_pack_start(column, seen.dir, 200, 24, TRUE, FALSE, 0);
    gk_box_pack_start(column, seen.list, 200, 80, TRUE, TRUE, 0);
    gk_box_pack_start(column, seen.check, 200, 24, TRUE, FALSE, 0);
    gk_box_pack_start(buttons, ok, 80, 24, FALSE, FALSE, 0);
    gk_box_pack_start(buttons, cancel, 80, 24, FALSE, FALSE, 0);
    gk_box_pack_start(column, buttons, 200, 30, TRUE, FALSE, 0);
    gk_box_pack_start(frame, column, 0, 0, TRUE, TRUE, 0);
    gk_signal_connect(ok, "clicked", (void*)on_ok, nullptr);
    gk_signal_connect(cancel, "clicked", (void*)on_cancel, nullptr);
    gk_signal_connect(seen.list, "item-select", (void*)on_item, nullptr);
    gk_signal_connect(frame, "delete_event", (void*)on_close, nullptr);
    gk_signal_connect(seen.dir, "set-focus", (void*)on_focus, nullptr);
    gk_window_click_default(seen.name, ok);
    gk_window_default(frame, seen.name);
    show(300, 260);
    ASSERT_EQ(focus(), seen.name);

    type("Veltra");
    key(VK_TAB);
    EXPECT_EQ(focus(), seen.dir);
    // End puts the cursor behind the text already there, so the typing adds to C:\APPS instead of
    // replacing it or landing in front of it.
    key(VK_END);
    type("\\VELTRA");
    SWP lp;
    WinQueryWindowPos(seen.list, &lp);
    // PM counts y upwards from the lower edge, so the top of the list is at lp.cy. With rows 16
    // high, 16 skips the first item and another 8 reaches the middle of the second.
    click(seen.list, 10, lp.cy - 16 - 8);  // the second item
    click(seen.check);
    // Closing is refused by the handler; the window stays.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
    pump();
    EXPECT_TRUE(WinIsWindow(gkhab, frame));
    click(ok);
    // The clicks have moved the focus away, and the default click belongs to the name field, so
    // the focus must return there before Enter can press OK.
    WinSetFocus(HWND_DESKTOP, seen.name);
    key(VK_NEWLINE);  // Enter clicks OK as well
    click(cancel);
    // Item numbers start at 0, so the second item is reported as 1 and its text is Minimal. The
    // two equal lines come from the mouse click on OK and from Enter.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"focus 102", "item 1", "close",
                                                     "ok name=Veltra dir=C:\\APPS\\VELTRA item=Minimal check=1",
                                                     "ok name=Veltra dir=C:\\APPS\\VELTRA item=Minimal check=1",
                                                     "cancel"}));
}

}  // namespace
