// Small system services: messages, free space, one directory, restart.
#pragma once

namespace install {

// Shows the formatted text in a message box captioned INSTALLER_TITLE and
// marks the install run failed (the first failure of a run only).
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows the formatted text like error() without touching the run state;
// returns its length.
int mesg(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
