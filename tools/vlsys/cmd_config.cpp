// vlsys config: the boot drive's CONFIG.SYS.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "os2emu.h"

namespace {

// The OS/2 path is first translated to a host path, which is why plain fopen is used after that.
// Messages show both names, since either can be the cause.
int run_config(int argc, char**) {
    if (argc > 1) return vlsys::fail("config", "takes no arguments (see --help)", vlsys::kUsage);
    std::string os2 = std::string(1, os2emu::boot_drive()) + ":\\CONFIG.SYS";
    std::string host;
    if (APIRET rc = APIRET(os2emu::host_path(os2.c_str(), host)))
        return vlsys::fail("config", os2 + ": " + vlsys::describe(rc));
    // Binary mode and fwrite pass the bytes on unchanged, including CR LF and any zero bytes.
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return vlsys::fail("config", os2 + " (" + host + "): " + std::strerror(errno));
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
    return vlsys::kOk;
}

}  // namespace

VLSYS_COMMAND(config, "", "print the boot drive's CONFIG.SYS",
              "The file is printed as it is stored, with its CR LF line ends.\n", run_config);
