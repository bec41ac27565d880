// The install log shared by every installation: one section per run, one
// record per line, CR LF ends, append only.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sfxace/host.h"

namespace install {

// Opens `instlog` for appending (binary) as logfile; false when it cannot.
bool openlog();
// Closes logfile when it is open.
void closelog();

// logfile and log_record() are declared with the extractor's host interface.
// Each record reaches the file with one write, so a crash keeps every record
// already written and two installers appending at once never mix in a line.

// Sets installdir2 to the first directory of the last section of this
// application, when the log has one.
void find_last_install();
// Deletes the files recorded in the last section of this application and
// version, up to its "<End>" line.
void delete_files();

// The readers' rules over the log's lines (each with its line end).
// The first "<NewDir>" path of the last section whose header line holds `app`.
bool last_install_dir(const std::vector<std::string>& lines, std::string_view app, std::string& dir);
// The "<FileInst>" paths of the last section of `app` whose version line holds
// `version`, up to its "<End>".
std::vector<std::string> unfinished_files(const std::vector<std::string>& lines, std::string_view app,
                                          std::string_view version);

}  // namespace install
