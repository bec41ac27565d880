// Focus, capture, input routing through the system queue, and message boxes
// answered through that input.
#include <mutex>
#include <tuple>
#include <vector>

#include "pmtest.h"

using namespace pmtest;

namespace {

struct Seen {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1, mp2;
};
// rec_proc also runs on the Worker thread, so access to the log goes through this lock.
std::mutex g_m;
std::vector<Seen> g_seen;

// The message is logged before it is handled, so a window appears in the log ahead of the owner
// its default handling climbs to. The lock must be gone by the time WinDefWindowProc runs: that
// call can send messages back into this procedure on the same thread, and locking a std::mutex
// twice there would hang.
MRESULT rec_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    {
        std::lock_guard<std::mutex> lk(g_m);
        g_seen.push_back({hwnd, msg, mp1, mp2});
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Returns the matching messages in order of arrival and throws the whole log away, the other kinds
// too. take(0) therefore serves to empty the log, and a test that needs two kinds from one step
// has to read g_seen itself.
std::vector<Seen> take(ULONG msg) {
    std::lock_guard<std::mutex> lk(g_m);
    std::vector<Seen> out;
    for (auto& s : g_seen)
        if (s.msg == msg) out.push_back(s);
    g_seen.clear();
    return out;
}

// On the screen top covers x and y from 100 to 299; left takes x 100 to 199 and right x 200 to
// 299. The coordinates in the tests depend on this. Both children have top as parent and owner, so
// what they leave unhandled can climb to it. SetUp ends with an emptied log, and destroying top
// takes the children along.
class PmInput : public ::testing::Test {
protected:
    void SetUp() override {
        WinRegisterClass(hab(), "in.rec", rec_proc, 0, 8);
        top = WinCreateWindow(HWND_DESKTOP, "in.rec", "", WS_VISIBLE, 100, 100, 200, 200, 0, HWND_TOP, 0, nullptr,
                              nullptr);
        left = WinCreateWindow(top, "in.rec", "", WS_VISIBLE, 0, 0, 100, 200, top, HWND_TOP, 1, nullptr, nullptr);
        right = WinCreateWindow(top, "in.rec", "", WS_VISIBLE, 100, 0, 100, 200, top, HWND_TOP, 2, nullptr, nullptr);
        pump();
        take(0);
    }
    void TearDown() override {
        WinSetCapture(HWND_DESKTOP, 0);
        WinDestroyWindow(top);
        pump();
    }
    HWND top = 0, left = 0, right = 0;
};

TEST_F(PmInput, FocusChangeTellsBothWindows) {
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, left));
    take(0);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, right));
    std::vector<Seen> f;
    {
        std::lock_guard<std::mutex> lk(g_m);
        for (auto& s : g_seen)
            if (s.msg == WM_SETFOCUS) f.push_back(s);
        g_seen.clear();
    }
    ASSERT_EQ(f.size(), 2u);
    // The loser is told first, with the new focus window in mp1 and FALSE in mp2; the winner then
    // gets the old one and TRUE.
    EXPECT_EQ(f[0].hwnd, left);
    EXPECT_EQ(HWNDFROMMP(f[0].mp1), right);
    EXPECT_EQ(LONGFROMMP(f[0].mp2), (ULONG)FALSE);
    EXPECT_EQ(f[1].hwnd, right);
    EXPECT_EQ(HWNDFROMMP(f[1].mp1), left);
    EXPECT_EQ(LONGFROMMP(f[1].mp2), (ULONG)TRUE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), right);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, 0x80FFFFFFu));
    WinDestroyWindow(right);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), top) << "focus falls back to the parent";
}

TEST_F(PmInput, MouseGoesToTheWindowUnderThePointerInWindowCoordinates) {
    pm_input_mouse(150, 110, WM_BUTTON1DOWN);  // screen -> left at (50, 10)
    pm_input_mouse(250, 110, WM_MOUSEMOVE);    // right at (50, 10)
    pm_input_mouse(10, 10, WM_BUTTON1UP);      // outside every window: dropped
    EXPECT_TRUE(pm_input_pending());
    pump();
    EXPECT_FALSE(pm_input_pending());
    auto down = take(WM_BUTTON1DOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, left);
    EXPECT_EQ(SHORT1FROMMP(down[0].mp1), 50);
    EXPECT_EQ(SHORT2FROMMP(down[0].mp1), 10);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), left) << "a click focuses the clicked window";
    POINTL p;
    WinQueryPointerPos(HWND_DESKTOP, &p);
    EXPECT_EQ(p.x, 10);
}

// The presses a window is told of, as messages, after the given input.
std::vector<ULONG> presses_after(const std::vector<std::tuple<LONG, LONG, ULONG>>& input, HWND* where = nullptr) {
    for (auto [x, y, msg] : input) pm_input_mouse(x, y, msg);
    pump();
    std::vector<ULONG> out;
    // Locked after pump(), because rec_proc needs the same lock for the messages pump() delivers.
    // The range test counts on the down, up and double-click messages of buttons 1 to 3 having
    // consecutive numbers. If where is given, it needs room for one handle per press found.
    std::lock_guard<std::mutex> lk(g_m);
    for (auto& s : g_seen)
        if ((s.msg >= WM_BUTTON1DOWN && s.msg <= WM_BUTTON3DBLCLK) && s.msg != WM_BUTTON1UP && s.msg != WM_BUTTON2UP &&
            s.msg != WM_BUTTON3UP) {
            out.push_back(s.msg);
            if (where) *where++ = s.hwnd;
        }
    g_seen.clear();
    return out;
}

TEST_F(PmInput, ASecondPressSoonAndNearOnTheSameWindowIsADoubleClick) {
    LONG time = WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME);
    // The width of 4 is centred on the first press, two pels to each side: from 150 a second press
    // at 152 counts and one at 153 does not.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK), 4);
    WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, 60000);  // no test machine is that slow
    using V = std::vector<ULONG>;
    const ULONG D1 = WM_BUTTON1DOWN, U1 = WM_BUTTON1UP, D2 = WM_BUTTON2DOWN;
    // Within two pels: a double click; a third press starts over.
    EXPECT_EQ(presses_after({{150, 110, D1}, {150, 110, U1}, {152, 108, D1}, {152, 108, U1}, {150, 110, D1}}),
              (V{D1, WM_BUTTON1DBLCLK, D1}));
    EXPECT_EQ(presses_after({{150, 110, U1}}), V{});
    // Three pels away, another button, or another window: presses (each
    // case far from the last press of the one before).
    EXPECT_EQ(presses_after({{150, 140, D1}, {150, 140, U1}, {153, 140, D1}, {153, 140, U1}}), (V{D1, D1}));
    EXPECT_EQ(presses_after({{160, 170, D1}, {160, 170, U1}, {160, 170, D2}, {160, 170, WM_BUTTON2UP}}), (V{D1, D2}));
    // The two presses are one pel apart, well within the distance, but x 199 is the last column of
    // left and x 200 the first of right.
    HWND where[2] = {};
    EXPECT_EQ(presses_after({{199, 200, D1}, {199, 200, U1}, {200, 200, D1}, {200, 200, U1}}, where), (V{D1, D1}));
    EXPECT_EQ(where[0], left);
    EXPECT_EQ(where[1], right);
    // Too late.
    WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, 20);
    pm_input_mouse(170, 250, D1);
    pm_input_mouse(170, 250, U1);
    pump();
    take(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(presses_after({{170, 250, D1}, {170, 250, U1}}), V{D1});
    WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, time);
}

TEST_F(PmInput, CaptureTakesTheMouseAndButtonStateIsTracked) {
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, left));
    // The point lies over right, but left holds the capture. In left's coordinates x is 250 - 100
    // = 150, beyond its width of 100: the position is not clipped to the window.
    pm_input_mouse(250, 150, WM_BUTTON1DOWN);
    pump();
    auto down = take(WM_BUTTON1DOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, left);
    EXPECT_EQ((SHORT)SHORT1FROMMP(down[0].mp1), 150) << "coordinates of the capturing window";
    EXPECT_TRUE(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000);
    // The capture ends while the button is down, so the release goes by position again and reaches
    // right. The key state follows the button, not the window that saw the press.
    WinSetCapture(HWND_DESKTOP, 0);
    pm_input_mouse(250, 150, WM_BUTTON1UP);
    pump();
    auto up = take(WM_BUTTON1UP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].hwnd, right);
    EXPECT_FALSE(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000);
}

TEST_F(PmInput, KeysGoToTheFocusAndUnhandledOnesClimbToTheOwner) {
    WinSetFocus(HWND_DESKTOP, right);
    take(0);
    pm_input_char(KC_CHAR | KC_SHIFT, 'A', 0);
    pump();
    auto chars = take(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u) << "right, then its owner";
    EXPECT_EQ(chars[0].hwnd, right);
    EXPECT_EQ(chars[1].hwnd, top);
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), 'A');
    EXPECT_TRUE(SHORT1FROMMP(chars[0].mp1) & KC_SHIFT);
}

TEST_F(PmInput, ContextMenuRequestsGoToThePointerOrFocusWindowAndClimbToTheOwner) {
    // The right button over `left` (at 100 + 30, 100 + 40 on the screen).
    for (ULONG msg : {WM_BUTTON2DOWN, WM_BUTTON2UP}) pm_input_mouse(130, 140, msg);
    pump();
    auto cm = take(WM_CONTEXTMENU);
    ASSERT_EQ(cm.size(), 2u) << "left did not take it, so its owner got it";
    EXPECT_EQ(cm[0].hwnd, left);
    EXPECT_EQ(SHORT1FROMMP(cm[0].mp1), 30);
    EXPECT_EQ(SHORT2FROMMP(cm[0].mp1), 40);
    EXPECT_EQ(SHORT1FROMMP(cm[0].mp2), FALSE) << "from the pointer";
    EXPECT_EQ(cm[1].hwnd, top);
    EXPECT_EQ(SHORT1FROMMP(cm[1].mp1), 30) << "in the owner's coordinates";
    // Over `right` the position is its own.
    for (ULONG msg : {WM_BUTTON2DOWN, WM_BUTTON2UP}) pm_input_mouse(150 + 100, 110, msg);
    pump();
    cm = take(WM_CONTEXTMENU);
    ASSERT_EQ(cm.size(), 2u);
    EXPECT_EQ(cm[0].hwnd, right);
    EXPECT_EQ(SHORT1FROMMP(cm[0].mp1), 50);
    // The position is converted for each receiver: 50 in right plus right's offset of 100 in top
    // is 150. left starts at 0 in top, which is why its 30 stayed 30 above.
    EXPECT_EQ(SHORT1FROMMP(cm[1].mp1), 150);

    // Shift+F10 asks the focus window, from the keyboard; the key itself
    // goes no further.
    WinSetFocus(HWND_DESKTOP, right);
    take(0);
    pm_input_char(KC_VIRTUALKEY | KC_SHIFT, 0, VK_F10);
    pm_input_char(KC_VIRTUALKEY | KC_SHIFT | KC_KEYUP, 0, VK_F10);
    pump();
    {
        // Counted before take(), which would discard the WM_CHAR entries, and in a block of its
        // own, since take() locks the same mutex.
        std::lock_guard<std::mutex> lk(g_m);
        int chars_at_top = 0;
        for (auto& x : g_seen) chars_at_top += x.msg == WM_CHAR && x.hwnd == top;
        EXPECT_EQ(chars_at_top, 0);
    }
    cm = take(WM_CONTEXTMENU);
    ASSERT_EQ(cm.size(), 2u);
    EXPECT_EQ(cm[0].hwnd, right);
    EXPECT_EQ(SHORT1FROMMP(cm[0].mp2), TRUE) << "from the keyboard";
    EXPECT_EQ(cm[1].hwnd, top);
}

TEST_F(PmInput, InputForAnotherThreadsWindowIsReadByThatThread) {
    Worker w;
    HWND theirs = 0;
    w.run([&] {
        theirs = WinCreateWindow(HWND_DESKTOP, "in.rec", "", WS_VISIBLE, 600, 600, 50, 50, 0, HWND_TOP, 0, nullptr,
                                 nullptr);
    });
    take(0);
    pm_input_mouse(610, 610, WM_BUTTON1DOWN);
    // This thread does not pump, so the worker has to read the input. The wait gives up after 500
    // rounds of 2 ms, about one second, so input left unread does not hang the test here.
    for (int i = 0; i < 500 && pm_input_pending(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    w.run([] {});  // the worker has handled everything before this
    auto down = take(WM_BUTTON1DOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, theirs);
    w.run([&] { WinDestroyWindow(theirs); });
}

// ---- Message boxes --------------------------------------------------------

HWND find_box(const char* title) {
    // Hidden windows are passed over, so the user thread does not act on a box before it is shown.
    // The result is 0 when none matches, and the enumeration is ended in either case.
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    HWND found = 0;
    for (HWND h; !found && (h = WinGetNextWindow(e)) != 0;)
        if (WinIsWindowVisible(h) && text_of(h) == title) found = h;
    WinEndEnumWindows(e);
    return found;
}

HWND find_child_text(HWND parent, const char* text) {
    HENUM e = WinBeginEnumWindows(parent);
    HWND found = 0;
    for (HWND h; !found && (h = WinGetNextWindow(e)) != 0;)
        if (text_of(h) == text) found = h;
    WinEndEnumWindows(e);
    return found;
}

// Plays the user on another thread: waits for the box, then clicks a button
// or presses a key through the input path.
std::thread answer(const char* title, std::function<void(HWND)> act) {
    // WinMessageBox does not return until the box ends, so this thread is started before that call
    // and joined after it. title is kept as a bare pointer and must outlive the thread, as a
    // literal does. act may hold references to the test's locals, so the join has to come before
    // they go.
    return std::thread([title, act] {
        HWND box = 0;
        for (int i = 0; i < 2000 && !box; i++) {
            box = find_box(title);
            if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (box) act(box);
    });
}

void click(HWND button) {
    // The point is 5 pels in from the button's bottom-left corner. Nothing is pumped here: the
    // message box's own loop reads the input.
    POINTL p{5, 5};
    WinMapWindowPoints(button, HWND_DESKTOP, &p, 1);
    pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
    pm_input_mouse(p.x, p.y, WM_BUTTON1UP);
}

TEST(PmMessageBox, AnswersComeFromTheButtonsTheUserClicks) {
    hab();
    struct {
        ULONG style;
        const char* button;
        ULONG want;
    } cases[] = {{MB_YESNO, "Yes", MBID_YES}, {MB_YESNO, "No", MBID_NO}, {MB_OK, "OK", MBID_OK},
                 {MB_YESNOCANCEL, "Cancel", MBID_CANCEL}};
    for (auto& c : cases) {
        std::thread user = answer("Question", [&](HWND box) {
            HWND b = find_child_text(box, c.button);
            EXPECT_EQ(class_of(b), "#3");
            click(b);
        });
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Continue?", "Question", 0, c.style | MB_MOVEABLE), c.want)
            << c.button;
        user.join();
        EXPECT_EQ(find_box("Question"), 0u) << "the box is gone";
    }
}

TEST(PmMessageBox, ClosingCountsAsTheCautiousAnswer) {
    hab();
    // Yes/No has no Cancel, so closing it means No; a box with OK alone can give nothing but OK.
    struct {
        ULONG style;
        bool alt_f4;
        ULONG want;
    } cases[] = {{MB_YESNO, false, MBID_NO}, {MB_YESNO, true, MBID_NO}, {MB_OKCANCEL, false, MBID_CANCEL},
                 {MB_OK, true, MBID_OK}};
    for (auto& c : cases) {
        std::thread user = answer("Close me", [&](HWND) {
            if (c.alt_f4)
                pm_input_char(KC_VIRTUALKEY | KC_ALT, 0, VK_F4);
            else
                pm_input_char(KC_VIRTUALKEY, 0, VK_ESC);
        });
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "Close me", 0, c.style), c.want);
        user.join();
    }
}

TEST(PmMessageBox, EnterPressesTheDefaultButtonAndTheOwnerIsDisabledMeanwhile) {
    WinRegisterClass(hab(), "in.rec", rec_proc, 0, 8);
    HWND owner = WinCreateWindow(HWND_DESKTOP, "in.rec", "", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 0, nullptr, nullptr);
    bool disabled_meanwhile = false;
    std::thread user = answer("Default", [&](HWND) {
        disabled_meanwhile = !WinIsWindowEnabled(owner);
        pm_input_char(KC_VIRTUALKEY, '\r', VK_ENTER);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "text", "Default", 0, MB_YESNO | MB_DEFBUTTON2), (ULONG)MBID_NO);
    user.join();
    EXPECT_TRUE(disabled_meanwhile);
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    WinDestroyWindow(owner);
}

TEST(PmMessageBox, GoesWithItsOwnerAndEndsWithoutAnAnswer) {
    WinRegisterClass(hab(), "in.rec", rec_proc, 0, 8);
    HWND owner = WinCreateWindow(HWND_DESKTOP, "in.rec", "", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 0, nullptr, nullptr);
    HWND gone = 0;
    std::thread user = answer("Orphan", [&](HWND box) {
        gone = box;
        // The user thread destroys the owner while the test's thread waits in WinMessageBox. The
        // box must go with it and report MBID_ERROR, as no button was chosen.
        WinDestroyWindow(owner);
        if (WinIsWindow(0, box)) pm_input_char(KC_VIRTUALKEY, 0, VK_ESC);  // a box left behind is closed
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "text", "Orphan", 0, MB_YESNO), (ULONG)MBID_ERROR);
    user.join();
    EXPECT_FALSE(WinIsWindow(hab(), gone));
    EXPECT_FALSE(WinIsWindow(hab(), owner));
}

TEST(PmMessageBox, HeadlessScreenAlsoWritesTitleAndTextToStderr) {
    hab();
    setenv("OS2EMU_DISPLAY", "headless", 1);
    testing::internal::CaptureStderr();
    // Headless adds the text on stderr but does not answer the box, so OK still has to be clicked.
    // The captured text is fetched after the box has ended, and the variable is removed again for
    // later tests.
    std::thread user = answer("Logged", [](HWND box) { click(find_child_text(box, "OK")); });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Disk is full", "Logged", 0, MB_OK);
    user.join();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logged"), std::string::npos);
    EXPECT_NE(err.find("Disk is full"), std::string::npos);
    unsetenv("OS2EMU_DISPLAY");
}

TEST(PmMessageBox, QuitDuringTheBoxEndsItAndReachesTheOuterLoop) {
    hab();
    std::thread user = answer("Quit", [](HWND box) {
        WinPostQueueMsg(WinQueryWindowULong(box, QWL_HMQ), WM_QUIT, 0, 0);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "t", "Quit", 0, MB_OK), (ULONG)MBID_ERROR);
    user.join();
    QMSG m;
    // The box ends on WM_QUIT but must leave it for the program's own loop. WinGetMsg returns
    // FALSE for that message, so FALSE here shows that it is still to be had.
    EXPECT_FALSE(WinGetMsg(hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, (ULONG)WM_QUIT);
}

}  // namespace

namespace {

TEST_F(PmInput, TheScreensWindowFeedsItsEventsInAsPmInput) {
    using K = display::InputEvent;
    display::InputEvent down;
    down.kind = K::ButtonDown;
    down.x = 150;
    down.y = 110;
    down.button = 2;
    pm_display_event(down);
    // Two presses of the left button: the second is a double click.
    display::InputEvent left_down = down, left_up = down;
    left_down.button = left_up.button = 1;
    left_up.kind = K::ButtonUp;
    for (const auto& e : {left_down, left_up, left_down}) pm_display_event(e);
    display::InputEvent key;
    key.kind = K::Key;
    // The event says Tab with Shift held, and the message must carry VK_BACKTAB instead. The event
    // brings no character, so KC_CHAR stays clear.
    key.vk = VK_TAB;
    key.shift = display::SHIFT_SHIFT;
    key.key_up = true;
    WinSetFocus(HWND_DESKTOP, right);
    // Nothing has been pumped yet, so this drops the focus messages and not the mouse input, which
    // is still queued.
    take(0);
    pm_display_event(key);
    pump();
    std::vector<Seen> all;
    {
        std::lock_guard<std::mutex> lk(g_m);
        all = g_seen;
        g_seen.clear();
    }
    std::vector<ULONG> mouse;
    for (auto& s : all)
        if (s.hwnd == left && s.msg >= WM_MOUSEMOVE && s.msg <= WM_BUTTON3DBLCLK) mouse.push_back(s.msg);
    EXPECT_EQ(mouse, (std::vector<ULONG>{WM_BUTTON2DOWN, WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK}));
    // Without this flag the test would pass if no key message had reached right, since the checks
    // in the loop would not run.
    bool key_seen = false;
    for (auto& s : all)
        if (s.hwnd == right && s.msg == WM_CHAR) {
            key_seen = true;
            USHORT fs = SHORT1FROMMP(s.mp1);
            EXPECT_TRUE(fs & KC_VIRTUALKEY);
            EXPECT_TRUE(fs & KC_SHIFT);
            EXPECT_TRUE(fs & KC_KEYUP);
            EXPECT_FALSE(fs & KC_CHAR);
            EXPECT_EQ(SHORT2FROMMP(s.mp2), VK_BACKTAB) << "Shift+Tab is the back-tab key";
        }
    EXPECT_TRUE(key_seen);
}

}  // namespace
