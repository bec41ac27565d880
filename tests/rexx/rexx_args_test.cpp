// Conversions between the script's texts and the toolkit's values, and the
// two ways a result reaches the interpreter.
#include <gtest/gtest.h>

#include <string>

#include "rexx_args.h"

using namespace install;

namespace {

// Leading blanks and a plus sign are skipped and reading stops at the first character that is not
// a digit, so "12.5" gives 12. Negative, empty and too large texts give 0 rather than a wrapped
// value, which could name some other window.
TEST(RexxArgs, HandlesAreUnsigned32BitDecimal) {
    const std::pair<const char*, ULONG> cases[] = {
        {"0", 0},
        {"2147483647", 2147483647u},
        {"2147483648", 2147483648u},
        {"4294967295", 4294967295u},
        {"4294967296", 0},  // beyond 32 bits names no window
        {"99999999999999999999999", 0},
        {"  +80000001", 80000001u},
        {"123abc", 123},
        {"12.5", 12},
        {"-1", 0},
        {"", 0},
        {"abc", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(rexx_handle(text), value) << '"' << text << '"';
}

// Numbers out of range stop at the nearest limit, where handles drop to 0: "2147483648" gives
// 2147483647. The lower limit is written as a subtraction because 2147483648 has no 32-bit signed
// form to negate.
TEST(RexxArgs, NumbersAreClampedDecimalIntegers) {
    const std::pair<const char*, LONG> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {" +5", 5},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999", -2147483647 - 1},
        {"7x", 7},
        {"", 0},
        {"-", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(rexx_number(text), value) << '"' << text << '"';
}

TEST(RexxArgs, OmittedArgumentsReadAsEmptyText) {
    char given[] = "given";
    RXSTRING args[2];
    args[0].strptr = nullptr;  // f(,x): the interpreter passes no text
    args[0].strlength = 0;
    args[1].strptr = given;
    args[1].strlength = 5;
    EXPECT_STREQ(rexx_arg(2, args, 0), "");
    EXPECT_STREQ(rexx_arg(2, args, 1), "given");
    // Index 2 lies one past the two arguments, so the count has to decide before the array is
    // read.
    EXPECT_STREQ(rexx_arg(2, args, 2), "");
}

TEST(RexxArgs, ResultsUseTheBufferOrTheInterpretersMemory) {
    char buffer[rexx_result_buffer];
    for (size_t size : {size_t{0}, size_t{10}, size_t{255}, size_t{256}, size_t{5000}}) {
        SCOPED_TRACE(size);
        std::string text(size, 'r');
        RXSTRING r;
        r.strptr = buffer;
        r.strlength = sizeof buffer;
        ASSERT_TRUE(rexx_result(&r, text));
        EXPECT_EQ(std::string(r.strptr, r.strlength), text);
        EXPECT_EQ(r.strptr[r.strlength], '\0');
        // The closing null needs a byte too, so a text exactly as long as the buffer already moves
        // to interpreter memory, which the receiver must free.
        if (size < sizeof buffer) {
            EXPECT_EQ(r.strptr, buffer);
        } else {
            EXPECT_NE(r.strptr, buffer);
            rexxapi::RexxFreeMemory(r.strptr);
        }
    }
}

TEST(RexxArgs, NumbersAsResults) {
    char buffer[rexx_result_buffer];
    RXSTRING r;
    r.strptr = buffer;
    r.strlength = sizeof buffer;
    rexx_result_ulong(&r, 4294967295u);
    EXPECT_EQ(std::string(r.strptr, r.strlength), "4294967295");
    // The length field is the room on the way in and the text length on the way out, so it is set
    // again before reuse.
    r.strlength = sizeof buffer;
    rexx_result_long(&r, -1);
    EXPECT_EQ(std::string(r.strptr, r.strlength), "-1");
}

}  // namespace
