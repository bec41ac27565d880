// The installer around the script host, as the script tests provide it: a
// support package held in memory and recorders for the routines of the main
// flow, the install run and the dialogs that the script functions call.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace rexxtest {

// Files of the support package, by name (looked up without regard to case).
extern std::map<std::string, std::string> package;
// Texts shown through mesg, in order.
extern std::vector<std::string> messages;
// How often the package dialog ran, and what it leaves in packagechosen.
extern int package_dialogs;
extern int package_dialog_choice;
// Install threads started so far.
extern std::atomic<int> install_threads;

// Back to an empty package and idle recorders; messages are recorded.
void reset();

}  // namespace rexxtest
