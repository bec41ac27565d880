// Shared between the units of the stand-in; nothing above platform/ includes it.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"
#include "os2emu.h"

namespace os2emu::detail {

// An OS/2 path taken apart: its drive, its components (as found on the host
// where they exist, else as written) and both spellings of the whole.
struct Resolved {
    char drive = 0;
    std::vector<std::string> comps;
    std::string host;  // host path
    std::string os2;   // "C:\DIR\NAME", upper-case drive letter
    // What stat() of `host` gave while it was mapped: 0 and `st` (links
    // followed), or the errno. Saves the callers asking again.
    int stat_errno = ENOENT;
    struct ::stat st {};
    bool has_btime = false;  // the host keeps a creation time: `btime`
    time_t btime = 0;
    // The directory holding `host`, when mapping had to look into it.
    bool has_parent_st = false;
    struct ::stat parent_st {};
    bool at_root() const { return comps.empty(); }
    bool exists() const { return stat_errno == 0; }
    bool is_dir() const { return stat_errno == 0 && S_ISDIR(st.st_mode); }
};

// Maps an OS/2 path; 0 or an APIRET code. `path` may hold NUL bytes (refused).
APIRET resolve(std::string_view path, Resolved& out);

// The entry of host directory `dir` (whose stat is `dir_st`) named `name`
// without regard to case: the exact spelling when it is there, else the
// smallest (strcmp) of the names matching it, else "". Answers from a kept
// listing while the directory is unchanged (listings.cpp).
std::string find_entry(const std::string& dir, const struct ::stat& dir_st, const std::string& name);
// Drops every kept listing; how many are kept and have been read.
void forget_listings();
os2emu::ListingCounts listing_counts();

// Made right before this process adds or removes the last name of a mapped
// path, done() right after it succeeded: the kept listing of its directory
// takes the change instead of being read again.
class DirChange {
public:
    explicit DirChange(const Resolved& r);
    void done(bool added);

private:
    std::string dir_, name_;
    bool known_ = false;
    struct ::stat before_ {};
};

// Host folder of a drive whether or not it exists ("" when it has none).
std::string drive_folder(char letter);
bool drive_exists(char letter);

// The fresh system's files under `boot_folder`, the folder of drive `boot`.
bool make_fresh_system(const std::string& boot_folder, char boot, bool force);

// Small thread ids: the process's first thread is 1, the others are counted
// in the order in which they first ask.
ULONG current_tid();
// Gives the calling thread an id picked by the thread that started it.
void adopt_tid(ULONG tid);
ULONG next_tid();

// Host HOME as it was before the process start hook rewrote it.
extern "C" const char* os2emu_host_home;

// Host value of an environment variable that the start hook may have
// turned into an OS/2 path (TMP, TEMP, HOME).
std::string host_form(const char* value);

// errno for an APIRET from the path mapper.
int errno_for(APIRET rc, bool creating);

}  // namespace os2emu::detail
