/*
 * Runs the installer's real install thread against live windows on a headless screen and records
 * what reaches them. A test first prepares the globals and the emulated drive with
 * start_fresh_system, then builds the window with make_main_window, whose subclass procedures fill
 * statuses and positions. run_install starts the worker thread while the calling thread, which
 * must be the GUI thread, dispatches messages in serve_until until an atomic flag is set. A
 * scripted user can answer dialogs from a thread of its own meanwhile, and scripts report their
 * end through the text of a hidden marker window.
 */
#include "gui_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "automation.h"
#include "configsys.h"
#include "dialogs.h"
#include "gk.h"
#include "globals.h"
#include "installrun.h"
#include "instlog.h"
#include "instsup.h"
#include "os2crt.h"
#include "os2emu.h"
#include "pmwin.h"
#include "rexx.h"
#include "rexx_toolkit.h"
#include "startup.h"

namespace guiworld {

std::vector<std::string> statuses;
std::vector<unsigned> positions;

namespace {

// As the installer's start-up has it: messages in the toolkit's box.
void toolkit_message_box(const char* title, const char* text) { gk_messagebox(title, "%s", text); }

// One toolkit for the whole process, as the installer has: the main thread
// is the GUI thread and owns the hidden window.
class Toolkit : public ::testing::Environment {
public:
    void SetUp() override {
        // The display variables come before gk_init, so that the toolkit starts on the headless
        // screen.
        setenv("OS2EMU_DISPLAY", "headless", 1);
        unsetenv("OS2EMU_AUTOMATE");
        unsetenv("OS2EMU_SCREENSHOTS");
        gk_init(1, 0, nullptr);
        _gktid = gk_thread_id();  // as gk_main would set it
        install::dialogx = gk_screen_width() / 3;
        install::dialogy = gk_screen_height() / 3;
        install::hwndHidden = gk_window_new(HWND_DESKTOP, "InstallHidden", 0);
        ASSERT_NE(install::hwndHidden, 0u);
        install::set_message_box(toolkit_message_box);
        // The marker is made on first use and belongs to the thread that makes it. Calling it here
        // makes that the GUI thread, before a script or a worker can ask for it.
        marker();
    }
    void TearDown() override { gk_window_destroy(marker()); }
};
// The initializer registers the environment before main runs the tests, and the framework deletes
// the object.
const auto* toolkit = ::testing::AddGlobalTestEnvironment(new Toolkit);

PFNWP status_next = nullptr;
PFNWP bar_next = nullptr;
bool quiet_bar = false;

MRESULT status_watch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SETWINDOWPARAMS) {
        auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
        // The text is taken by its given length, and a null pointer is recorded as an empty text.
        if (wp && (wp->fsStatus & WPM_TEXT)) statuses.emplace_back(wp->pszText ? wp->pszText : "", wp->cchText);
    }
    return status_next(hwnd, msg, mp1, mp2);
}

MRESULT bar_watch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Other slider settings pass unrecorded, as do moves made while quiet_bar is set.
    if (msg == SLM_SETSLIDERINFO && SHORT1FROMMP(mp1) == SMA_SLIDERARMPOSITION && !quiet_bar)
        positions.push_back(unsigned(LONGFROMMP(mp2)));
    return bar_next(hwnd, msg, mp1, mp2);
}

// Written by the install thread and read by the GUI thread, hence atomic.
std::atomic<bool> run_ended{false};

void install_then_tell(void*) {
    install::install_thread(nullptr);
    run_ended = true;
}

}  // namespace

void make_main_window(unsigned range) {
    statuses.clear();
    positions.clear();
    install::mainhwnd = gk_window_new(HWND_DESKTOP, "Sample Tool Installer - Copying", GK_FCF_TITLEBAR);
    HWND box = gk_box_new(1, 4);
    gk_box_pack_start(install::mainhwnd, box, 0, 0, 1, 1, 0);
    install::hwndstatus = gk_text_new("", 100);
    gk_box_pack_start(box, install::hwndstatus, 300, 20, 1, 0, 2);
    install::hwndper = gk_percent_new(101);
    // Outside the box, so that the bar keeps the size that gives its range:
    // the slider's range is its length less the arm.
    WinSetParent(install::hwndper, install::mainhwnd, FALSE);
    // 16 pels go to the arm: a range of 100 needs a bar 116 long.
    WinSetWindowPos(install::hwndper, 0, 0, 0, LONG(range) + 16, 20, SWP_SIZE);
    gk_window_set_pos_size(install::mainhwnd, 10, 10, 400, 120);
    gk_window_show(install::mainhwnd);
    // What the toolkit does on its own about the new size comes first.
    serve_until([] { return false; }, 0);
    // Subclassing comes last, so that the messages of building and sizing the window are not
    // recorded.
    status_next = WinSubclassWindow(install::hwndstatus, status_watch);
    bar_next = WinSubclassWindow(install::hwndper, bar_watch);
}

void destroy_main_window() {
    if (install::mainhwnd) gk_window_destroy(install::mainhwnd);
    if (install::hwndper) gk_window_destroy(install::hwndper);
    install::mainhwnd = install::hwndper = install::hwndstatus = 0;
}

unsigned bar_position() {
    // The reply holds the arm's position in its low word and the range in its high word.
    return SHORT1FROMMR(WinSendMsg(install::hwndper, SLM_QUERYSLIDERINFO,
                                   MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0));
}

void put_bar(unsigned position) {
    // The flag covers just the messages handled before gk_percent_set_pos returns.
    quiet_bar = true;
    gk_percent_set_pos(install::hwndper, position);
    quiet_bar = false;
}

bool serve_until(const std::function<bool()>& done, int seconds) {
    // What is waiting first; then the thread waits in WinGetMsg, as in the
    // installer's main loop, so that the screen counts as settled while it
    // waits (the scripted user waits for that after each action). A timer
    // wakes it to look at `done` again.
    QMSG qmsg;
    while (WinPeekMsg(gkhab, &qmsg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(gkhab, &qmsg);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Without the timer WinGetMsg could sleep past the deadline when no message comes. With 20 ms
    // ticks both `done` and the time are looked at regularly. Zero seconds still handles what is
    // waiting and tests `done` once.
    ULONG timer = WinStartTimer(gkhab, 0, 0, 20);
    bool met = done();
    while (!met && std::chrono::steady_clock::now() < end && WinGetMsg(gkhab, &qmsg, 0, 0, 0)) {
        WinDispatchMsg(gkhab, &qmsg);
        met = done();
    }
    WinStopTimer(gkhab, 0, timer);
    return met;
}

bool run_install(int seconds) {
    run_ended = false;
    if (gk_thread_new(install_then_tell, nullptr, 65536) == -1) return false;
    return serve_until([] { return run_ended.load(); }, seconds);
}

// The test framework allows one capture of stderr at a time, so a second record must not start
// before this one is taken or destroyed.
box_record::box_record(std::string caption) : caption_(std::move(caption)) { ::testing::internal::CaptureStderr(); }

box_record::~box_record() {
    if (open_) ::testing::internal::GetCapturedStderr();
}

std::vector<std::string> box_record::take() {
    std::string text = open_ ? ::testing::internal::GetCapturedStderr() : "";
    open_ = false;
    std::vector<std::string> boxes;
    std::istringstream in(text);
    const std::string head = caption_ + ": ";
    // With the caption "Setup" the line "Setup: Done" gives "Done". Lines with another beginning
    // are dropped.
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, head.size(), head) == 0) boxes.push_back(line.substr(head.size()));
    return boxes;
}

scripted_user::scripted_user(std::vector<std::string> lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    std::vector<automation::Line> parsed;
    if (!automation::parse_script(text, parsed, &failure)) {
        // No thread was started, so finish must not join one. It then returns false, with the
        // parser's message in failure.
        joined_ = true;
        return;
    }
    // The thread writes ok_ and failure without a lock, so they may be read only after finish has
    // joined it.
    thread_ = std::thread([this, parsed = std::move(parsed)] {
        automation::Options opts;
        opts.timeout_ms = 10000;
        ok_ = automation::run_script(parsed, opts, &failure);
        // As the scripted user of an unattended run reports it.
        if (!ok_) failure += "Windows:\n" + automation::dump_tree();
    });
}

// The join is needed here as well, since destroying a std::thread that is still joinable ends the
// process.
scripted_user::~scripted_user() { finish(); }

bool scripted_user::finish() {
    if (!joined_) {
        // The join handles no messages, so on the GUI thread the script's work with the windows
        // should be over by now.
        thread_.join();
        joined_ = true;
    }
    return ok_;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Quotes and backslashes each get a backslash in front: C:\PKG becomes "C:\\PKG".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

HWND marker() {
    static HWND window = 0;
    if (!window) window = gk_text_new("", 0);
    return window;
}

std::string mark_done() { return "call gk_window_set_text " + std::to_string(marker()) + ", 'done'\r\n"; }

bool script_done(int seconds) {
    auto marked = [] {
        char text[8] = "";
        WinQueryWindowText(marker(), sizeof text, text);
        return std::string(text) == "done";
    };
    bool done = serve_until(marked, seconds);
    // The script has ended once the lock can be taken.
    if (done) {
        gk_mutex_lock(install::rexx_mtx);
        gk_mutex_unlock(install::rexx_mtx);
    }
    // The mark is cleared after a timeout too, so a later wait does not begin with an old one.
    gk_window_set_text(marker(), "");
    return done;
}

bool start_fresh_system(const std::string& root) {
    using namespace install;
    setenv("OS2EMU_ROOT", root.c_str(), 1);
    setenv("OS2EMU_DRIVE_Z", "", 1);
    unsetenv("OS2EMU_BOOTDRIVE");
    unsetenv("TMP");
    unsetenv("TEMP");
    os2emu::reload_settings();
    // The directory must not exist yet, so a root that was used before makes this fail.
    if (crt::mkdir("C:\\PKG") != 0) return false;

    closelog();
    // These globals would otherwise carry the result and the selections of one run into the next
    // within the same process.
    installstate = success = files = current_file = 0;
    reason = default_reason;
    memset(packagesselected, 0, sizeof packagesselected);
    sfxace::no_update = 0;
    strcpy(finishedscript, "finish.cmd");
    strcpy(instlog, "C:\\OS2\\INSTALL\\VLINST.LOG");
    strcpy(csfile, "C:\\CONFIG.SYS");
    strcpy(bufile, "C:\\CONFIG.NST");
    strcpy(installdir2, "");
    configsys.clear();
    configfilecount = -1;
    currentcf.clear();
    return true;
}

}  // namespace guiworld
