// The extractor's host for tests: records messages, questions and log
// records, answers questions from a script, and offers an archive view over
// bytes in memory.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "archive_view.h"
#include "host.h"

namespace testhost {

extern std::vector<std::string> errors;
extern std::vector<std::string> messages;  // mesg
extern std::vector<std::string> questions;
extern std::deque<int> answers;  // empty: Yes
extern std::vector<std::string> log;
extern int gui_calls;
extern std::function<void()> on_gui;
// Called with each log record after it is recorded.
extern std::function<void(const std::string&)> on_log;

// Clears the records and the host's variables (installdir, installstate, ...).
void reset();

// An archive view over `data`; `volumes` lets it answer exists() from a set of
// named archives (name -> bytes), as for multi-volume archives.
void use_memory_view(const std::vector<unsigned char>& data);
void add_volume(const std::string& name, const std::vector<unsigned char>& data);
extern const sfxace::archive_view memory_view;

}  // namespace testhost
