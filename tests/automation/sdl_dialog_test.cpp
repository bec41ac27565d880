// The probe dialog in a real SDL2 window under a private Xvfb: what the
// window manager paints reaches the X screen, and X clicks and keys reach
// the dialog's controls. Skipped only when Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Xlib's macros come last so that they break nothing above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// SDL's D-Bus helpers leave libdbus's own allocations behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Must agree with the "640x480" given to the probe: sdl_window finds the window by this width, and
// the clicks flip y by this height.
constexpr int kW = 640, kH = 480;

// -1 means "not there" for both members, and TearDown relies on that to clean up only what was
// started.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Returns the server's pid and sets display, or returns -1. Xvfb picks a free display number
// itself and writes it to the pipe when it is ready, so the read also serves as the wait for
// startup.
pid_t start_xvfb(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // Ends the server when the parent that started it dies, so that a crashed test leaves no
        // Xvfb behind. The setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // If exec fails, _exit leaves without running the exit handlers or flushing the stdio
        // buffers copied from the test process.
        _exit(127);
    }
    // The parent must drop its own write end; otherwise the read below would never see end of file
    // when Xvfb fails to start.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    display = ":" + number;
    return pid;
}

bool have_xvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

class SdlDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
        xvfb_ = start_xvfb(display_);
        ASSERT_GT(xvfb_, 0) << "Xvfb did not start";
        x_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(x_, nullptr);
    }
    // Also runs after a skip or a failed SetUp, hence the tests for each part. The X connection is
    // closed before the server is stopped, because Xlib ends the whole process when it loses its
    // server.
    void TearDown() override {
        if (probe_.pid > 0) {
            kill(probe_.pid, SIGKILL);
            waitpid(probe_.pid, nullptr, 0);
        }
        if (probe_.out >= 0) close(probe_.out);
        if (x_) XCloseDisplay(x_);
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    void start_probe() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        probe_.pid = fork();
        if (probe_.pid == 0) {
            // The probe's stdout becomes the pipe that read_output reads. The environment is
            // changed after the fork, so the test process keeps its own.
            dup2(fds[1], 1);
            close(fds[0]);
            setenv("DISPLAY", display_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("OS2EMU_AUTOMATE");
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("OS2EMU_DISPLAY", "sdl", 1);
            setenv("OS2EMU_SCREEN", "640x480", 1);
            std::string root = "/tmp/sdl-dialog-" + std::to_string(getpid());
            setenv("OS2EMU_ROOT", root.c_str(), 1);
            // "dialog" matches none of the modes that probe.cpp compares with, so only the plain
            // dialog comes up.
            execl(VELTRA_PROBE, VELTRA_PROBE, "dialog", static_cast<char*>(nullptr));
            _exit(127);
        }
        // With this end closed, the probe's exit shows up as end of file in read_output.
        close(fds[1]);
        probe_.out = fds[0];
    }

    // Polls 500 times with 10 ms between, about five seconds, and returns 0 if no window came. It
    // looks only at direct children of the root, which is where the window stays with no window
    // manager running.
    Window sdl_window() {
        for (int i = 0; i < 500; ++i) {
            Window root_ret, parent, *children = nullptr;
            unsigned n = 0;
            XQueryTree(x_, DefaultRootWindow(x_), &root_ret, &parent, &children, &n);
            Window found = 0;
            for (unsigned k = 0; k < n; ++k) {
                XWindowAttributes a;
                if (XGetWindowAttributes(x_, children[k], &a) && a.map_state == IsViewable && a.width == kW)
                    found = children[k];
            }
            if (children) XFree(children);
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Pels of the X screen with the colour, inside the SDL window.
    int count(Window w, uint32_t rgb) {
        XImage* img = XGetImage(x_, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!img) return -1;
        int n = 0;
        // The mask drops the byte above the 24 colour bits, whose content does not matter.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == rgb;
        XDestroyImage(img);
        return n;
    }

    // Sends a made-up event straight to the window. It does not move the pointer, so the caller
    // warps it to the same place first.
    void button(Window w, int type, int x, int y) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = x_;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(x_);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        e.xbutton.time = CurrentTime;
        XSendEvent(x_, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XFlush(x_);
    }
    void key(Window w, KeySym sym) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = x_;
            e.xkey.window = w;
            e.xkey.root = DefaultRootWindow(x_);
            e.xkey.keycode = XKeysymToKeycode(x_, sym);
            e.xkey.same_screen = True;
            e.xkey.time = CurrentTime;
            XSendEvent(x_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XFlush(x_);
        // Gives the probe time to handle this key before the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::string read_output() {
        std::string out;
        char buf[256];
        ssize_t n;
        // Without blocking, a probe that hangs costs about five seconds at most. A result of 0
        // means the probe has closed its end; -1 means nothing has come yet.
        fcntl(probe_.out, F_SETFL, O_NONBLOCK);
        for (int i = 0; i < 500; ++i) {
            while ((n = read(probe_.out, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
            if (n == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }

    std::string display_;
    pid_t xvfb_ = -1;
    Display* x_ = nullptr;
    Child probe_;
};

TEST_F(SdlDialog, ShowsTheDialogAndTakesClicksAndKeys) {
    start_probe();
    Window w = sdl_window();
    ASSERT_NE(w, 0u) << "the SDL window did not appear";
    // The active title bar's dark blue reaches the X screen once painted.
    int blue = 0;
    for (int i = 0; i < 300 && blue < 1000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        blue = count(w, 0x000080);
    }
    EXPECT_GT(blue, 1000);
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    XWarpPointer(x_, None, w, 0, 0, 0, 0, 20, 20);
    XFlush(x_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The name field has the focus; then the check box and OK, by their
    // places on the screen (PM's origin is the bottom-left corner).
    key(w, XK_h);
    key(w, XK_i);
    auto at = [&](int px, int py) {
        // PM counts y from the bottom and X from the top: PM's 364 becomes 480 - 1 - 364 = 115.
        XWarpPointer(x_, None, w, 0, 0, 0, 0, px, kH - 1 - py);
        button(w, ButtonPress, px, kH - 1 - py);
        button(w, ButtonRelease, px, kH - 1 - py);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    // Each sum is the frame's place, 3 from frame to client, the control's place in the client,
    // and a step into the control: here x = 197 and y = 364.
    at(100 + 3 + 84 + 10, 200 + 3 + 150 + 11);   // "Remember me"
    at(100 + 3 + 170 + 38, 200 + 3 + 10 + 13);  // "OK"
    EXPECT_EQ(read_output(), "name=hi remember=1 choice=none\n");
    int status = 0;
    for (int i = 0; i < 300 && waitpid(probe_.pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The pid has been waited for and may be given to another process, so TearDown must not signal
    // it.
    probe_.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
