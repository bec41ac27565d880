// The installer's whole run over a package of a real tree (by default the
// C++ library headers) against tar -xzf of the same tree, in one run.
//
// The installer is the real one: vlpack builds it from the stub, a support
// package whose first page shows a status text and a progress bar and starts
// the install run at once, and the tree as its one package. It runs headless
// on an emulated system made beforehand, from process start to exit, into a
// fresh directory each round. Beside it, the install run alone (in this
// process, with the toolkit stubbed out) shows how much of the whole is
// start-up and GUI. Prints medians and the ratio installer / tar; the goal
// is at most 1.5.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "globals.h"
#include "installrun.h"
#include "instlog.h"
#include "instsup.h"
#include "os2crt.h"
#include "os2emu.h"
#include "package.h"
#include "rexx.h"
#include "startup.h"

extern char** environ;

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// The toolkit and the script host around the in-process run: nothing is
// shown, every question is answered Yes, the finishing script is not run.
int gk_window_set_text(HWND, const char*) { return 0; }
unsigned int gk_percent_query_range(HWND) { return 0; }
void gk_percent_set_pos(HWND, unsigned int) {}
int gk_messagebox(const char*, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    return 0;
}
int gk_yesno(const char*, const char*) { return 1; }
void gk_window_function(HWND, void (*function)(void*), void* data) { function(data); }
int gk_thread_new(void (*)(void*), void*, int) { return 1; }
namespace install {
void rexx_thread(void*) {}
int confirm(const char*, ...) { return CONFIRM_YES; }
}  // namespace install

namespace {

// The one page: a status text and a bar for the run, which starts at once;
// the finishing script "exit" ends the process.
const char* const welcome_cmd =
    "/* The bench's page: the run starts at once and ends the process. */\n"
    "flags = inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU, GK_FCF_DLGBORDER, GK_FCF_TASKLIST)\n"
    "win = gk_window_new(HWND_DESKTOP, INSTALLER_TITLE \"- Copying\", flags)\n"
    "page = gk_box_new(BOXVERT, 4)\n"
    "call gk_box_pack_start win, page, 0, 0, TRUE, TRUE, 0\n"
    "status = gk_text_new(\"Preparing...\", 102)\n"
    "call gk_box_pack_start page, status, 460, 24, TRUE, FALSE, 4\n"
    "bar = gk_percent_new(103)\n"
    "call gk_box_pack_start page, bar, 460, 30, TRUE, FALSE, 4\n"
    "call gk_window_set_usize win, 500, 200\n"
    "call gk_window_show win\n"
    "call inst_setwindow win\n"
    "call inst_setslider bar, status\n"
    "call inst_packages\n"
    "call inst_start \"exit\"\n"
    "exit 0\n";

int run(const std::string& command) {
    int rc = std::system(command.c_str());
    if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
    return rc;
}

// Runs argv in `dir` with `env` and waits; the exit status, or -1.
int spawn_wait(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir) {
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    for (auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process environment without the stand-in's settings, plus `extra`.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        if (std::strncmp(*p, "OS2EMU_", 7) != 0) env.emplace_back(*p);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

size_t count_files(const std::string& dir) {
    size_t n = 0;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file()) ++n;
    return n;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds_since(clock_type::time_point t0) { return std::chrono::duration<double>(clock_type::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
    using namespace install;
    std::string tree = "/usr/include/c++/12";
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("usage: install_bench [--rounds N] [TREE]\n"
                        "Packs TREE (default /usr/include/c++/12) into an installer with vlpack, runs\n"
                        "the installer headless N times (default 7) against tar -xzf of the same tree,\n"
                        "and the install run alone in this process; prints the medians and the ratio\n"
                        "installer / tar (goal: at most 1.5).\n");
            return 0;
        }
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            tree = a;
    }
    const std::string bin = std::string(VELTRA_BINARY_DIR) + "/bin";
    const std::string tmp = fs::temp_directory_path() / "veltra-install-bench";
    fs::remove_all(tmp);
    fs::create_directories(tmp + "/stage/support");
    fs::create_directories(tmp + "/drives");
    fs::copy(tree, tmp + "/stage/payload", fs::copy_options::recursive);
    std::ofstream(tmp + "/stage/support/welcome.cmd") << welcome_cmd;
    std::ofstream(tmp + "/stage/bench.vlp") << "[header]\napplication = Bench\nversion = 1\ntitle = Bench\n"
                                               "path = C:\\BENCH\nconfirm_wps = no\nconfirm_configsys = no\n"
                                               "confirm_overwrite = no\n"
                                               "[package 0]\nname = Support\nfiles = support\n"
                                               "[package 1]\nname = Payload\nfiles = payload\n";
    if (run("env -u OS2EMU_DRIVE_Z -u OS2EMU_ROOT " + bin + "/vlpack " + tmp + "/stage/bench.vlp --stub " VELTRA_STUB
            " -o " + tmp + "/setup.exe >/dev/null"))
        return 1;
    if (run("tar -czf " + tmp + "/payload.tgz -C " + tmp + "/stage payload")) return 1;
    const size_t tree_files = count_files(tmp + "/stage/payload");

    // The emulated system exists before the first round, as on a user's machine.
    const std::vector<std::string> child_env =
        environment({"OS2EMU_ROOT=" + tmp + "/drives", "OS2EMU_DISPLAY=headless"});
    if (spawn_wait({bin + "/vlsys", "init"}, child_env, tmp) != 0) {
        std::fprintf(stderr, "vlsys init failed\n");
        return 1;
    }
    setenv("OS2EMU_ROOT", (tmp + "/drives").c_str(), 1);
    setenv("OS2EMU_DRIVE_Z", "", 1);
    os2emu::reload_settings();
    crt::mkdir("C:\\PKG");
    std::string pkg;
    os2emu::host_path("C:\\PKG\\SETUP.EXE", pkg);
    fs::copy_file(tmp + "/setup.exe", pkg);
    selfname = "C:\\PKG\\SETUP.EXE";
    self = crt::fopen(selfname, "rb");
    if (!self || !loadheader()) return 1;
    fclose(self);
    self = nullptr;
    std::string target, log;
    os2emu::host_path("C:\\BENCH", target);
    os2emu::host_path(instlog, log);

    std::vector<double> whole, inst, tar, ratios;
    for (int i = 0; i < rounds; ++i) {
        fs::remove_all(target);
        fs::remove(log);
        auto t0 = clock_type::now();
        const int status = spawn_wait({tmp + "/setup.exe"}, child_env, tmp);
        whole.push_back(seconds_since(t0));
        if (status != 0 || count_files(target) != tree_files) {
            std::fprintf(stderr, "the installer failed (status %d, %zu of %zu files)\n", status, count_files(target),
                         tree_files);
            return 1;
        }

        fs::remove_all(target);
        fs::remove(log);
        installstate = success = 0;
        packagesselected[1] = 1;
        setpath(installdir, INSTALLER_PATH);
        t0 = clock_type::now();
        std::thread(install_thread, nullptr).join();
        closelog();
        inst.push_back(seconds_since(t0));
        if (installstate != 3) {
            std::fprintf(stderr, "the install run failed\n");
            return 1;
        }

        fs::remove_all(tmp + "/tar-out");
        fs::create_directories(tmp + "/tar-out");
        t0 = clock_type::now();
        if (spawn_wait({"tar", "-xzf", tmp + "/payload.tgz", "-C", tmp + "/tar-out"}, environment({}), tmp) != 0)
            return 1;
        tar.push_back(seconds_since(t0));
        ratios.push_back(whole.back() / tar.back());
    }
    std::printf("tree %s: %zu files, %ju bytes packed, %ju bytes as .tgz\n", tree.c_str(), tree_files,
                uintmax_t(fs::file_size(tmp + "/setup.exe")), uintmax_t(fs::file_size(tmp + "/payload.tgz")));
    std::printf("installer, whole run  median %.3f s\n", median(whole));
    std::printf("install run alone     median %.3f s\n", median(inst));
    std::printf("tar -xzf              median %.3f s\n", median(tar));
    std::printf("ratio installer / tar: %.2f (median of the rounds' ratios %.2f; goal: at most 1.50)\n",
                median(whole) / median(tar), median(ratios));
    fs::remove_all(tmp);
    return 0;
}
