// vlsys init: makes a fresh system.
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "os2emu.h"

namespace {

// The options are handed to os2emu through environment variables of this process, so they take the
// same route as settings made by the user and override them for this run.
int run_init(int argc, char** argv) {
    const char* root = nullptr;
    const char* boot = nullptr;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else if ((std::strcmp(argv[i], "--root") == 0 || std::strcmp(argv[i], "--boot") == 0) && i + 1 < argc) {
            (argv[i][2] == 'r' ? root : boot) = argv[i + 1];
            // Steps over the option's value, which the loop would otherwise reject as an
            // unexpected argument.
            ++i;
        } else {
            return vlsys::fail("init", std::string("unexpected argument '") + argv[i] + "' (see --help)", vlsys::kUsage);
        }
    }
    if (root) {
        if (!*root) return vlsys::fail("init", "--root needs a folder", vlsys::kUsage);
        ::setenv("OS2EMU_ROOT", root, 1);
    }
    if (boot) {
        // Accepts "c", "c:" and "c:\" and nothing longer. The tests run left to right and stop at
        // the terminator, so no character beyond the string is read.
        bool ok = std::isalpha(static_cast<unsigned char>(boot[0])) &&
                  (boot[1] == 0 || (boot[1] == ':' && (boot[2] == 0 || (boot[2] == '\\' && boot[3] == 0))));
        if (!ok) return vlsys::fail("init", std::string("'") + boot + "' is not a drive letter", vlsys::kUsage);
        char letter[2] = {char(std::toupper(static_cast<unsigned char>(boot[0]))), 0};
        ::setenv("OS2EMU_BOOTDRIVE", letter, 1);
    }
    // Has to follow both setenv calls, so that the settings are read with the new values in place.
    os2emu::reload_settings();

    // Read back from the environment, so --boot and an inherited OS2EMU_BOOTDRIVE are treated
    // alike. A value that does not start with a letter falls back to C.
    char letter = 'C';
    if (const char* b = std::getenv("OS2EMU_BOOTDRIVE"); b && std::isalpha(static_cast<unsigned char>(b[0])))
        letter = char(std::toupper(static_cast<unsigned char>(b[0])));
    std::string folder = os2emu::drive_folder(letter);
    if (folder.empty())
        return vlsys::fail("init", std::string("boot drive ") + letter + ": is switched off (OS2EMU_DRIVE_" + letter +
                                       " is empty)");
    struct stat st;
    // Any existing entry at that path counts as a system, even an empty folder. The answer is kept
    // from before ensure_system runs, because the final message uses it to tell a rebuilt system
    // from a fresh one.
    bool exists = ::stat(folder.c_str(), &st) == 0;
    if (exists && !force)
        return vlsys::fail("init", std::string("a system exists already on ") + letter + ": (" + folder +
                                       "); --force rebuilds it");
    if (!os2emu::ensure_system(force))
        return vlsys::fail("init", "cannot write the system into " + folder + ": " + std::strerror(errno));
    std::printf("%s system on %c: in %s\n", exists ? "Rebuilt the" : "Made a fresh", letter, folder.c_str());
    return vlsys::kOk;
}

}  // namespace

VLSYS_COMMAND(init, "[--root DIR] [--boot L] [--force]", "make a fresh system (CONFIG.SYS, OS2\\INSTALL, OS2\\WPS)",
              "  --root DIR  host folder of the drives (else OS2EMU_ROOT or its default)\n"
              "  --boot L    boot drive letter (else OS2EMU_BOOTDRIVE or C)\n"
              "  --force     rebuild an existing system: CONFIG.SYS and OS2KRNL are written\n"
              "              anew and OS2\\INSTALL and OS2\\WPS emptied; other files stay\n",
              run_init);
