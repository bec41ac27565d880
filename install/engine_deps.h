// What the engine units use from units that are built elsewhere: the package
// header fields (package.h) and the run state of the install run, which has
// no header of its own yet. The definitions live with their owners; tests
// define their own.
#pragma once

#include <string>

#include "package.h"
#include "sfxace/host.h"

namespace install {

// Run state and progress of the install run (installstate and current_file
// come with the extractor's host interface).
extern int success;
extern int packagesselected[20];
void update_percent();

// The header fields may be null before the header is loaded; the engine reads
// them through this so that it never dereferences a null text.
inline const char* str(const char* s) { return s ? s : ""; }
inline const char* str(const std::string& s) { return s.c_str(); }

}  // namespace install
