// The interpreter's programming interface (Regina's rexxsaa.h). Its own base
// types (ULONG as unsigned long, APIRET, PFN) clash with ours, so it lives in
// namespace rexxapi; the functions keep their C names and linkage.
#pragma once

#include "os2def.h"

namespace rexxapi {
#define INCL_RXFUNC
#include <rexxsaa.h>
}  // namespace rexxapi

// rexxsaa.h defines APIRET as a macro when it sees no macro of that name; ours
// is a typedef, so drop the macro again.
#undef APIRET

namespace install {

using RXSTRING = rexxapi::RXSTRING;
using PRXSTRING = rexxapi::PRXSTRING;
// The interpreter's count and result type (64 bits on this host).
using rxulong = rexxapi::ULONG;

// Every script function: entry(Name, ArgCount, Args, Queuename, Retstr).
using rexx_function = rxulong(const char* name, rxulong argc, PRXSTRING argv, const char* queuename,
                              PRXSTRING retstr);

// The size of the result buffer the interpreter hands every function.
inline constexpr size_t rexx_result_buffer = 256;

}  // namespace install
