// vlsys: the emulated OS/2 system from the command line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace vlsys {
namespace {

// Registrars in other source files run during static initialization, in no fixed order between
// files. A static inside the function is built on first use, so the vector exists whichever comes
// first.
std::vector<Command>& table() {
    static std::vector<Command> t;
    return t;
}

void overview(FILE* out) {
    std::fprintf(out,
                 "usage: vlsys COMMAND [ARGS...]\n"
                 "The emulated OS/2 system that Veltra's programs run on.\n\n"
                 "commands:\n");
    for (const Command& c : commands()) std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out,
                 "\n'vlsys COMMAND --help' tells more. Settings: OS2EMU_ROOT, OS2EMU_DRIVE_<L>,\n"
                 "OS2EMU_BOOTDRIVE (see the README).\n");
}

}  // namespace

Registrar::Registrar(const Command& c) {
    auto& t = table();
    t.push_back(c);
    // Sorting after every insertion keeps the table ordered without a final step that someone
    // would have to call.
    std::sort(t.begin(), t.end(), [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
}

const std::vector<Command>& commands() { return table(); }

// The result points into the table's vector, so a later registration could invalidate it.
const Command* find(const char* name) {
    for (const Command& c : commands())
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

bool is_help(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

int print_help(const Command& c) {
    std::printf("usage: vlsys %s %s\n%s\n%s", c.name, c.usage, c.summary, c.help);
    return kOk;
}

int fail(const char* command, const std::string& text, int code) {
    std::fprintf(stderr, "vlsys %s: %s\n", command, text.c_str());
    return code;
}

std::string describe(APIRET rc) {
    static const struct {
        APIRET rc;
        const char* name;
        const char* text;
    } known[] = {
        {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", "file not found"},
        {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", "path not found"},
        {ERROR_INVALID_DRIVE, "ERROR_INVALID_DRIVE", "no such drive"},
        {ERROR_INVALID_NAME, "ERROR_INVALID_NAME", "not a valid name"},
        {ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE", "longer than 259 characters"},
        {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER", "invalid parameter"},
    };
    // With 123 for ERROR_INVALID_NAME this gives "not a valid name (ERROR_INVALID_NAME 123)";
    // codes outside the table fall through to the bare number.
    for (const auto& k : known)
        if (k.rc == rc) return std::string(k.text) + " (" + k.name + " " + std::to_string(rc) + ")";
    return "error " + std::to_string(rc);
}

}  // namespace vlsys

int main(int argc, char** argv) {
    using namespace vlsys;
    // The same text is an error on stderr here, but a normal answer on stdout when help was asked
    // for.
    if (argc < 2) {
        overview(stderr);
        return kUsage;
    }
    if (is_help(argv[1])) {
        overview(stdout);
        return kOk;
    }
    const Command* c = find(argv[1]);
    if (!c) {
        std::fprintf(stderr, "vlsys: unknown command '%s'\n\n", argv[1]);
        overview(stderr);
        return kUsage;
    }
    // Help wins at any position after the name and before the command runs, so commands need no
    // check of their own.
    for (int i = 2; i < argc; ++i)
        if (is_help(argv[i])) return print_help(*c);
    // Shifts by one so the command sees its own name as argv[0]: "vlsys path X" arrives as argc 2.
    return c->run(argc - 1, argv + 1);
}
