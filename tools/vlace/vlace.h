// vlace: the ACE 1.x archive tool. Each command lives in its own source file
// and is listed in the dispatch table of main.cpp.
#pragma once

#include <string>

namespace vlace {

// Commands: argv[0] is the command letter. Exit status 0 all right, 1 some
// entry failed or the archive is damaged, 2 no archive could be read.
int cmd_list(int argc, char** argv);
int cmd_test(int argc, char** argv);
int cmd_extract(int argc, char** argv);
int cmd_add(int argc, char** argv);

// --- The extractor's host as vlace defines it (host.cpp) ---

// Messages of the extractor go to stderr, prefixed by the archive and entry;
// with quiet set they are only collected into last_error.
extern std::string archive_name;
extern bool quiet;
extern std::string last_error;
extern int error_count;
// Existing files are overwritten (-o) or kept.
extern bool overwrite;

// Opens `path` through the host-file archive view and reads its main header.
// Prints why and returns false when that fails.
bool open_host_archive(const char* path);
void close_host_archive();
// After the extraction loop: reports a damaged or cut-short archive (the
// installer ends its packages there quietly). true when it was damaged.
bool report_damage();

std::string entry_name();
// Called (when set) for each entry the extraction loop reaches, with its
// header read.
extern void (*entry_reached)();

}  // namespace vlace
