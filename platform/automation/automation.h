// The scripted user: a driver that reads lines such as `click "OK"` and acts
// on the screen through the same input path as a person, for end-to-end
// tests and unattended runs. Stand-in only; started by the window manager
// when OS2EMU_AUTOMATE names a script file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pmwin.h"

namespace automation {

enum class Cmd {
    None,  // blank line or comment
    Wait,
    Click,
    DblClick,
    Select,
    Type,
    Key,
    Check,
    Close,
    Expect,
    Screenshot,
    Sleep,
    Timeout,
    Dump,
};

// Keys that `key` names.
enum class Key { Tab, Enter, Escape, Space, Up, Down, Left, Right, ShiftTab };

struct Line {
    Cmd cmd = Cmd::None;
    std::string text;   // the quoted text, or the screenshot file
    long number = 0;    // sleep: milliseconds; timeout: seconds
    Key key = Key::Tab;
    int lineno = 0;
    std::string source; // the line as written, for messages
};

// Parses one line. Blank lines and lines starting with '#' give Cmd::None.
// Quoted texts take \" and \\ escapes. False with `error` saying what is wrong.
bool parse_line(const std::string& text, Line& out, std::string* error);
// Parses a whole script; on failure `error` names the line.
bool parse_script(const std::string& text, std::vector<Line>& out, std::string* error);
const char* key_name(Key k);

// The window tree, one line per window, indented two blanks per depth:
// handle in hex, class, id, x, y, width, height (parent coordinates),
// visible/hidden, enabled/disabled, and the text in double quotes (an
// unreadable entry field's as asterisks).
std::string dump_tree();

// Window text as a person reads it: mnemonic markers (~) dropped.
std::string visible_text(HWND hwnd);

// Finds a visible window whose text matches `text`: an exact match first,
// then a case-insensitive substring, searching the active top-level window
// before the others (front to back). `toplevel` restricts the search to
// top-level windows (and their title bars). Returns 0 when none matches.
HWND find_window(const std::string& text, bool toplevel);

// Runs the lines; returns true when all were met, else false with `failure`
// saying which line and what it waited for. Output of `dump` goes to `out`.
struct Options {
    long timeout_ms = 10000;
    std::string screenshot_dir;  // OS2EMU_SCREENSHOTS, may be empty
    FILE* out = stdout;
};
bool run_script(const std::vector<Line>& lines, Options opts, std::string* failure);

// OS2EMU_AUTOMATE and OS2EMU_SCREENSHOTS: starts the driver and the
// screenshot watcher on threads of their own. A script that cannot be read
// or parsed, or a line that cannot be met, prints why and the window tree on
// stderr and ends the process with status 97.
void start_from_env();

// Saves the screen to DIR/NNNN.png with the next number; returns the path,
// or an empty string with `error` set.
std::string save_numbered_screenshot(const std::string& dir, std::string* error);

inline constexpr int kFailureStatus = 97;

// With the screenshot watcher running: waits (up to timeout_ms) until it has
// taken its shot of every window shown so far. The driver calls it before it
// acts, so that each window shown gets a shot of its own.
void sync_screenshots(long timeout_ms);

// True once the process is ending: waits give up quietly.
bool stopping();

// True while a scripted user still has lines to play.
bool scripted_user();

}  // namespace automation
