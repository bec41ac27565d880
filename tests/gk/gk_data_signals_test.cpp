// Named data, the signal registry and its rules, timers and the dispatcher
// on real windows.
#include <vector>

#include "gktest.h"

using namespace gktest;

namespace {

// Exercises named window data, the signal registry, timers and message dispatch on real windows,
// and checks the records behind the calls as well as their results. Connected handlers are nodes
// in one list that starts at Root and is shared by the tests, so the helpers filter it by window
// and the tests disconnect what they connected. Named data hangs off the window's QWP_USER pointer
// instead. The later tests send or dispatch real messages and look at what the handlers recorded.
HWND plain_window() {
    init();
    return WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 10, 10, 0, HWND_TOP, 0, nullptr, nullptr);
}

int count_nodes(HWND window) {
    int n = 0;
    for (_sighandler* s = Root; s; s = s->next)
        if (s->window == window) n++;
    return n;
}

// Returns the first match only, so two handlers for the same signal on one window cannot be told
// apart here. Timer nodes carry window 0 and are found with WM_TIMER.
_sighandler* node_of(HWND window, ULONG message) {
    for (_sighandler* s = Root; s; s = s->next)
        if (s->window == window && s->message == message) return s;
    return nullptr;
}

// Two separate functions are needed because the registry tells connections apart by the handler's
// address.
int h1(HWND, void*) { return 1; }
int h2(HWND, void*) { return 2; }

TEST(GkData, NamesIgnoreCaseZeroRemovesAndNullNameEmpties) {
    HWND w = plain_window();
    int a = 1, b = 2;
    EXPECT_EQ(gk_window_get_data(w, "x"), nullptr) << "never given data";
    gk_window_set_data(w, nullptr, nullptr);
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_USER), nullptr) << "emptying creates no record";

    gk_window_set_data(w, "Value", &a);
    gk_window_set_data(w, "other", &b);
    EXPECT_EQ(gk_window_get_data(w, "value"), &a);
    gk_window_set_data(w, "VALUE", &b);
    EXPECT_EQ(gk_window_get_data(w, "Value"), &b) << "replaced, not added";
    // The window pointer leads to a record whose root starts a linked list, one node for each
    // name.
    auto* rec = (_window_data*)WinQueryWindowPtr(w, QWP_USER);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(rec->root, nullptr);
    EXPECT_STREQ(rec->root->varname, "Value") << "first name kept, new names at the tail";
    EXPECT_STREQ(rec->root->next->varname, "other");
    EXPECT_EQ(rec->root->next->next, nullptr);

    // A null value removes just this name and leaves the others in the list.
    gk_window_set_data(w, "value", nullptr);
    EXPECT_EQ(gk_window_get_data(w, "value"), nullptr);
    EXPECT_EQ(gk_window_get_data(w, "other"), &b);
    gk_window_set_data(w, nullptr, nullptr);
    // Emptying removes the names but keeps the record, so rec may still be read here. After
    // _free_window_memory it may not.
    EXPECT_EQ(rec->root, nullptr);
    EXPECT_EQ(gk_window_get_data(w, nullptr), nullptr);
    _free_window_memory(w);
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_USER), nullptr);
    _free_window_memory(w);  // a second release finds nothing
    WinDestroyWindow(w);
}

TEST(GkSignals, ConnectRules) {
    HWND w = plain_window();
    int d1 = 1, d2 = 2;
    gk_signal_connect(w, "set-focus", (void*)h1, &d1);
    gk_signal_connect(w, "SET-FOCUS", (void*)h1, &d2);
    ASSERT_EQ(count_nodes(w), 1) << "same window, signal and handler keep one node";
    EXPECT_EQ(node_of(w, WM_SETFOCUS)->data, &d2);
    gk_signal_connect(w, "set-focus", (void*)h2, &d1);
    gk_signal_connect(w, "lose-focus", (void*)h1, &d1);
    // An unknown signal, a null handler and window 0 are each ignored. The three nodes counted
    // below are set-focus with h1, set-focus with h2 and lose-focus with h1.
    gk_signal_connect(w, "no-such-signal", (void*)h1, &d1);
    gk_signal_connect(w, "delete_event", nullptr, &d1);
    gk_signal_connect(0, "delete_event", (void*)h1, &d1);
    EXPECT_EQ(count_nodes(w), 3);

    gk_signal_connect(w, "clicked", (void*)h1, &d1);
    EXPECT_EQ(count_nodes(w), 1) << "clicked drops every other handler of the window";
    // The rule covers an earlier clicked handler too: h2 takes the place of h1 instead of joining
    // it.
    gk_signal_connect(w, "clicked", (void*)h2, &d2);
    ASSERT_EQ(count_nodes(w), 1);
    EXPECT_EQ(node_of(w, WM_COMMAND)->signalfunction, (void*)h2);
    gk_signal_disconnect_by_window(w);
    EXPECT_EQ(count_nodes(w), 0);
    WinDestroyWindow(w);
}

TEST(GkSignals, LoseFocusOnAComboBoxGoesToItsEntryField) {
    init();
    HWND combo = control("#2");
    need_class("#6");
    // The entry field has to exist as a child of the combo box before the connect calls, because
    // the lose-focus node is expected on it.
    HWND entry = WinCreateWindow(combo, "#6", "", WS_VISIBLE, 0, 0, 10, 10, combo, HWND_TOP, 0x29B, nullptr, nullptr);
    HWND other = plain_window();
    gk_signal_connect(combo, "lose-focus", (void*)h1, nullptr);
    gk_signal_connect(combo, "set-focus", (void*)h1, nullptr);
    gk_signal_connect(other, "lose-focus", (void*)h1, nullptr);
    // WM_USER + 1 is the message under which lose-focus is registered.
    EXPECT_NE(node_of(entry, WM_USER + 1), nullptr);
    EXPECT_EQ(node_of(combo, WM_USER + 1), nullptr);
    EXPECT_NE(node_of(combo, WM_SETFOCUS), nullptr) << "only lose-focus moves";
    EXPECT_NE(node_of(other, WM_USER + 1), nullptr);
    // Destroying the combo box also destroys its child, so the nodes are removed first, while the
    // three handles are still valid.
    for (HWND h : {combo, entry, other}) gk_signal_disconnect_by_window(h);
    WinDestroyWindow(combo);
    WinDestroyWindow(other);
}

TEST(GkSignals, DisconnectByNameAndByData) {
    HWND w = plain_window();
    int d1 = 1, d2 = 2;
    gk_signal_connect(w, "set-focus", (void*)h1, &d1);
    gk_signal_connect(w, "lose-focus", (void*)h1, &d2);
    gk_signal_connect(w, "delete_event", (void*)h2, &d1);
    gk_signal_disconnect_by_name(w, "unknown");
    gk_signal_disconnect_by_name(0, "set-focus");
    EXPECT_EQ(count_nodes(w), 3);
    gk_signal_disconnect_by_name(w, "Lose-Focus");
    EXPECT_EQ(node_of(w, WM_USER + 1), nullptr);
    EXPECT_EQ(count_nodes(w), 2);
    // Matching goes by the data pointer alone: set-focus with h1 and delete_event with h2 both
    // carry &d1, and both go.
    gk_signal_disconnect_by_data(w, &d1);
    EXPECT_EQ(count_nodes(w), 0);
    WinDestroyWindow(w);
}

struct Ticks {
    int count = 0;
    int stop_after = 0;
};
int tick(void* data) {
    auto* t = (Ticks*)data;
    // A non-zero result keeps the timer running. With stop_after 1 the first tick counts to 1, 1 <
    // 1 is false, and the timer ends.
    return ++t->count < t->stop_after;
}

TEST(GkSignals, TimersRunUntilTheirHandlerReturnsZero) {
    init();
    // Without a handler no timer starts and the id is 0, which is why 0 can stand for "no timer"
    // below.
    EXPECT_EQ(gk_timer_connect(5, nullptr, nullptr), 0);
    Ticks once{0, 1}, many{0, 1000};
    int a = gk_timer_connect(1, (void*)tick, &once);
    int b = gk_timer_connect(1, (void*)tick, &many);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    while (many.count < 5) gk_main_sleep(5);
    EXPECT_EQ(once.count, 1) << "returned 0 on its first tick and was stopped";
    gk_timer_disconnect(0);
    EXPECT_EQ(node_of(0, WM_TIMER)->id, b) << "disconnecting 0 does nothing; the other timer stays";
    gk_timer_disconnect(b);
    // An empty result also shows that the node of the first timer went when its handler returned
    // 0.
    EXPECT_EQ(node_of(0, WM_TIMER), nullptr);
    int seen = many.count;
    // Twenty milliseconds would be time for more ticks of a 1 ms timer, so an unchanged count
    // means it has really stopped.
    gk_main_sleep(20);
    EXPECT_EQ(many.count, seen);
}

int g_close_calls;
int on_delete(HWND, void*) {
    g_close_calls++;
    return 1;
}
struct Sized {
    HWND window = 0;
    int w = 0, h = 0;
};
// Size handlers receive width and height as separate arguments before the data pointer, unlike the
// two-argument handlers above.
int on_configure(HWND window, int w, int h, void* data) {
    auto* s = (Sized*)data;
    s->window = window;
    s->w = w;
    s->h = h;
    return 0;
}

TEST(GkSignals, CloseWithADeleteHandlerKeepsTheWindowWithoutItDestroysIt) {
    init();
    HWND kept = gk_window_new(HWND_DESKTOP, "kept", GK_FCF_TITLEBAR);
    HWND gone = gk_window_new(HWND_DESKTOP, "gone", GK_FCF_TITLEBAR);
    g_close_calls = 0;
    gk_signal_connect(kept, "delete_event", (void*)on_delete, nullptr);
    Sized sized;
    gk_signal_connect(kept, "configure_event", (void*)on_configure, &sized);
    WinSetWindowPos(kept, 0, 0, 0, 200, 100, SWP_SIZE);
    EXPECT_EQ(sized.window, kept) << "the frame's handler hears its client's size";
    // The title bar takes part of the frame, so the expected width is read from the client, not
    // taken from the 200 given to the frame.
    EXPECT_EQ(sized.w, pos(client_of(kept)).cx);
    WinSendMsg(kept, WM_CLOSE, 0, 0);
    WinSendMsg(gone, WM_CLOSE, 0, 0);
    // The queue is emptied before the windows are checked, so that anything posted while closing
    // has been handled.
    pump();
    EXPECT_EQ(g_close_calls, 1);
    EXPECT_TRUE(WinIsWindow(gkhab, kept));
    EXPECT_FALSE(WinIsWindow(gkhab, gone));
    gk_window_destroy(kept);
    EXPECT_EQ(count_nodes(kept), 0) << "destroying the client removes the frame's handlers";
}

}  // namespace

namespace {

// Events are stored by value, so the test can read them after the handlers have returned.
std::vector<_gkexpose> g_exposed;
int on_expose(HWND, _gkexpose* e, void*) {
    g_exposed.push_back(*e);
    return 7;
}

// Returns 1 where the other handler returns 7, so the dispatcher's result tells which of the two
// ran last.
int on_expose_too(HWND, _gkexpose* e, void*) {
    g_exposed.push_back(*e);
    return 1;
}

TEST(GkSignals, ExposeHandlersAllRunWithTheAreaFromTheTop) {
    init();
    HWND frame = gk_window_new(HWND_DESKTOP, "paint", 0);
    WinSetWindowPos(frame, 0, 0, 0, 80, 100, SWP_SIZE | SWP_SHOW);
    HWND client = client_of(frame);
    // The first paint is dealt with before the handlers are connected, so it cannot add events to
    // the list.
    pump();
    gk_signal_connect(client, "expose_event", (void*)on_expose, nullptr);
    gk_signal_connect(client, "expose_event", (void*)on_expose_too, nullptr);  // another handler, same signal
    g_exposed.clear();
    WinInvalidateRect(client, nullptr, FALSE);
    // The message is dispatched by a direct call, which gives the test the result that a queued
    // WM_PAINT would not hand back.
    EXPECT_EQ(_run_event(client, WM_PAINT, 0, 0), 1) << "the last handler's result";
    ASSERT_EQ(g_exposed.size(), 2u);
    EXPECT_EQ(g_exposed[0].x, 0);
    EXPECT_EQ(g_exposed[0].y, -1) << "a whole 100-pixel window: y is -1, not 0";
    EXPECT_EQ(g_exposed[0].width, 80);
    EXPECT_EQ(g_exposed[0].height, 100);
    gk_window_destroy(frame);
}

}  // namespace
