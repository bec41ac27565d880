// The install run over a package of a real tree (by default the C++ library
// headers), installed into a fresh directory of the emulated system, against
// tar -xzf of the same tree, in one run. Prints medians and the ratio
// install / tar; the goal is at most 1.5.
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

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// The toolkit and the script host around the run: nothing is shown, every
// question is answered Yes, the finishing script is not run.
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

int run(const std::string& command) {
    int rc = std::system(command.c_str());
    if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
    return rc;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace install;
    const std::string tree = argc > 1 ? argv[1] : "/usr/include/c++/12";
    const std::string tmp = fs::temp_directory_path() / "veltra-install-bench";
    fs::remove_all(tmp);
    fs::create_directories(tmp + "/stage/support");
    fs::create_directories(tmp + "/drives");
    fs::copy(tree, tmp + "/stage/payload", fs::copy_options::recursive);
    std::ofstream(tmp + "/stage/support/welcome.cmd") << "exit 0\n";
    std::ofstream(tmp + "/stage/bench.vlp") << "[header]\napplication = Bench\nversion = 1\ntitle = Bench\n"
                                               "path = C:\\BENCH\nconfirm_wps = no\nconfirm_configsys = no\n"
                                               "confirm_overwrite = no\n"
                                               "[package 0]\nname = Support\nfiles = support\n"
                                               "[package 1]\nname = Payload\nfiles = payload\n";
    std::ofstream(tmp + "/stub") << "bench stub\n";
    if (run("env -u OS2EMU_DRIVE_Z -u OS2EMU_ROOT " + std::string(VELTRA_BINARY_DIR) + "/bin/vlpack " + tmp +
            "/stage/bench.vlp --stub " + tmp + "/stub -o " + tmp + "/setup.exe >/dev/null"))
        return 1;
    if (run("tar -czf " + tmp + "/payload.tgz -C " + tmp + "/stage payload")) return 1;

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

    std::vector<double> inst, tar;
    const int rounds = 7;
    for (int i = 0; i < rounds; ++i) {
        fs::remove_all(target);
        fs::remove(log);
        installstate = success = 0;
        packagesselected[1] = 1;
        setpath(installdir, INSTALLER_PATH);
        auto t0 = clock_type::now();
        std::thread(install_thread, nullptr).join();
        closelog();
        inst.push_back(std::chrono::duration<double>(clock_type::now() - t0).count());
        if (installstate != 3) {
            std::fprintf(stderr, "the install run failed\n");
            return 1;
        }

        fs::remove_all(tmp + "/tar-out");
        fs::create_directories(tmp + "/tar-out");
        t0 = clock_type::now();
        if (run("tar -xzf " + tmp + "/payload.tgz -C " + tmp + "/tar-out")) return 1;
        tar.push_back(std::chrono::duration<double>(clock_type::now() - t0).count());
    }
    std::printf("tree %s: %s bytes packed, %s bytes as .tgz\n", tree.c_str(),
                std::to_string(fs::file_size(tmp + "/setup.exe")).c_str(),
                std::to_string(fs::file_size(tmp + "/payload.tgz")).c_str());
    std::printf("install run  median %.3f s\n", median(inst));
    std::printf("tar -xzf     median %.3f s\n", median(tar));
    std::printf("ratio install / tar: %.2f (goal: at most 1.50)\n", median(inst) / median(tar));
    fs::remove_all(tmp);
    return 0;
}
