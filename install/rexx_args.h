// Converting script function arguments and results. Scripts pass every value
// as text: window handles as unsigned decimal (above 2147483647 too), numbers
// as decimal integers.
#pragma once

#include <string_view>

#include "os2def.h"
#include "rexxapi.h"

namespace install {

// Argument `i` (from 0) as terminated text; "" when the script omitted it
// (the interpreter passes an omitted argument with no text at all).
const char* rexx_arg(rxulong argc, const RXSTRING* argv, rxulong i);

// A window handle or any unsigned 32-bit value: leading blanks, an optional
// "+", decimal digits up to the first other character. A value beyond 32 bits
// or a negative one names no window and gives 0.
ULONG rexx_handle(const char* text);

// A decimal integer: leading blanks, an optional sign, digits up to the first
// other character; clamped to the 32-bit range. No digits give 0.
LONG rexx_number(const char* text);

// Results. A text that does not fit the interpreter's buffer goes into memory
// from the interpreter's allocator, which releases it. Returns false when that
// memory is not available (the result is then no value).
bool rexx_result(PRXSTRING retstr, std::string_view text);
void rexx_result_ulong(PRXSTRING retstr, ULONG value);  // "%lu"
void rexx_result_long(PRXSTRING retstr, LONG value);    // "%d"
inline void rexx_result_empty(PRXSTRING retstr) { retstr->strlength = 0; }
// No value at all: the function then serves only in a CALL statement.
inline void rexx_result_none(PRXSTRING retstr) {
    retstr->strptr = nullptr;
    retstr->strlength = 0;
}

// The return code that makes the interpreter raise error 40 (incorrect call
// to routine) for a wrong argument count.
inline constexpr rxulong rexx_badcall = 40;

}  // namespace install
