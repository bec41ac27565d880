// What the extractor reads and calls outside itself. The extractor is a library
// that the installer and vlace both link; each of them defines everything
// declared here (the installer in its engine and install-run units, vlace in
// its own host unit, tests in theirs), so the extractor never pulls in the GUI.
#pragma once

#include <cstdio>

namespace install {

// --- Run state (the installer's install run defines these) ---

// 0 idle, 1 installing, 2 failed or cancelled, 3 completed. The extractor
// reads it and sets 2 when the user cancels at the newer-time question.
extern int installstate;
// File headers handled in the current package; the extractor counts it up,
// the package reader resets it.
extern int current_file;
// Entries of the current package (set by the package reader).
extern int files;
// Text shown when the run failed; the extractor points it at its own text when
// an existing file cannot be replaced.
extern const char* reason;

// --- Start-up paths (the installer's start-up/engine unit defines these) ---

// Install directory; written in front of relative entry paths in log records
// and questions.
extern char installdir[260];
// The user's directory; replaces "USERDIR" in entry paths.
extern char installdir2[261];
// The installer's own executable; the package reader reopens it by this name.
extern const char* selfname;

// --- Install log (the engine defines these) ---

// The install log while it is open, else nullptr.
extern FILE* logfile;
// Writes one formatted record to `logfile` when it is open and flushes it.
void log_record(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- Messages and questions ---

// Shows a message box and marks the install run as failed (engine).
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows a message box only (engine); the package reader uses it before it ends
// the process.
int mesg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Asks a question; 0 Yes, 1 All, 2 No, 3 Cancel (install-run/dialog work).
int confirm(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline constexpr int CONFIRM_YES = 0, CONFIRM_ALL = 1, CONFIRM_NO = 2, CONFIRM_CANCEL = 3;

// Every occurrence of `find` (case-sensitive) replaced by `with`; returns a
// malloc'd text that the caller releases with free() (engine).
char* replacestr(const char* text, const char* find, const char* with);

// Progress hook, called before each file while installing: update_percent()
// (install-run work).
void DoGUI();

}  // namespace install
