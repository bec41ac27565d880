// The script host: runs the package's REXX scripts through the interpreter,
// one at a time, with the prologue of constants in front, and keeps the saved
// variables that carry values from one script to the next.
//
// The interpreter's own stream functions (LINEIN, LINEOUT, CHARIN, CHAROUT,
// LINES, CHARS, STREAM) open their files through the host's runtime, not
// through the OS/2 stand-in: Regina's programming interface has no exit or
// hook for stream names (its I/O exit covers SAY, PULL and trace output
// only). A script's file names are therefore host names, relative to the
// host's working directory. Scripts reach the emulated drives through the
// installer's functions (inst_grabfile, inst_mlelog) instead.
#pragma once

#include <cstddef>
#include <string>

#include "os2def.h"
#include "pmdef.h"
#include "rexxapi.h"

namespace install {

// The prologue template: 53 lines, each ending in CR LF.
extern const char sysdefines[];
extern const char platform[];  // "OS2"

// One saved variable.
struct _rexx_var {
    _rexx_var* next;
    RXSTRING rxstring;  // the value: a private copy and the length the script gave
    char* varname;      // a private copy of the name
};
// Head of the saved variables; new nodes go in at the head. Never cleared.
extern _rexx_var* root;

// Runs the script `filename` of the support package and returns its return
// code. "exit" (any case) runs nothing: it closes the main window and ends the
// process with status 0. An interpreter failure shows a message and ends the
// process with status -1.
int rexx_run(const char* filename);
// The same as a thread entry; `data` is the file name.
void rexx_thread(void* data);
// Starts `filename` on a new script thread (stack 65536 bytes). Scripts
// started this way run in the order they were started, each after the script
// before it has ended. The name must live as long as the thread; returns the
// thread id or -1.
int rexx_start(const char* filename);

// Registers the 66 script functions (toolkit ones first), and removes them.
void rexx_init();
void rexx_deinit();
// The number of script functions rexx_init registers.
size_t rexx_function_count();
// Name of script function `i` in registration order; nullptr past the end.
const char* rexx_function_name(size_t i);

// The prologue for a run of `filename`: sysdefines with its values, in one
// buffer from malloc (the package reader appends the script to it). Returns
// the buffer, its text length in `length`.
char* rexx_prologue(const char* filename, int* length);

// Ends the process with `status`, flushing the streams; safe from any thread.
[[noreturn]] void rexx_exit(int status);

// A copy of `text` that lives as long as the process (script names bound to
// buttons and handed to script threads); nullptr without memory.
const char* rexx_keep(const char* text);

// Saved variables; names compare without regard to case.
int new_rexxvar(const char* varname, const RXSTRING* rxstring);  // 1, or 0 without memory
_rexx_var* find_rexxvar(const char* varname);
int remove_rexxvar(const char* varname);  // 0
// A copy of `text` in memory from the interpreter's allocator, which releases
// results; nullptr without memory.
char* mystrdup(const char* text);
// The same for `length` bytes, which may hold zero bytes; a terminator follows.
char* mystrdup(const char* text, size_t length);

}  // namespace install
