/*
 * Turns the text arguments of script functions into C values and C values back into result
 * strings. rexx_arg never returns null, so its text can go straight into rexx_handle or
 * rexx_number, which report no errors and simply stop at the first character that is no digit.
 * Numeric results are formatted locally and pass through rexx_result, which alone chooses between
 * the preset buffer and new memory.
 */
#include "rexx_args.h"

#include <cstdio>
#include <cstring>

namespace install {

const char* rexx_arg(rxulong argc, const RXSTRING* argv, rxulong i) {
    if (i >= argc || argv == nullptr || argv[i].strptr == nullptr) return "";
    return argv[i].strptr;
}

namespace {

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ULONG rexx_handle(const char* text) {
    const char* p = skip_blanks(text);
    if (*p == '+') ++p;
    uint64_t value = 0;
    for (; is_digit(*p); ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Testing after each digit keeps the 64-bit value from wrapping on long input:
        // "4294967295" is accepted, "4294967296" gives 0.
        if (value > 0xFFFFFFFFu) return 0;
    }
    return static_cast<ULONG>(value);
}

LONG rexx_number(const char* text) {
    const char* p = skip_blanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The negative range reaches one further, so "-2147483649" stops at 2147483648 and yields
    // -2147483648.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (; is_digit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<LONG>(negative ? -value : value);
}

bool rexx_result(PRXSTRING retstr, std::string_view text) {
    // The preset buffer keeps room for a terminator so that the result reads as
    // text on both sides.
    if (retstr->strptr != nullptr && text.size() < rexx_result_buffer && text.size() < retstr->strlength) {
        std::memcpy(retstr->strptr, text.data(), text.size());
        retstr->strptr[text.size()] = '\0';
        // On entry strlength was the room in the preset buffer; from here it is the length of the
        // result.
        retstr->strlength = text.size();
        return true;
    }
    auto* buffer = static_cast<char*>(rexxapi::RexxAllocateMemory(text.size() + 1));
    if (buffer == nullptr) {
        rexx_result_none(retstr);
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    retstr->strptr = buffer;
    retstr->strlength = text.size();
    return true;
}

void rexx_result_ulong(PRXSTRING retstr, ULONG value) {
    char text[16];
    int n = std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    rexx_result(retstr, std::string_view(text, static_cast<size_t>(n)));
}

void rexx_result_long(PRXSTRING retstr, LONG value) {
    // The longest value, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    rexx_result(retstr, std::string_view(text, static_cast<size_t>(n)));
}

}  // namespace install
