/*
 * Picks a command by the first argument and runs its function, whose result becomes the exit
 * status. Requests for help are answered before a command starts, and an unknown command prints
 * the usage and gives 2.
 */
#include <cstdio>
#include <cstring>

#include "vlace.h"

namespace {

// `usage` begins with the command letter, because the printing code puts only "vlace " before it.
struct command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

// One line per command; a new command adds its line and its source file.
const command commands[] = {
    {"l", vlace::cmd_list, "l ARCHIVE              list the entries, their sizes, CRCs and comments"},
    {"t", vlace::cmd_test, "t ARCHIVE              decode every entry and check its CRC"},
    {"x", vlace::cmd_extract, "x ARCHIVE [DIR] [-o]   extract below DIR (default .); -o overwrites"},
    {"a", vlace::cmd_add, "a [-m0..-m5] [-s] [-d N] [-c TEXT] [-C DIR] ARCHIVE PATH...\n                         create ARCHIVE from files and folders (folders recurse)"},
};

void usage(FILE* to) {
    std::fprintf(to, "usage: vlace COMMAND ARCHIVE ...\n\nACE 1.x archive tool. Commands:\n");
    for (const command& c : commands) std::fprintf(to, "  vlace %s\n", c.usage);
    std::fprintf(to,
                 "\nFurther volumes (.C00, .C01, ...) are read when they exist.\n"
                 "Exit status: 0 all entries right, 1 an entry failed or the archive is damaged,\n"
                 "2 the archive cannot be read or holds no ACE archive.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        // Help that was asked for goes to stdout with status 0; a missing command is an error, on
        // stderr with status 2.
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const command& c : commands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // Help wins wherever it stands, even as the value of an option.
        for (int i = 2; i < argc; i++) {
            if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
                std::printf("usage: vlace %s\n", c.usage);
                return 0;
            }
        }
        // Shifted by one so that argv[0] is the command letter: "vlace l x.ace" arrives in
        // cmd_list with argc 2.
        return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "vlace: unknown command \"%s\"\n", argv[1]);
    usage(stderr);
    return 2;
}
