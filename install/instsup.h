// Small system services: messages, free space, one directory, restart.
#pragma once

#include "sfxace/host.h"

namespace install {

// error() (which also marks the run failed, once) and mesg() are declared
// with the extractor's host interface; both show a box captioned
// INSTALLER_TITLE.

// Where error() and mesg() send their box. Swappable so that the toolkit's
// message box (or a test) can take over; returns the previous one.
using message_box_fn = void (*)(const char* title, const char* text);
message_box_fn set_message_box(message_box_fn fn);
// The current stand-in: title and text on stderr.
void stderr_message_box(const char* title, const char* text);

// Free bytes of drive `drive` (1 = A:); 0 when it cannot be queried.
long double drivefree(int drive);
// Creates the one directory; 0 when it was created.
int makedir(const char* path);
// Asks the system to restart; returns only when that could not be asked.
void reboot();

}  // namespace install
