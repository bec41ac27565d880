// End-to-end harness: a fresh emulated system in a temporary folder, packages
// built by vlpack from small trees, and installers run as child processes,
// headless, with a scripted user and a time limit.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace e2e {

// A program of the build: VELTRA_BINARY_DIR/bin/NAME.
std::string bin(const std::string& name);

// Host file helpers.
std::string read_file(const std::string& host);
void write_file(const std::string& host, const std::string& text);
// Last-write time of a host file, or -1.
std::time_t mtime(const std::string& host);
void set_mtime(const std::string& host, std::time_t when);
// A local time as a calendar time (even seconds survive the packed times).
std::time_t local_time(int year, int month, int day, int hour, int minute, int second);

struct Result {
    int status = -1;         // exit status; -1 when it did not exit normally
    bool timed_out = false;  // killed at the time limit
    std::string out, err;
    // What to print when a check fails.
    std::string describe() const;
};

struct Run {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // NAME=VALUE added or replaced; -NAME removes
    std::string cwd;
    std::string input;  // fed to stdin
    int limit_s = 60;
};
Result run(const Run& r);

// One file of a payload tree: its path below the tree (with '/'), its text and
// its last-write time (0 keeps the time of writing).
struct File {
    std::string path;
    std::string text;
    std::time_t time = 0;
};

class System {
public:
    // Makes the temporary folder and a fresh system in it (vlsys init); the
    // test process itself uses it too (OS2EMU_ROOT).
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    const std::string& tmp() const { return tmp_; }
    const std::string& root() const { return root_; }

    // Host path of an OS/2 path of the system ("C:\\CONFIG.SYS").
    std::string host(const std::string& os2) const;
    bool exists(const std::string& os2) const;
    std::string read(const std::string& os2) const;
    void write(const std::string& os2, const std::string& text) const;
    // Makes drive `letter` exist.
    void add_drive(char letter) const;

    // Writes the files below tmp()/NAME and returns that folder.
    std::string tree(const std::string& name, const std::vector<File>& files) const;
    // Writes DESCRIPTION as tmp()/NAME.vlp and packs it onto the install
    // program (without its debug information); returns the installer's host
    // path. Relative `files =` paths are relative to tmp().
    std::string pack(const std::string& name, const std::string& description) const;

    // The environment every program of the system runs with, plus `env`.
    std::vector<std::string> environment(const std::vector<std::string>& env = {}) const;
    // Runs an installer headless in tmp(); with a non-empty `automate` the
    // lines are the scripted user.
    Result install(const std::string& installer, const std::string& automate, int limit_s = 60,
                   const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) const;
    // Runs a program of the build with this system.
    Result tool(const std::string& name, const std::vector<std::string>& args, const std::string& input = "",
                int limit_s = 60) const;

    // The install log's lines (CR LF removed); empty without a log.
    std::vector<std::string> log() const;
    // The last section of `application` (from its "[name]" line to the next
    // section or the end).
    std::vector<std::string> log_section(const std::string& application) const;

    // The desktop store's objects made since the fresh system, one line each:
    // id, class, title, location, setup.
    std::vector<std::string> objects() const;

private:
    std::string tmp_, root_;
    mutable int scripts_ = 0;
};

// The OS/2 spelling (Z:\...) of a host path, for vlpack descriptions.
std::string os2(const std::string& host);

}  // namespace e2e
