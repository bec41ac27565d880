/*
 * Runs the built programs as child processes on a throwaway set of emulated drives and collects
 * their status, output and files. A System makes the temporary folder, points OS2EMU_ROOT into it
 * and prepares the drives with vlsys; tool() and install() then fill in a Run, which run() carries
 * out under a time limit. Paths are translated in the test process itself, while the children get
 * the root through environment(), so both sides must use the same root. The root is set for the
 * whole process, so use one System at a time.
 */
#include "e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "os2emu.h"
#include "wpstore.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

std::string bin(const std::string& name) { return std::string(VELTRA_BINARY_DIR) + "/bin/" + name; }

// A file that can't be opened gives an empty string, the same as an empty file; use exists() to
// tell them apart.
std::string read_file(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& host, const std::string& text) {
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + host);
}

// Returns -1 if the file can't be examined.
std::time_t mtime(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 ? st.st_mtime : -1;
}

void set_mtime(const std::string& host, std::time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) throw std::runtime_error("cannot set the time of " + host);
}

// Takes the calendar values as people write them. tm counts years from 1900 and months from 0, so
// March 2024 is stored as 124 and 2. The -1 lets mktime work out whether summer time applies.
std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string Result::describe() const {
    std::string s = timed_out ? "stopped at the time limit" : "status " + std::to_string(status);
    return s + "\n--- stdout:\n" + out + "--- stderr:\n" + err;
}

namespace {

// Applies changes to a copy of this process's environment. Each must be NAME=value, which sets or
// replaces, or -NAME, which removes. They are applied in order, so a later one wins.
std::vector<std::string> merged_env(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& c : changes) {
        const bool remove = !c.empty() && c[0] == '-';
        // The name keeps its '=', so that removing OS2EMU_DRIVE_C doesn't also match a longer name
        // that starts the same way.
        std::string name = remove ? c.substr(1) + "=" : c.substr(0, c.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.compare(0, name.size(), name) == 0; });
        if (!remove) env.push_back(c);
    }
    return env;
}

// The scripted user's waits (10 s unless a `timeout` line says otherwise)
// grow with the time limits.
std::string scaled_waits(const std::string& script) {
    std::istringstream in(script);
    std::string out = "timeout " + std::to_string(10 * E2E_TIME_FACTOR) + "\n";
    for (std::string line; std::getline(in, line);) {
        // With a factor of 3, "timeout 20" becomes "timeout 60", and the default line written
        // first says 30.
        if (line.rfind("timeout ", 0) == 0) line = "timeout " + std::to_string(std::stol(line.substr(8)) * E2E_TIME_FACTOR);
        out += line + "\n";
    }
    return out;
}

}  // namespace

// Runs one program to its end or to the time limit. Input and output go through files, not pipes,
// so a child that writes a lot can't block on a full pipe while this process merely polls. Throws
// if the folder or the fork fails; a program that can't be started shows up as status 126 or 127.
Result run(const Run& r) {
    Result res;
    char tmpl[] = "/tmp/veltra-e2e-run-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    const std::string dir = tmpl;
    write_file(dir + "/in", r.input);
    std::vector<std::string> env = merged_env(r.env);
    // These hold pointers into r.argv and env, so the strings must stay unchanged until execve.
    // Both lists end in a null pointer, as execve requires.
    std::vector<char*> argv, envp;
    for (const std::string& a : r.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so that a stop at the time limit takes what
        // it started with it.
        setpgid(0, 0);
        int in = open((dir + "/in").c_str(), O_RDONLY);
        int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child leaves with _exit, so it doesn't flush stdio buffers copied from the parent or
        // run its exit handlers. 126 means the setup failed, 127 that execve did.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!r.cwd.empty() && chdir(r.cwd.c_str()) != 0) _exit(126);
        // execve doesn't search PATH, so argv[0] must be a path, and it is resolved after the
        // chdir.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    // Set on both sides because either process may run first; the group then exists before the
    // kill below needs it. Failure here is harmless if the child has already done it.
    setpgid(pid, pid);
    // Sanitizer builds run the same work several times slower.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(r.limit_s * E2E_TIME_FACTOR);
    int wstatus = 0;
    for (;;) {
        // WNOHANG returns at once while the child runs, so the loop can check the deadline every
        // 10 ms.
        pid_t w = waitpid(pid, &wstatus, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() >= end) {
            // The negative number addresses the whole process group. The waitpid after it collects
            // the killed child so that no zombie remains.
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            res.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After a time-out or death by a signal, status keeps the initial value it has in Result.
    if (!res.timed_out && WIFEXITED(wstatus)) res.status = WEXITSTATUS(wstatus);
    res.out = read_file(dir + "/out");
    res.err = read_file(dir + "/err");
    std::error_code ec;
    // The error_code form keeps a failed clean-up from throwing away the result.
    fs::remove_all(dir, ec);
    return res;
}

std::string os2(const std::string& host) { return os2emu::os2_path(host); }

System::System() {
    char tmpl[] = "/tmp/veltra-e2e-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    tmp_ = tmpl;
    root_ = tmp_ + "/drives";
    // Set in this process too, because host() and os2() translate paths here. The reload follows
    // the changes so that it picks them all up.
    setenv("OS2EMU_ROOT", root_.c_str(), 1);
    unsetenv("OS2EMU_BOOTDRIVE");
    unsetenv("OS2EMU_DRIVE_C");
    unsetenv("OS2EMU_DRIVE_D");
    os2emu::reload_settings();
    // tool() uses tmp_ and root_, so both must be set by now.
    Result r = tool("vlsys", {"init"});
    if (r.status != 0) throw std::runtime_error("vlsys init: " + r.describe());
}

System::~System() {
    std::error_code ec;
    fs::remove_all(tmp_, ec);
}

// Returns an empty string if the path can't be translated; exists() then says false.
std::string System::host(const std::string& os2path) const {
    std::string h;
    if (os2emu::host_path(os2path.c_str(), h) != 0) return {};
    return h;
}

bool System::exists(const std::string& os2path) const {
    std::string h = host(os2path);
    return !h.empty() && fs::exists(h);
}

std::string System::read(const std::string& os2path) const { return read_file(host(os2path)); }

void System::write(const std::string& os2path, const std::string& text) const { write_file(host(os2path), text); }

void System::add_drive(char letter) const { fs::create_directories(root_ + "/" + std::string(1, letter)); }

std::string System::tree(const std::string& name, const std::vector<File>& files) const {
    const std::string top = tmp_ + "/" + name;
    fs::create_directories(top);
    for (const File& f : files) {
        write_file(top + "/" + f.path, f.text);
        // The time is set after the text is written, as writing would change it. A time of 0
        // leaves the file with its current one.
        if (f.time) set_mtime(top + "/" + f.path, f.time);
    }
    return top;
}

// Writes the description to a file, builds an installer from it with vlpack and returns the host
// path, ready for install().
std::string System::pack(const std::string& name, const std::string& description) const {
    const std::string desc = tmp_ + "/" + name + ".vlp";
    const std::string exe = tmp_ + "/" + name + ".exe";
    write_file(desc, description);
    Result r = tool("vlpack", {desc, "-o", exe, "--stub", E2E_STUB});
    if (r.status != 0) throw std::runtime_error("vlpack " + name + ": " + r.describe());
    return exe;
}

// Fixes the emulator settings so that the developer's own environment doesn't leak in. The
// caller's entries come last and so override these in merged_env.
std::vector<std::string> System::environment(const std::vector<std::string>& env) const {
    std::vector<std::string> all = {"OS2EMU_ROOT=" + root_, "OS2EMU_DISPLAY=headless", "-OS2EMU_AUTOMATE",
                                    "-OS2EMU_SCREENSHOTS",  "-OS2EMU_BOOTDRIVE",       "-OS2EMU_DRIVE_C",
                                    "-OS2EMU_DRIVE_D",      "-OS2EMU_DRIVE_Z",         "-NOSIGNING"};
    all.insert(all.end(), env.begin(), env.end());
    return all;
}

Result System::install(const std::string& installer, const std::string& automate, int limit_s,
                       const std::vector<std::string>& args, const std::vector<std::string>& env) const {
    Run r;
    r.argv = {installer};
    r.argv.insert(r.argv.end(), args.begin(), args.end());
    std::vector<std::string> extra;
    if (!automate.empty()) {
        // Each script gets a new number, so a later install doesn't overwrite an earlier script.
        std::string script = tmp_ + "/user" + std::to_string(++scripts_) + ".auto";
        write_file(script, scaled_waits(automate));
        extra.push_back("OS2EMU_AUTOMATE=" + script);
    }
    // Added after the script setting, so a caller can replace OS2EMU_AUTOMATE as well.
    extra.insert(extra.end(), env.begin(), env.end());
    r.env = environment(extra);
    r.cwd = tmp_;
    r.limit_s = limit_s;
    return run(r);
}

Result System::tool(const std::string& name, const std::vector<std::string>& args, const std::string& input,
                    int limit_s) const {
    Run r;
    r.argv = {bin(name)};
    r.argv.insert(r.argv.end(), args.begin(), args.end());
    r.env = environment();
    r.cwd = tmp_;
    r.input = input;
    r.limit_s = limit_s;
    return run(r);
}

std::vector<std::string> System::log() const {
    std::vector<std::string> lines;
    std::istringstream in(read("C:\\OS2\\INSTALL\\VLINST.LOG"));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Returns the last section for the application, heading included, since a later match replaces
// start. If there is none, start stays at the end of the log and the result is empty.
std::vector<std::string> System::log_section(const std::string& application) const {
    std::vector<std::string> lines = log(), out;
    const std::string head = "[" + application + "]";
    size_t start = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == head) start = i;
    for (size_t i = start; i < lines.size(); ++i) {
        // The next line that opens with '[' begins another section; the check skips the heading
        // itself.
        if (i > start && !lines[i].empty() && lines[i][0] == '[') break;
        out.push_back(lines[i]);
    }
    return out;
}

// Lists the objects not marked as system ones, one tab-separated line each: id, class, title,
// location, setup.
std::vector<std::string> System::objects() const {
    std::vector<std::string> out;
    for (const os2emu::wps::object& o : os2emu::wps::objects())
        if (!o.system) out.push_back(o.id + "\t" + o.cls + "\t" + o.title + "\t" + o.location + "\t" + o.setup);
    return out;
}

}  // namespace e2e
