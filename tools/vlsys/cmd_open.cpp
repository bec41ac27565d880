// vlsys open: starts a program object as a double click on it would.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "pmwp.h"
#include "wpstore.h"

namespace {

// Returns the exit status of the whole tool, so the failure paths hand back what vlsys::fail
// returns.
int run_open(int argc, char** argv) {
    const char* id = nullptr;
    bool wait = false;
    for (int i = 1; i < argc; ++i) {
        // --wait may stand before or after the id. The first other argument becomes the id and a
        // second one is refused.
        if (std::strcmp(argv[i], "--wait") == 0)
            wait = true;
        else if (!id)
            id = argv[i];
        else
            return vlsys::fail("open", "takes one object id (see --help)", vlsys::kUsage);
    }
    if (!id) return vlsys::fail("open", "needs an object id such as <WP_DESKTOP> (see --help)", vlsys::kUsage);
    for (const os2emu::wps::object& o : os2emu::wps::objects()) {
        // The id is resolved to a handle and matched against the store's list, because the class
        // and setup string come from the listed object.
        if (WinQueryObject(id) != o.handle) continue;
        std::string exe, params, dir;
        if (o.cls != "WPProgram" || !os2emu::wps::setup_value(o.setup, "EXENAME", exe))
            return vlsys::fail("open", std::string(id) + " is a " + o.cls + ", not a program object");
        // Both results are ignored: a program object may lack either key, and the string then goes
        // on as it was declared, empty.
        os2emu::wps::setup_value(o.setup, "PARAMETERS", params);
        os2emu::wps::setup_value(o.setup, "STARTUPDIR", dir);
        std::string error;
        // A negative pid signals failure, with the reason in error.
        int pid = os2emu::wps::start_program(exe, os2emu::wps::split_parameters(params), dir, error);
        if (pid < 0) return vlsys::fail("open", std::string(id) + ": " + error);
        if (!wait) {
            std::printf("started %s (process %d)\n", exe.c_str(), pid);
            return vlsys::kOk;
        }
        std::fflush(stdout);
        int status = os2emu::wps::wait_program(pid);
        // The program's own status becomes the exit status, so a program ending with 2 looks like
        // kUsage to the caller. A negative status means the wait failed and becomes kFailed.
        return status < 0 ? vlsys::kFailed : status;
    }
    return vlsys::fail("open", std::string("no object ") + id);
}

}  // namespace

VLSYS_COMMAND(open, "OBJECTID [--wait]", "start a program object",
              "Starts the object's EXENAME (an OS/2 path) with its PARAMETERS, split as an\n"
              "OS/2 program's command line is, in its STARTUPDIR when it has one.\n"
              "--wait waits for the program and exits with its exit status.\n"
              "Exit status 1 when there is no such program object or it cannot start.\n",
              run_open);
