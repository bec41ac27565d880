// The subcommands of vlsys. Each lives in a file of its own (cmd_<name>.cpp)
// and enters the table with VLSYS_COMMAND, so new ones need no edits here.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

namespace vlsys {

struct Command {
    const char* name;
    const char* usage;    // arguments after the name
    const char* summary;  // one line for the overview
    const char* help;     // the rest of `vlsys NAME --help`
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

// Commands sorted by name.
const std::vector<Command>& commands();

struct Registrar {
    explicit Registrar(const Command& c);
};

#define VLSYS_COMMAND(id, ...) static const ::vlsys::Registrar vlsys_registrar_##id({#id, __VA_ARGS__})

// Exit codes.
inline constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// "ERROR_INVALID_NAME (123)" and the like.
std::string describe(APIRET rc);
// Prints "vlsys NAME: text" on stderr; returns kFailed or kUsage as asked.
int fail(const char* command, const std::string& text, int code = kFailed);
// True for -h and --help.
bool is_help(const char* arg);
// Prints the command's help on stdout.
int print_help(const Command& c);
const Command* find(const char* name);

}  // namespace vlsys
