// Inside the script host: the registration tables and the run through the
// interpreter, shared by rexx.cpp, rexx_inst.cpp and rexx_gk.cpp.
#pragma once

#include <cstddef>

#include "rexxapi.h"

namespace install {

struct rexx_entry {
    const char* name;  // lower case; scripts call it in any case
    rexx_function* function;
};

// The toolkit functions, registered first, then the installer functions.
extern const rexx_entry rexx_gk_functions[];
extern const size_t rexx_gk_function_count;
extern const rexx_entry rexx_inst_functions[];
extern const size_t rexx_inst_function_count;
const rexx_entry& rexx_function_table(size_t i);

// Runs `text` (the whole program) under the program name `filename` with one
// argument; returns the interpreter's answer (0 ran, negative REXX error,
// positive not run) and the script's return code in `rc`.
int rexx_execute(const char* text, const char* filename, const char* argument, short* rc);

}  // namespace install
