// The SDL2 window under a private Xvfb: it shows the screen and turns X
// input into input events. Skipped only when Xvfb is not installed.
#include "display.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Xlib's macros (None, Bool, Status) come last so that they break nothing above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// SDL's D-Bus helpers leave libdbus's own allocations behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Starts a throwaway Xvfb, opens the emulator's SDL window on it and checks both directions:
// surfaces composed by display must show up as pels on the X screen, and X events sent to the
// window must come back as input events. The suite shares one server, whose name goes into DISPLAY
// before the screen settings are reloaded, while each fixture test has its own X connection for
// looking and sending. Nothing moves unless both sides are driven, so the waits flush Xlib and
// pump SDL in bounded loops. The last test needs no server and checks the failing start.
std::string find_xvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound is <= so that an empty element after a trailing colon is tried too; an empty
    // element stands for the current directory and gives "./Xvfb".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// A private X server for the test's run.
class Xvfb {
public:
    // False with `why` when the server did not come up; `missing` when it is not installed.
    bool start(std::string& why, bool& missing) {
        std::string exe = find_xvfb();
        missing = exe.empty();
        if (missing) {
            why = "Xvfb is not installed";
            return false;
        }
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The child keeps just the write end. Descriptors from pipe() stay open across execl,
            // so the server can be told the number as text.
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            // With -displayfd the server picks a free display itself and writes its number once it
            // is ready. -noreset keeps it from resetting when the last client leaves, which
            // happens between tests.
            execl(exe.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers copied from the test
            // process.
            _exit(127);
        }
        // Without this the parent would hold a write end itself, and the read below would wait for
        // ever if the server died.
        close(fds[1]);
        std::string number;
        // Reads up to the newline or end of file: "99\n" becomes the display name ":99", and a
        // server that exits early leaves the number empty.
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not start";
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    ~Xvfb() {
        // The guard matters: kill with -1 would signal every process the user may signal. The wait
        // reaps the child, so no zombie stays.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Fixture around one server for the whole suite. A failed start is remembered in skip_ or broken_,
// and SetUp turns that into a skip or a failure of each test.
class SdlWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new Xvfb;
        std::string why;
        bool missing = false;
        if (!server_->start(why, missing)) {
            (missing ? skip_ : broken_) = why;
            return;
        }
        // The environment has to be complete before reload_screen_settings and before SDL opens.
        // Dropping WAYLAND_DISPLAY and naming the x11 driver keep SDL off the desktop of whoever
        // runs the test.
        setenv("DISPLAY", server_->name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The width of 200 is also how sdl_window recognises the window, and the height gives the
        // 149 used for the flipped y.
        setenv("OS2EMU_SCREEN", "200x150", 1);
        display::reload_screen_settings();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(broken_.empty()) << broken_;
        x_ = XOpenDisplay(server_->name().c_str());
        ASSERT_NE(x_, nullptr);
    }
    // Runs after a skip or a failed SetUp as well, hence the test of x_. Emptying the scene keeps
    // one test's surfaces out of the next.
    void TearDown() override {
        display::sdl_close();
        display::set_scene({});
        if (x_) XCloseDisplay(x_);
    }

    // The top-level window SDL made, once it is mapped.
    Window sdl_window() {
        // SDL has to be pumped while waiting for its window to be mapped. After 200 rounds the
        // result is 0, which callers must check.
        for (int i = 0; i < 200; ++i) {
            display::sdl_pump(10);
            Window root_ret, parent, *children = nullptr;
            unsigned n = 0;
            XQueryTree(x_, DefaultRootWindow(x_), &root_ret, &parent, &children, &n);
            Window found = 0;
            for (unsigned k = 0; k < n; ++k) {
                XWindowAttributes a;
                // Other top-level windows may exist, so it must be viewable and have the
                // configured width.
                if (XGetWindowAttributes(x_, children[k], &a) && a.map_state == IsViewable && a.width == 200)
                    found = children[k];
            }
            if (children) XFree(children);
            if (found) return found;
        }
        return 0;
    }

    // Pels of the X server's screen that have the colour.
    int count_on_x_screen(uint32_t rgb) {
        // The area is exactly the -screen size given to Xvfb; asking for more than the screen is
        // an X error. The -1 for no image can't equal an expected count.
        XImage* img = XGetImage(x_, DefaultRootWindow(x_), 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (!img) return -1;
        int n = 0;
        // The mask drops the bits above the 24 colour bits before the comparison.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == rgb;
        XDestroyImage(img);
        return n;
    }

    // Coordinates are relative to the window and count from its top. The time is the caller's, so
    // the spacing of clicks does not depend on how fast the test runs.
    void send_button(Window w, int type, int x, int y, Time t) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = x_;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(x_);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        e.xbutton.time = t;
        XSendEvent(x_, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // As a person types: Shift goes down before the key and up after it.
    void send_key(Window w, KeySym sym, unsigned state) {
        // An X event's state tells the modifiers before the event: none when Shift goes down,
        // ShiftMask when it comes up.
        if (state & ShiftMask) send_one(w, XK_Shift_L, KeyPress, 0);
        send_one(w, sym, KeyPress, state);
        send_one(w, sym, KeyRelease, state);
        if (state & ShiftMask) send_one(w, XK_Shift_L, KeyRelease, ShiftMask);
    }
    void send_one(Window w, KeySym sym, int type, unsigned state) {
        {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = x_;
            e.xkey.window = w;
            e.xkey.root = DefaultRootWindow(x_);
            // On the usual layouts a and A share one keycode, so the state alone makes the
            // difference.
            e.xkey.keycode = XKeysymToKeycode(x_, sym);
            e.xkey.state = state;
            e.xkey.same_screen = True;
            e.xkey.time = CurrentTime;
            XSendEvent(x_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
    }
    // Gives up after 300 rounds without reporting it, so callers check the result again. The flush
    // is needed because XSendEvent leaves requests in Xlib's buffer.
    void pump_until(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            XFlush(x_);
            display::sdl_pump(10);
        }
    }

    Display* x_ = nullptr;
    static Xvfb* server_;
    static std::string skip_;
    static std::string broken_;
};
Xvfb* SdlWindow::server_ = nullptr;
std::string SdlWindow::skip_;
std::string SdlWindow::broken_;

TEST_F(SdlWindow, PresentsTheScreenAndTurnsInputIntoEvents) {
    auto surface = display::create_surface(50, 40, 0x3366CC);
    display::set_scene({{surface, 10, 20}});
    std::vector<display::InputEvent> events;
    std::string error;
    ASSERT_TRUE(display::sdl_open([&](const display::InputEvent& e) { events.push_back(e); }, &error)) << error;
    Window w = sdl_window();
    ASSERT_NE(w, 0u);

    // What the X server shows is the composed screen.
    pump_until([&] { return count_on_x_screen(0x3366CC) == 50 * 40; });
    EXPECT_EQ(count_on_x_screen(0x3366CC), 50 * 40);
    {
        // The pel is changed under the surface's lock, which is released before mark_dirty is
        // called.
        std::lock_guard<std::mutex> g(surface->lock);
        surface->image.at(0, 0) = 0xABCDEF;
    }
    display::mark_dirty();
    pump_until([&] { return count_on_x_screen(0xABCDEF) == 1; });
    EXPECT_EQ(count_on_x_screen(0xABCDEF), 1);

    // No window manager runs on this server, so the test gives the window the focus itself.
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    XWarpPointer(x_, None, w, 0, 0, 0, 0, 30, 100);
    // The warp makes a real motion event; waiting for it puts the pointer inside before the clicks
    // are sent.
    pump_until([&] {
        for (auto& e : events)
            if (e.kind == display::InputEvent::Motion) return true;
        return false;
    });
    // Two quick clicks at window pixel (30, 100): screen y from the bottom is 149 - 100.
    send_button(w, ButtonPress, 30, 100, 1000);
    send_button(w, ButtonRelease, 30, 100, 1010);
    send_button(w, ButtonPress, 30, 100, 1100);
    send_button(w, ButtonRelease, 30, 100, 1110);
    send_key(w, XK_a, 0);
    send_key(w, XK_A, ShiftMask);
    send_key(w, XK_Return, 0);
    send_key(w, XK_Tab, ShiftMask);
    send_key(w, XK_Left, 0);
    auto count = [&](display::InputEvent::Kind k, bool up = false) {
        int n = 0;
        for (auto& e : events) n += e.kind == k && e.key_up == up;
        return n;
    };
    // Seven key presses are five keys plus Shift going down twice, for A and for Tab. Releases are
    // not counted, since `up` is false.
    pump_until([&] { return count(display::InputEvent::Key) >= 7 && count(display::InputEvent::ButtonUp) >= 2; });

    std::vector<display::InputEvent> downs, keys;
    for (auto& e : events) {
        if (e.kind == display::InputEvent::ButtonDown) downs.push_back(e);
        // Without the two Shift presses, keys[0] to keys[4] line up with the send_key calls above.
        if (e.kind == display::InputEvent::Key && !e.key_up && e.vk != 0x09) keys.push_back(e);  // not VK_SHIFT
    }
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].x, 30);
    EXPECT_EQ(downs[0].y, 49);
    EXPECT_EQ(downs[0].button, 1);
    // Both presses come as presses: the window manager decides on double clicks.
    EXPECT_EQ(downs[1].x, 30);
    EXPECT_EQ(downs[1].button, 1);
    EXPECT_EQ(count(display::InputEvent::ButtonUp), 2);

    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].ch, unsigned('a'));
    EXPECT_EQ(keys[0].vk, 0u);
    EXPECT_EQ(keys[1].ch, unsigned('A'));
    EXPECT_TRUE(keys[1].shift & display::SHIFT_SHIFT);
    EXPECT_EQ(keys[2].vk, 0x08u);  // VK_NEWLINE
    EXPECT_EQ(keys[2].ch, 0x0Du);
    EXPECT_EQ(keys[3].vk, 0x07u);  // VK_BACKTAB
    EXPECT_EQ(keys[4].vk, 0x15u);  // VK_LEFT
    EXPECT_EQ(keys[4].ch, 0u);

    // The pointer leaving the window is told too.
    XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0, 500, 400);
    pump_until([&] { return count(display::InputEvent::Leave) > 0; });
    EXPECT_EQ(count(display::InputEvent::Leave), 1);
}

TEST_F(SdlWindow, DisplayThreadShowsTheScreenUntilStopped) {
    auto surface = display::create_surface(30, 30, 0x11AA22);
    display::set_scene({{surface, 0, 0}});
    setenv("OS2EMU_DISPLAY", "headless", 1);
    // The server is there, so a false result comes from the headless setting and not from a
    // missing display.
    EXPECT_FALSE(display::display_start(nullptr));
    setenv("OS2EMU_DISPLAY", "sdl", 1);
    std::string error;
    ASSERT_TRUE(display::display_start([](const display::InputEvent&) {}, &error)) << error;
    // Sleeps instead of pumping, because the display thread does its own. 300 waits of 10 ms allow
    // at least 3 seconds for the 30 x 30 = 900 pels.
    for (int i = 0; i < 300 && count_on_x_screen(0x11AA22) != 900; ++i) usleep(10000);
    EXPECT_EQ(count_on_x_screen(0x11AA22), 900);
    display::display_stop();
    unsetenv("OS2EMU_DISPLAY");
}

// A plain TEST without the fixture, so it runs where Xvfb is not installed. No server is expected
// at :9999, and the start must fail with a message; pumping and stopping afterwards must still
// work.
TEST(SdlWithoutDisplay, StaysHeadless) {
    std::string old = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":9999", 1);
    setenv("OS2EMU_DISPLAY", "sdl", 1);
    std::string error;
    EXPECT_FALSE(display::display_start(nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(display::sdl_is_open());
    EXPECT_EQ(display::sdl_pump(0), 0);
    display::display_stop();
    unsetenv("OS2EMU_DISPLAY");
    // A DISPLAY that was unset before is unset again instead of being left as an empty string.
    if (old.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", old.c_str(), 1);
}

}  // namespace
