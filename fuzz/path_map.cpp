// OS/2 paths from anywhere (scripts, package headers, archives) through the
// path mapper: never a crash, and never a host path outside the drive.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "bsedos.h"
#include "os2emu.h"

namespace {

std::string g_drive;
std::string g_base;

void cleanup() {
    std::error_code ec;
    std::filesystem::remove_all(g_base, ec);
}

void setup() {
    char tmpl[] = "/tmp/veltra-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    g_base = tmpl;
    std::atexit(cleanup);
    std::string root = g_base + "/drives";
    ::setenv("OS2EMU_ROOT", root.c_str(), 1);
    ::setenv("OS2EMU_DRIVE_Z", "", 1);  // so that every path must stay below the root
    ::unsetenv("OS2EMU_BOOTDRIVE");
    os2emu::reload_settings();
    os2emu::ensure_system();
    g_drive = root + "/C";
    DosSetDefaultDisk(3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string host;
    if (os2emu::host_path(text, host) == NO_ERROR) {
        // Only drive C exists, so everything lands inside its folder.
        if (host.compare(0, g_drive.size(), g_drive) != 0 ||
            (host.size() > g_drive.size() && host[g_drive.size()] != '/'))
            std::abort();
        if (host.find("/../") != std::string::npos || host.find("/./") != std::string::npos) std::abort();
    }
    // The same text as a current directory must leave the mapper sound.
    std::string z(text.substr(0, text.find('\0')));
    if (DosSetCurrentDir(z.c_str()) == NO_ERROR) {
        char buf[CCHMAXPATH];
        ULONG len = sizeof buf;
        if (DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buf), &len) != NO_ERROR) std::abort();
        DosSetCurrentDir("C:\\");
    }
    return 0;
}
