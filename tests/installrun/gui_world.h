// What surrounds the install run in these tests: the real toolkit on the
// headless screen with this process's main thread as the GUI thread, a main
// window with a real progress bar and status text that the test watches, the
// message boxes as the headless screen reports them, and the scripted user
// of the stand-in answering on a thread of its own.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os2def.h"
#include "pmdef.h"

namespace guiworld {

// Texts set on the status window and positions set on the progress bar, in
// the order they arrived there.
extern std::vector<std::string> statuses;
extern std::vector<unsigned> positions;

// Points the emulated system at a fresh `root` (the first use makes its C:
// drive, with C:\PKG for the test's packages) and sets the install run's
// state as a new installer process has it. False when C:\PKG could not be made.
bool start_fresh_system(const std::string& root);

// Makes the main window with its progress bar (of `range` pels) and status
// text, and points mainhwnd, hwndper and hwndstatus at them.
void make_main_window(unsigned range);
// Destroys it again.
void destroy_main_window();
// The bar's arm as the control reports it.
unsigned bar_position();
// Moves the arm without recording it, as an earlier run would have left it.
void put_bar(unsigned position);

// Lets the GUI thread handle its windows until `done` holds; false when that
// did not happen within `seconds`.
bool serve_until(const std::function<bool()>& done, int seconds = 30);
// Starts install_thread as inst_start does and serves the GUI thread until
// the run has handed over to finish_install and ended.
bool run_install(int seconds = 30);

// The message boxes shown while it lives, as "text" (the caption stripped
// when it is `caption`), from the headless screen's report on stderr.
class box_record {
public:
    explicit box_record(std::string caption);
    ~box_record();
    std::vector<std::string> take();

private:
    std::string caption_;
    bool open_ = true;
};

// The stand-in's scripted user, started in this process on its own thread
// with the given lines (each a line of an automation script).
class scripted_user {
public:
    explicit scripted_user(std::vector<std::string> lines);
    ~scripted_user();
    // Waits for the last line to be met; false with `failure` set when a
    // line could not be.
    bool finish();
    std::string failure;

private:
    std::thread thread_;
    bool ok_ = false;
    bool joined_ = false;
};

// A text as an automation line quotes it.
std::string quoted(const std::string& text);

// A hidden window of the GUI thread that scripts of these tests write to
// when they are done ("call gk_window_set_text <marker>, 'done'"): the test
// sees it through the window manager, which orders it after whatever the
// script did before.
HWND marker();
// The line that does so, for a script's text.
std::string mark_done();
// Waits until a script has marked itself done and the script lock is free
// again; then clears the mark.
bool script_done(int seconds = 30);

}  // namespace guiworld
