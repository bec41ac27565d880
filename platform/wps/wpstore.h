// The desktop object store behind WinCreateObject: a plain text file on the
// boot drive (OS2\WPS\OBJECTS.TXT), one block per object. Tools and tests read
// it through this header; OS/2 programs use pmwp.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pmwp.h"

namespace os2emu::wps {

struct object {
    HOBJECT handle = 0;
    std::string cls;
    std::string title;
    std::string location;  // object id of the folder that holds it
    std::string id;        // its own object id, "" when it has none
    std::string setup;     // "KEY=value;KEY=value", without OBJECTID
    bool system = false;   // one of the system's own folders
};

// Every object, in the order they were made (the system folders first).
std::vector<object> objects();
// Host path of the store file.
std::string store_path();

// Value of `key` (any case) in a setup string; false when it is not there.
bool setup_value(std::string_view setup, std::string_view key, std::string& value);

// The store file's text and back. parse_store takes any text; a block it
// cannot read is skipped.
std::vector<object> parse_store(std::string_view text);
std::string format_store(const std::vector<object>& objs);

// A PARAMETERS text split into arguments as an OS/2 program's runtime splits
// its command line: blanks separate, double quotes group (and go), a
// backslash escapes a quote (2n backslashes before a quote give n).
std::vector<std::string> split_parameters(std::string_view params);

// Starts the program at the OS/2 path `exename` with `args`, in the OS/2
// directory `startupdir` when it is not empty. Returns the process id, or -1
// with the reason in `error`.
int start_program(const std::string& exename, const std::vector<std::string>& args, const std::string& startupdir,
                  std::string& error);
// Waits for a started program; its exit status, or -1 when it did not exit.
int wait_program(int pid);

}  // namespace os2emu::wps
