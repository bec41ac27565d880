// Starting the scripted user and the screenshot watcher from the environment.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "automation.h"
#include "display.h"
#include "pmscreen.h"

namespace automation {

namespace {

std::atomic<int> g_shot_number{0};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_watching{false};
std::atomic<bool> g_playing{false};

// What the watcher has seen and whether a shot is still to be taken; the
// driver waits for it before acting, so that each window gets its own shot.
std::mutex g_watch_lock;
std::set<HWND> g_seen;
bool g_pending = false;

std::set<HWND> visible_toplevels() {
    std::set<HWND> now;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e))
        if (WinIsWindowVisible(h)) now.insert(h);
    WinEndEnumWindows(e);
    return now;
}

// Threads that end with the process: a still running one is told to stop
// and joined before the screen and the window manager go away.
struct Threads {
    std::thread driver, watcher;
    ~Threads() {
        g_stop = true;
        if (watcher.joinable()) watcher.join();
        if (driver.joinable()) driver.detach();  // its waits check g_stop; exiting must not wait for a 10 s line
    }
};
Threads& threads() {
    static Threads t;
    return t;
}

[[noreturn]] void give_up(const std::string& why) {
    std::string tree = dump_tree();
    std::fprintf(stderr, "Scripted user: %sWindows:\n%s", why.c_str(), tree.c_str());
    std::fflush(nullptr);
    _exit(kFailureStatus);
}

// Saves one numbered screenshot for each top-level window that appears,
// once what it shows has been painted (or after five seconds at most).
void watch(std::string dir) {
    std::set<HWND> shown_before;
    std::chrono::steady_clock::time_point pending{};
    bool waiting = false;
    while (!g_stop) {
        std::set<HWND> now = visible_toplevels();
        for (HWND h : now)
            if (!shown_before.count(h) && !waiting) {
                waiting = true;
                pending = std::chrono::steady_clock::now();
            }
        shown_before = std::move(now);
        if (waiting && (pm_screen_settled() || std::chrono::steady_clock::now() - pending > std::chrono::seconds(5))) {
            std::string err;
            if (save_numbered_screenshot(dir, &err).empty()) std::fprintf(stderr, "%s\n", err.c_str());
            waiting = false;
        }
        {
            std::lock_guard<std::mutex> g(g_watch_lock);
            g_seen = shown_before;
            g_pending = waiting;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::string save_numbered_screenshot(const std::string& dir, std::string* error) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", ++g_shot_number);
    std::string path = dir + name;
    if (!display::save_screenshot(path, error)) return {};
    return path;
}

bool stopping() { return g_stop; }

bool scripted_user() { return g_playing; }

void sync_screenshots(long timeout_ms) {
    if (!g_watching) return;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        std::set<HWND> now = visible_toplevels();
        {
            std::lock_guard<std::mutex> g(g_watch_lock);
            bool all_seen = true;
            for (HWND h : now) all_seen = all_seen && g_seen.count(h);
            if (all_seen && !g_pending) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void start_from_env() {
    const char* script = std::getenv("OS2EMU_AUTOMATE");
    const char* shots = std::getenv("OS2EMU_SCREENSHOTS");
    std::string dir = shots ? shots : "";
    if (!dir.empty()) {
        g_watching = true;
        threads().watcher = std::thread(watch, dir);
    }
    if (!script || !*script) return;
    std::ifstream in(script, std::ios::binary);
    if (!in) give_up(std::string("cannot read the script ") + script + ": " + std::strerror(errno) + "\n");
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<Line> lines;
    std::string why;
    if (!parse_script(ss.str(), lines, &why)) give_up(std::string(script) + ": " + why + "\n");
    Options opts;
    opts.screenshot_dir = dir;
    g_playing = true;
    threads().driver = std::thread([lines = std::move(lines), opts] {
        std::string failure;
        bool met = run_script(lines, opts, &failure);
        g_playing = false;
        if (!met && !g_stop) give_up(failure);
    });
}

}  // namespace automation
