// Frames from WinCreateStdWindow, their states, the task list, system values
// and pointers.
#include <cstdlib>
#include <vector>

#include "pmtest.h"

using namespace pmtest;

namespace {

// client_proc puts a copy of the SWP here for each WM_MINMAXFRAME. The windows of class "client"
// share the list, so a test that counts entries clears it first.
std::vector<SWP> g_minmax;
// The SWP is copied because mp1 only points at a structure that need not outlive the message.
// WM_MINMAXFRAME still goes on to WinDefWindowProc, so recording it does not replace the default
// handling. The fixed answer to WM_USER + 3 lets a sender recognise that its message arrived here.
MRESULT client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_MINMAXFRAME) g_minmax.push_back(*(PSWP)mp1);
    if (msg == WM_USER + 3) return MRFROMLONG(0x5151);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Registers the client class on each call and ignores the result, so a test can run first or
// alone. fcf is taken by value because WinCreateStdWindow wants the address of the flags. The
// frame style is 0, so the frame starts hidden. The caller destroys the frame, and the client goes
// with it.
HWND std_window(ULONG fcf, HWND* client, const char* title = "Title") {
    WinRegisterClass(hab(), "client", client_proc, CS_SIZEREDRAW, 8);
    return WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "client", title, 0, 0, 0, client);
}

TEST(PmFrame, StandardWindowHasItsFrameControlsAsChildren) {
    HWND client;
    HWND frame = std_window(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, &client);
    ASSERT_NE(frame, 0u);
    // Names of the form #n are the predefined PM classes: #1 is the frame, #9 the title bar and #4
    // the menu. The system menu and the min/max buttons are both menus, hence one class for two
    // ids.
    EXPECT_EQ(class_of(frame), "#1");
    struct {
        ULONG id;
        const char* cls;
    } want[] = {{FID_TITLEBAR, "#9"}, {FID_SYSMENU, "#4"}, {FID_MINMAX, "#4"}, {FID_CLIENT, "client"}};
    for (auto& w : want) {
        HWND c = WinWindowFromID(frame, w.id);
        ASSERT_NE(c, 0u) << std::hex << w.id;
        EXPECT_EQ(class_of(c), w.cls);
        EXPECT_EQ(WinQueryWindow(c, QW_PARENT), frame);
    }
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(text_of(WinWindowFromID(frame, FID_TITLEBAR)), "Title");
    EXPECT_FALSE(WinIsWindowVisible(frame)) << "not shown without WS_VISIBLE";

    // Sizing lays the controls out: client inside the border, below the title.
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 10, 10, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW));
    SWP c, t;
    WinQueryWindowPos(client, &c);
    WinQueryWindowPos(WinWindowFromID(frame, FID_TITLEBAR), &t);
    // PM counts y from the bottom, so the client starts at (b, b) and the title bar sits on top of
    // it: client bottom b plus client height 300 - 2b - th gives 300 - b - th, the y expected for
    // the title bar.
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    EXPECT_EQ(c.x, b);
    EXPECT_EQ(c.y, b);
    EXPECT_EQ(c.cx, 400 - 2 * b);
    EXPECT_EQ(c.cy, 300 - 2 * b - th);
    EXPECT_EQ(t.y, 300 - b - th);
    EXPECT_EQ(t.x, b + th) << "right of the system menu";

    // The title follows the frame's text; application messages reach the client.
    WinSetWindowText(frame, "Renamed");
    EXPECT_EQ(text_of(WinWindowFromID(frame, FID_TITLEBAR)), "Renamed");
    EXPECT_EQ(text_of(frame), "Renamed");
    // The message is sent to the frame, yet 0x5151 is the answer of client_proc, so the frame must
    // have passed it on and handed the client's result back.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_USER + 3, 0, 0)), 0x5151u);
    WinDestroyWindow(frame);
    EXPECT_FALSE(WinIsWindow(hab(), client));
}

TEST(PmFrame, FlagsDecideWhichControlsExist) {
    HWND client;
    HWND frame = std_window(0, &client);
    for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX}) EXPECT_EQ(WinWindowFromID(frame, id), 0u);
    WinSetWindowPos(frame, 0, 0, 0, 200, 100, SWP_SIZE);
    SWP c;
    WinQueryWindowPos(client, &c);
    EXPECT_EQ(c.cx, 200);
    EXPECT_EQ(c.cy, 100) << "no border, no title";
    WinDestroyWindow(frame);
    ULONG fcf = FCF_TITLEBAR;
    // With no client class the frame gets no client. The variable still holds the handle from the
    // first frame, so the 0 expected below shows that the call writes the output even then.
    HWND bare = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "x", 0, 0, 0, &client);
    EXPECT_NE(bare, 0u);
    EXPECT_EQ(client, 0u);
    WinDestroyWindow(bare);
}

TEST(PmFrame, MinimizeMaximizeRestoreNotifyAndComeBack) {
    HWND client;
    HWND frame = std_window(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX, &client);
    WinSetWindowPos(frame, 0, 50, 60, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    g_minmax.clear();
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    ASSERT_EQ(g_minmax.size(), 1u);
    EXPECT_TRUE(g_minmax[0].fl & SWP_MINIMIZE);
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
    EXPECT_FALSE(WinIsWindowVisible(client)) << "a minimized frame hides its client";

    // Goes straight from minimized to maximized. The rectangle to restore must survive this: it
    // stays the 50, 60, 300, 200 set at the start and does not become the place of the minimized
    // frame.
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE));
    SWP s;
    WinQueryWindowPos(frame, &s);
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    // A maximized frame pushes its sizing border off the screen on both sides. On a 1024 wide
    // screen it runs from -b to 1024 + b, a width of 1024 + 2b.
    EXPECT_EQ(s.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) + 2 * b);
    EXPECT_EQ(s.x, -b);
    EXPECT_TRUE(s.fl & SWP_MAXIMIZE);
    EXPECT_TRUE(WinIsWindowVisible(client));

    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE));
    WinQueryWindowPos(frame, &s);
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(s.y, 60);
    EXPECT_EQ(s.cx, 300);
    EXPECT_EQ(s.cy, 200);
    ASSERT_EQ(g_minmax.size(), 3u);
    EXPECT_TRUE(g_minmax[1].fl & SWP_MAXIMIZE);
    EXPECT_TRUE(g_minmax[2].fl & SWP_RESTORE);
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED));
    WinDestroyWindow(frame);
}

TEST(PmFrame, TaskListEntriesFollowTheirFrame) {
    HWND client;
    HWND frame = std_window(FCF_TITLEBAR | FCF_TASKLIST, &client, "Setup");
    HSWITCH hsw = WinQuerySwitchHandle(frame, 0);
    ASSERT_NE(hsw, 0u);
    SWCNTRL sw;
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &sw), 0u);
    EXPECT_STREQ(sw.szSwtitle, "Setup");
    EXPECT_EQ(sw.uchVisibility, (ULONG)SWL_VISIBLE);
    sw.uchVisibility = SWL_INVISIBLE;
    EXPECT_EQ(WinChangeSwitchEntry(hsw, &sw), 0u);
    WinQuerySwitchEntry(hsw, &sw);
    EXPECT_EQ(sw.uchVisibility, (ULONG)SWL_INVISIBLE);
    EXPECT_EQ(WinQuerySwitchHandle(client, 0), 0u);
    WinDestroyWindow(frame);
    EXPECT_NE(WinQuerySwitchEntry(hsw, &sw), 0u);
}

TEST(PmFrame, ShellPositionPlacesTheFrameOnScreen) {
    HWND client;
    HWND frame = std_window(FCF_TITLEBAR | FCF_SHELLPOSITION, &client);
    SWP s;
    // Nothing has sized this frame since its creation, so the rectangle comes from
    // FCF_SHELLPOSITION. The checks ask for no exact place, just for a size above zero and right
    // and top edges on the screen.
    WinQueryWindowPos(frame, &s);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    EXPECT_GT(s.cx, 0);
    EXPECT_GT(s.cy, 0);
    EXPECT_LE(s.x + s.cx, sw);
    EXPECT_LE(s.y + s.cy, sh);
    EXPECT_GE(s.y, 0);
    WinDestroyWindow(frame);
}

TEST(PmSys, ScreenDefaultsTo1024x768) {
    // The tests may be run with OS2EMU_SCREEN set. The default size is then not in force and these
    // two checks are skipped; the ones after them do not depend on it.
    if (!std::getenv("OS2EMU_SCREEN")) {
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
    }
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR), 20);
    RECTL d;
    WinQueryWindowRect(HWND_DESKTOP, &d);
    EXPECT_EQ(d.xRight, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
}

// The screen size is read once per process, so each case runs in a fresh one.
TEST(PmSys, ScreenSizeComesFromTheEnvironment) {
    // In this style the child runs the test program again from the start instead of continuing
    // from a fork. A fork would inherit a screen size the parent has already read, and setting the
    // variable would come too late.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct {
        const char* value;
        LONG w, h;
    } cases[] = {{"800x600", 800, 600}, {"1280X1024", 1280, 1024}, {"wide", 1024, 768}, {"0x600", 1024, 768},
                 {"800x600x2", 1024, 768}, {" 800x600", 1024, 768}};
    for (auto& c : cases) {
        // A bad value is recognised by its expected size, so a valid row must not use 1024x768: it
        // would be expected to print the complaint.
        bool bad = c.w == 1024 && c.h == 768;
        // The body runs in the child, so its outcome travels as the exit code, 0 when both readers
        // agree with the row. The variable is set there too, which leaves the parent's environment
        // unchanged. The message is a regular expression, hence the escaped brackets and dots.
        EXPECT_EXIT(
            {
                setenv("OS2EMU_SCREEN", c.value, 1);
                // The window manager and the screen read the same value.
                display::ScreenSize screen = display::screen_size();
                bool ok = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) == c.w &&
                          WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) == c.h && screen.width == c.w &&
                          screen.height == c.h;
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), bad ? "is not WIDTHxHEIGHT \\(1\\.\\.16384 each\\); using 1024x768" : "")
            << c.value;
    }
}

TEST(PmSys, PointersSystemAndLoaded) {
    HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    HPOINTER we = WinQuerySysPointer(HWND_DESKTOP, SPTR_SIZEWE, FALSE);
    EXPECT_NE(arrow, 0u);
    EXPECT_NE(arrow, we);
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 999, FALSE), 0u);
    EXPECT_FALSE(WinDestroyPointer(arrow)) << "system pointers stay";
    HPOINTER p = WinLoadPointer(HWND_DESKTOP, 0, 3810);
    ASSERT_NE(p, 0u);
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, p));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), p);
    // The pointer is destroyed while it is the current one. The screen must not keep a dead
    // handle, so the arrow comes back, and destroying the same handle again fails.
    EXPECT_TRUE(WinDestroyPointer(p));
    EXPECT_FALSE(WinDestroyPointer(p));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 0), 0u);
}

}  // namespace

namespace {

TEST(PmSys, AlarmSoundsTheKindsFrequency) {
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_WARNING));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 7));
    LONG old = WinQuerySysValue(HWND_DESKTOP, SV_NOTEFREQ);
    ASSERT_TRUE(WinSetSysValue(HWND_DESKTOP, SV_NOTEFREQ, 5));
    EXPECT_FALSE(WinAlarm(HWND_DESKTOP, WA_NOTE)) << "a frequency the speaker refuses";
    // The refused frequency is still set, so TRUE now shows that switched-off alarms succeed
    // whatever the frequency is.
    WinSetSysValue(HWND_DESKTOP, SV_ALARM, FALSE);
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE)) << "alarms switched off: nothing to sound";
    WinSetSysValue(HWND_DESKTOP, SV_ALARM, TRUE);
    WinSetSysValue(HWND_DESKTOP, SV_NOTEFREQ, old);
}

}  // namespace

namespace {

// A shown standard window on the screen, driven through the system queue.
class FrameInput : public ::testing::Test {
protected:
    // The tests rely on these numbers: the frame covers x 100 to 399 and y 100 to 299 on the
    // screen. It is put on top so that the mouse reaches it there, and its client gets the focus
    // for the keys. The pump handles the messages of the setup before a test queues its own.
    void SetUp() override {
        frame = std_window(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, &client);
        ASSERT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        WinSetFocus(HWND_DESKTOP, client);
        pump();
    }
    // A test that stops half way through a drag could leave the capture set, which would send the
    // next test's mouse input to the wrong window.
    void TearDown() override {
        WinSetCapture(HWND_DESKTOP, 0);
        WinDestroyWindow(frame);
        pump();
    }
    // A point of a window in screen coordinates.
    POINTL at(HWND w, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
        return p;
    }
    // Press at p, move through the steps, release at the last; the whole
    // gesture is queued before it is handled, as a quick hand makes it.
    void drag(POINTL p, std::vector<POINTL> moves) {
        pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
        // The steps are offsets from p, not from the step before. With {10, -5}, {40, -30}, {50,
        // -20} the pointer ends at p + (50, -20), so a frame at 100, 100 lands at 150, 80.
        for (auto& m : moves) pm_input_mouse(p.x + m.x, p.y + m.y, WM_MOUSEMOVE);
        POINTL e = moves.empty() ? POINTL{0, 0} : moves.back();
        pm_input_mouse(p.x + e.x, p.y + e.y, WM_BUTTON1UP);
        pump();
    }
    SWP pos() {
        SWP s{};
        WinQueryWindowPos(frame, &s);
        return s;
    }
    HWND title() { return WinWindowFromID(frame, FID_TITLEBAR); }
    HWND frame = 0, client = 0;
};

TEST_F(FrameInput, DraggingTheTitleBarMovesTheFrameAndEscapePutsItBack) {
    SWP t;
    WinQueryWindowPos(title(), &t);
    POINTL p = at(title(), t.cx / 2, t.cy / 2);
    drag(p, {{10, -5}, {40, -30}, {50, -20}});
    SWP s = pos();
    EXPECT_EQ(s.x, 150);
    EXPECT_EQ(s.y, 80);
    EXPECT_EQ(s.cx, 300) << "a move keeps the size";
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // Escape during the drag: the frame goes back where it was.
    p = at(title(), t.cx / 2, t.cy / 2);
    pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
    pm_input_mouse(p.x + 70, p.y + 10, WM_MOUSEMOVE);
    // Escape is queued before the release, so it comes while the button is still down. Had the
    // drag counted, the frame would stand at 220, 90.
    pm_input_char(KC_VIRTUALKEY, 0, VK_ESC);
    pm_input_mouse(p.x + 70, p.y + 10, WM_BUTTON1UP);
    pump();
    s = pos();
    EXPECT_EQ(s.x, 150);
    EXPECT_EQ(s.y, 80);

    // A maximized frame does not move.
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    SWP m = pos();
    WinQueryWindowPos(title(), &t);
    drag(at(title(), t.cx / 2, t.cy / 2), {{30, -30}});
    EXPECT_EQ(pos().x, m.x);
    EXPECT_EQ(pos().y, m.y);
}

TEST_F(FrameInput, DoubleClickOnTheTitleMaximizesAndRestores) {
    SWP t;
    WinQueryWindowPos(title(), &t);
    POINTL p = at(title(), t.cx / 2, t.cy / 2);
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}) pm_input_mouse(p.x, p.y, msg);
    pump();
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    WinQueryWindowPos(title(), &t);
    p = at(title(), t.cx / 2, t.cy / 2);
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}) pm_input_mouse(p.x, p.y, msg);
    pump();
    SWP s = pos();
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.cx, 300);
}

TEST_F(FrameInput, SizingBordersAndCornersSizeTheFrameWithinItsMinimum) {
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    // The right edge, half way up: only the width changes.
    drag(at(frame, 300 - b / 2 - 1, 100), {{20, 7}, {30, 9}});
    SWP s = pos();
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 100);
    EXPECT_EQ(s.cx, 330);
    EXPECT_EQ(s.cy, 200);
    SWP c;
    WinQueryWindowPos(client, &c);
    EXPECT_EQ(c.cx, 330 - 2 * b) << "the client follows the new size";

    // The bottom-left corner: left and bottom edges move, the top-right stays.
    drag(at(frame, 1, 1), {{-10, -20}});
    // From x 100, y 100 and size 330 by 200, the offset (-10, -20) gives x 90, y 80 and size 340
    // by 220. The right edge stays at 430 and the top at 300.
    s = pos();
    EXPECT_EQ(s.x, 90);
    EXPECT_EQ(s.y, 80);
    EXPECT_EQ(s.x + s.cx, 430);
    EXPECT_EQ(s.y + s.cy, 300);

    // Far past the other side: the frame keeps the frame controls' room.
    TRACKINFO ti{};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT), MPFROMP(&ti))));
    EXPECT_GT(ti.ptlMinTrackSize.x, 2 * b);
    // The frame is 340 wide, so 1000 to the left would carry the right edge far beyond the left
    // one. The width stops at the minimum the frame reported, and the left edge stays at 90.
    drag(at(frame, s.cx - 1, 100), {{-1000, 0}});
    EXPECT_EQ(pos().cx, ti.ptlMinTrackSize.x);
    EXPECT_EQ(pos().x, 90);

    // A frame without a sizing border has none to drag.
    HWND c2;
    HWND fixed = std_window(FCF_TITLEBAR | FCF_DLGBORDER, &c2);
    WinSetWindowPos(fixed, HWND_TOP, 500, 300, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    pump();
    POINTL e{699, 350};
    pm_input_mouse(e.x, e.y, WM_BUTTON1DOWN);
    pm_input_mouse(e.x + 40, e.y, WM_MOUSEMOVE);
    pm_input_mouse(e.x + 40, e.y, WM_BUTTON1UP);
    pump();
    WinQueryWindowPos(fixed, &s);
    EXPECT_EQ(s.cx, 200);
    WinDestroyWindow(fixed);
}

TEST_F(FrameInput, SystemCommandsMoveSizeAndChangeTheState) {
    // Move and Size from the keyboard: arrows step by 8 pixels, Enter ends.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    for (USHORT vk : {VK_RIGHT, VK_RIGHT, VK_UP, VK_ENTER}) pm_input_char(KC_VIRTUALKEY, 0, vk);
    pump();
    SWP s = pos();
    EXPECT_EQ(s.x, 116);
    EXPECT_EQ(s.y, 108);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    // The first arrow in a direction also picks the edge. Right takes the width from 300 to 308;
    // Down lowers the bottom edge from 108 to 100, which adds 8 to the height.
    for (USHORT vk : {VK_RIGHT, VK_DOWN, VK_ENTER}) pm_input_char(KC_VIRTUALKEY, 0, vk);
    pump();
    s = pos();
    EXPECT_EQ(s.cx, 308);
    EXPECT_EQ(s.cy, 208);
    EXPECT_EQ(s.y, 100) << "the bottom edge went down";

    struct {
        USHORT cmd;
        ULONG style;  // WS_MINIMIZED / WS_MAXIMIZED afterwards
    } steps[] = {{SC_MAXIMIZE, WS_MAXIMIZED}, {SC_RESTORE, 0}, {SC_MINIMIZE, WS_MINIMIZED}, {SC_RESTORE, 0}};
    for (auto& st : steps) {
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(st.cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pump();
        EXPECT_EQ(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED), st.style) << std::hex << st.cmd;
    }
    EXPECT_EQ(pos().cx, 308);

    // Alt alone leads only into a menu bar; this frame has none.
    pm_input_char(KC_VIRTUALKEY | KC_ALT, 0, VK_ALT);
    pm_input_char(KC_VIRTUALKEY | KC_KEYUP, 0, VK_ALT);
    pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "no menu is up";

    // Alt+F9 and Alt+F5 are the accelerators of Minimize and Restore.
    pm_input_char(KC_VIRTUALKEY | KC_ALT, 0, VK_F9);
    pump();
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
    // Minimizing hid the client, which had held the focus, so the frame is given it before Alt+F5
    // is typed.
    WinSetFocus(HWND_DESKTOP, frame);
    pm_input_char(KC_VIRTUALKEY | KC_ALT, 0, VK_F5);
    pump();
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
}

TEST_F(FrameInput, TheMinMaxButtonsMaximizeRestoreAndMinimize) {
    HWND mm = WinWindowFromID(frame, FID_MINMAX);
    LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    // The buttons sit side by side in one menu window, each w wide, so button i has its middle at
    // i * w + w / 2, for button 1 at 1.5 w. The point is mapped anew on each call because
    // maximizing and restoring move the window.
    auto click_button = [&](int i) {
        SWP b;
        WinQueryWindowPos(mm, &b);
        POINTL p = at(mm, i * w + w / 2, b.cy / 2);
        pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
        pm_input_mouse(p.x, p.y, WM_BUTTON1UP);
        pump();
    };
    click_button(1);  // minimize, maximize
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    click_button(1);  // now the restore button
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    EXPECT_EQ(pos().cx, 300);
    click_button(0);
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
}

}  // namespace
