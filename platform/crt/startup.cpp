// Before main runs, the program sees its own name and the host folders it is
// told about (TMP, TEMP, HOME) as OS/2 paths, as an OS/2 program would.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emu_internal.h"

namespace {

// Kept for the lifetime of the process; reachable, so never a leak.
char* g_argv0 = nullptr;

// Z: form of an absolute host path; "" when drive Z: does not hold it.
std::string z_form(const char* host) {
    const char* z = std::getenv("OS2EMU_DRIVE_Z");
    std::string zdir = z ? z : "/";
    if (zdir.empty() || !host || host[0] != '/') return {};
    while (zdir.size() > 1 && zdir.back() == '/') zdir.pop_back();
    std::string h = host;
    std::string rest;
    if (zdir == "/") {
        rest = h.substr(1);
    } else if (h == zdir || h.compare(0, zdir.size() + 1, zdir + "/") == 0) {
        rest = h.size() > zdir.size() ? h.substr(zdir.size() + 1) : std::string();
    } else {
        return {};
    }
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    for (char& c : rest)
        if (c == '/') c = '\\';
    return "Z:\\" + rest;
}

void present_as_os2(int argc, char** argv, char**) {
    // The default root comes from the host HOME, so keep it before it changes.
    if (const char* home = std::getenv("HOME")) os2emu::detail::os2emu_host_home = ::strdup(home);
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0 && argc > 0 && argv) {
        exe[n] = 0;
        std::string z = z_form(exe);
        if (!z.empty()) {
            g_argv0 = ::strdup(z.c_str());
            if (g_argv0) argv[0] = g_argv0;
        }
    }
    for (const char* name : {"TMP", "TEMP", "HOME"}) {
        const char* v = std::getenv(name);
        std::string z = z_form(v);
        if (!z.empty()) ::setenv(name, z.c_str(), 1);
    }
}

}  // namespace

// The symbol is named in the link options of os2crt so that every program
// that links the runtime carries the hook.
extern "C" {
__attribute__((used, section(".init_array"))) void (*os2emu_process_start_hook)(int, char**, char**) =
    present_as_os2;
}
