// vlsys path: the host path that an OS/2 path maps to.
#include <cstdio>
#include <string>

#include "commands.h"
#include "os2emu.h"

namespace {

int run_path(int argc, char** argv) {
    // argv[0] is the command's name, so a count below 2 means no path was given.
    if (argc < 2) return vlsys::fail("path", "needs an OS/2 path (see --help)", vlsys::kUsage);
    int rc = vlsys::kOk;
    for (int i = 1; i < argc; ++i) {
        std::string host;
        APIRET err = APIRET(os2emu::host_path(argv[i], host));
        if (err != NO_ERROR) {
            // One bad path does not stop the others: rc stays kFailed even if later paths map.
            // With one bad path between two good ones, two lines go to stdout, one message to
            // stderr, and the exit status is 1.
            rc = vlsys::fail("path", std::string(argv[i]) + ": " + vlsys::describe(err));
            continue;
        }
        std::printf("%s\n", host.c_str());
    }
    return rc;
}

}  // namespace

VLSYS_COMMAND(path, "OS2PATH...", "print the host path that an OS/2 path maps to",
              "Relative paths count from the current directory, which starts as the\n"
              "host's working directory on the drive that holds it (Z: for the host's /).\n"
              "Exit status 1 when a path cannot be mapped.\n",
              run_path);
