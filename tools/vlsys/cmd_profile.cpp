// vlsys profile: reads or sets a text value in the user profile.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "pmshl.h"

namespace {

int run_profile(int argc, char** argv) {
    // The count includes the command's name: 3 means read, 4 means write.
    if (argc < 3 || argc > 4) return vlsys::fail("profile", "needs APP KEY [VALUE] (see --help)", vlsys::kUsage);
    const char* app = argv[1];
    const char* key = argv[2];
    if (!*app || !*key) return vlsys::fail("profile", "APP and KEY must not be empty", vlsys::kUsage);
    // The count decides, not the text, so an empty VALUE ("") still writes instead of reading.
    if (argc == 4) {
        if (!PrfWriteProfileString(HINI_USERPROFILE, app, key, argv[3]))
            return vlsys::fail("profile", std::string("cannot write ") + app + " " + key + " to the user profile");
        return vlsys::kOk;
    }
    ULONG size = 0;
    // Asking for the size first tells a missing key from an empty value; the string query below
    // has "" as its default and would make both look alike.
    if (!PrfQueryProfileSize(HINI_USERPROFILE, app, key, &size))
        return vlsys::fail("profile", std::string("no key ") + key + " in application " + app);
    // One byte more than the reported size, zero-filled, so a size of 6 gives 7 bytes and the text
    // ends in a zero for printf.
    std::vector<char> buf(size_t(size) + 1, 0);
    PrfQueryProfileString(HINI_USERPROFILE, app, key, "", buf.data(), ULONG(buf.size()));
    std::printf("%s\n", buf.data());
    return vlsys::kOk;
}

}  // namespace

VLSYS_COMMAND(profile, "APP KEY [VALUE]", "read or set a value in the user profile",
              "Without VALUE, prints the value of KEY in application APP; exit status 1\n"
              "when there is none. With VALUE, stores it. The user profile is the text\n"
              "file OS2\\OS2.INI on the boot drive; names are matched exactly.\n",
              run_profile);
