// The installer around the script host, as the script tests provide it: a
// support package held in memory and recorders for the routines of other
// units that the script functions call.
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
// Free bytes per drive number for drivefree; drives not listed give 0.
extern std::map<int, long double> free_space;

// Install threads started so far.
extern std::atomic<int> install_threads;

// Back to an empty package and idle recorders.
void reset();

}  // namespace rexxtest
