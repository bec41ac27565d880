/*
 * Checks how code widths become Huffman decoding tables, and the sort behind that step. The sort
 * is not stable, and the order in which it leaves equal widths decides which symbol gets which
 * code, so the tests compare exact orders and not just sortedness. A plain version of the sort
 * serves as the reference for sortrange() and quicksort(). Both work in place on the global arrays
 * sort_freq and sort_org, so each test fills its input first and keeps its own copy to compare
 * with. The last test goes the other way, from a symbol to its code and back through the table.
 */
#include "uac_dcpr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace sfxace;

namespace {

// wd holds one width per symbol, 0 for an unused one, and the table has 2^maxwd entries. wd_after
// is separate because makecode() can change the widths it is given.
struct MakecodeCase {
    std::vector<uint8_t> wd;
    unsigned maxwd;
    int result;
    std::vector<uint16_t> table;
    std::vector<uint8_t> wd_after;
};

class Makecode : public ::testing::TestWithParam<MakecodeCase> {};

TEST_P(Makecode, BuildsTheTable) {
    const MakecodeCase& c = GetParam();
    std::vector<uint8_t> wd = c.wd;
    // Starts as zeros, so an entry that makecode() leaves alone looks like symbol 0; the expected
    // tables count on that.
    std::vector<uint16_t> table(1u << c.maxwd, 0);
    // The second argument is the last symbol's number, not the number of symbols.
    EXPECT_EQ(makecode(c.maxwd, static_cast<unsigned>(wd.size() - 1), wd.data(), table.data()), c.result);
    if (c.result) {
        EXPECT_EQ(table, c.table);
    }
    EXPECT_EQ(wd, c.wd_after);
}

// A symbol of width w fills 2^(maxwd - w) entries in a row. In the first case width 1 takes 4 of
// the 8, width 2 takes 2 and the two of width 3 take one each. In the second, symbols 1 and 5 take
// 4 each, which leaves no room for symbol 3 or the symbols of width 2.
INSTANTIATE_TEST_SUITE_P(
    Widths, Makecode,
    ::testing::Values(
        // Shortest code first, equal widths in reverse sorted order (0 before 2).
        MakecodeCase{{3, 1, 3, 2}, 3, 1, {1, 1, 1, 1, 3, 3, 0, 2}, {3, 1, 3, 2}},
        // Over-full widths: the table fills up and the rest get no entry.
        MakecodeCase{{2, 1, 2, 1, 2, 1, 2}, 3, 1, {1, 1, 1, 1, 5, 5, 5, 5}, {2, 1, 2, 1, 2, 1, 2}},
        // A lone symbol gets width 1 in wd[] but keeps its one table entry.
        MakecodeCase{{0, 0, 3, 0}, 3, 1, {2, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0}},
        // No used symbol: the first sorted symbol (2, after the sort's
        // exchange) takes the whole table.
        MakecodeCase{{0, 0, 0}, 2, 1, {2, 2, 2, 2}, {0, 0, 1}},
        // A width the table cannot hold.
        MakecodeCase{{4, 1}, 3, 0, {}, {4, 1}},
        // Under-full widths leave the tail of the table alone.
        MakecodeCase{{0, 2, 3}, 3, 1, {1, 1, 2, 0, 0, 0, 0, 0}, {0, 2, 3}},
        // Complete prefix code 1/2/3/3.
        MakecodeCase{{1, 2, 3, 3}, 3, 1, {0, 0, 0, 0, 1, 1, 2, 3}, {1, 2, 3, 3}}));

TEST(Quicksort, KeepsTheExchangeOrderOfEqualWidths) {
    const uint8_t wd[] = {2, 1, 2, 1, 2, 1, 2};
    for (int i = 0; i < 7; i++) sort_freq[i] = wd[i];
    quicksort(6);
    EXPECT_EQ(std::vector<uint8_t>(sort_freq, sort_freq + 7), (std::vector<uint8_t>{2, 2, 2, 2, 1, 1, 1}));
    // Symbols of width 2 come out as 6, 4, 2, 0 but those of width 1 as 3, 5, 1, so no simple rule
    // for ties can replace the exchanges themselves.
    EXPECT_EQ(std::vector<uint16_t>(sort_org, sort_org + 7), (std::vector<uint16_t>{6, 4, 2, 0, 3, 5, 1}));
}

TEST(Quicksort, SortsLargeAlphabetsDescending) {
    // Pseudo-random widths over the whole main alphabet; every symbol is kept once.
    uint32_t x = 12345;
    std::vector<int> seen(283, 0);
    for (int i = 0; i <= 282; i++) {
        // Unsigned arithmetic wraps at 32 bits, so each run gets the same widths, from 0 to 11.
        x = x * 1103515245u + 12345u;
        sort_freq[i] = static_cast<uint8_t>((x >> 16) % 12);
    }
    std::vector<uint8_t> before(sort_freq, sort_freq + 283);
    quicksort(282);
    for (int i = 0; i <= 282; i++) {
        if (i > 0) {
            EXPECT_GE(sort_freq[i - 1], sort_freq[i]) << "at " << i;
        }
        // sort_org gives the original symbol for each sorted position; this shows that widths and
        // symbols moved together.
        EXPECT_EQ(sort_freq[i], before[sort_org[i]]);
        seen[sort_org[i]]++;
    }
    for (int s = 0; s <= 282; s++) EXPECT_EQ(seen[s], 1) << "symbol " << s;
}

// The sort as the format describes it, on two plain arrays.
void reference_sortrange(uint8_t* freq, uint16_t* org, int left, int right) {
    auto exchange = [&](int a, int b) {
        std::swap(freq[a], freq[b]);
        std::swap(org[a], org[b]);
    };
    int zl = left, zr = right;
    // A copy, because the exchanges can move the entry at right. Both scans stop at widths equal
    // to it, so equal widths are exchanged too.
    const uint8_t pivot = freq[right];
    do {
        while (freq[zl] > pivot) zl++;
        while (freq[zr] < pivot) zr--;
        // When both meet on one entry the exchange changes nothing, but the steps after it move
        // them past each other and end the loop.
        if (zl <= zr) {
            exchange(zl, zr);
            zl++;
            zr--;
        }
    } while (zl < zr);
    if (left < zr) {
        // A pair is settled by one comparison. Recursing instead would exchange two equal widths
        // and give a different order.
        if (left < zr - 1)
            reference_sortrange(freq, org, left, zr);
        else if (freq[left] < freq[zr])
            exchange(left, zr);
    }
    if (right > zl) {
        if (zl < right - 1)
            reference_sortrange(freq, org, zl, right);
        else if (freq[zl] < freq[right])
            exchange(zl, right);
    }
}

// Widths shaped like the archiver's tables and like the sort's own worst cases.
enum class Shape { MostlyZero, FewWidths, Uniform, AllEqual, Sorted, Reversed, FullRange };

// Advances the caller's seed, so successive calls give different widths while the whole sequence
// stays repeatable.
std::vector<uint8_t> widths_of(Shape shape, int count, uint32_t& seed) {
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // Drawn for every shape, even where unused. The braces fix the order of the four calls.
    const uint8_t few[4] = {static_cast<uint8_t>(next() % 16), static_cast<uint8_t>(next() % 16),
                            static_cast<uint8_t>(next() % 16), static_cast<uint8_t>(next() % 16)};
    const unsigned kinds = 2 + next() % 3;
    std::vector<uint8_t> w(count);
    for (int i = 0; i < count; i++) {
        switch (shape) {
            // About three in four widths are 0; only the others draw a second number, for a width
            // from 1 to 15.
            case Shape::MostlyZero: w[i] = next() % 4 ? 0 : static_cast<uint8_t>(1 + next() % 15); break;
            case Shape::FewWidths: w[i] = few[next() % kinds]; break;
            case Shape::Uniform: w[i] = static_cast<uint8_t>(next() % 16); break;
            case Shape::AllEqual: w[i] = few[0]; break;
            // Falls from 15 towards 0 in even steps: with 32 entries, entry 0 gets 15 and entry 31
            // gets 15 - 15 = 0.
            case Shape::Sorted: w[i] = static_cast<uint8_t>(15 - i * 16 / count); break;
            case Shape::Reversed: w[i] = static_cast<uint8_t>(i * 16 / count); break;
            case Shape::FullRange: w[i] = static_cast<uint8_t>(next()); break;
        }
    }
    return w;
}

TEST(Sortrange, MakesTheReferenceExchanges) {
    const Shape shapes[] = {Shape::MostlyZero, Shape::FewWidths, Shape::Uniform, Shape::AllEqual,
                            Shape::Sorted,     Shape::Reversed,  Shape::FullRange};
    uint32_t seed = 2024;
    for (Shape shape : shapes) {
        // Lengths 1 to 80 one by one, then every seventh from 87 to 563.
        for (int count = 1; count <= 566; count += count < 80 ? 1 : 7) {
            // The whole array from 0 as quicksort sorts it, and a sub-range
            // with neighbours that must stay untouched.
            const int left = count < 566 ? static_cast<int>(seed % (566 - count + 1)) : 0;
            for (int first : {0, left}) {
                std::vector<uint8_t> freq = widths_of(shape, 566, seed);
                std::vector<uint16_t> org(566);
                // 7 and 566 share no factor, so each number appears exactly once and two exchanged
                // entries of equal width can still be told apart.
                for (int i = 0; i < 566; i++) org[i] = static_cast<uint16_t>(i * 7 % 566);
                std::copy(freq.begin(), freq.end(), sort_freq);
                std::copy(org.begin(), org.end(), sort_org);
                reference_sortrange(freq.data(), org.data(), first, first + count - 1);
                sortrange(first, first + count - 1);
                // Compares all 566 entries, so a write outside the sorted range shows up as well.
                ASSERT_EQ(std::vector<uint8_t>(sort_freq, sort_freq + 566), freq)
                    << "shape " << static_cast<int>(shape) << ", entries " << first << " ... "
                    << first + count - 1;
                ASSERT_EQ(std::vector<uint16_t>(sort_org, sort_org + 566), org)
                    << "shape " << static_cast<int>(shape) << ", entries " << first << " ... "
                    << first + count - 1;
            }
        }
    }
}

TEST(Sortrange, AnEmptyRangeChangesNothing) {
    for (int i = 0; i < 566; i++) {
        sort_freq[i] = static_cast<uint8_t>(i % 7);
        sort_org[i] = static_cast<uint16_t>(i);
    }
    const std::vector<uint8_t> freq(sort_freq, sort_freq + 566);
    const std::vector<uint16_t> org(sort_org, sort_org + 566);
    // The right end lies before the left one, here at -1, so the sort must return without reading
    // the entry there.
    sortrange(0, -1);
    sortrange(10, 9);
    EXPECT_EQ(std::vector<uint8_t>(sort_freq, sort_freq + 566), freq);
    EXPECT_EQ(std::vector<uint16_t>(sort_org, sort_org + 566), org);
}

TEST(Quicksort, NumbersTheSymbolsAsTheReferenceSortOrdersThem) {
    uint32_t seed = 77;
    for (int n : {0, 1, 2, 3, 255, 282, 565}) {
        const std::vector<uint8_t> w = widths_of(Shape::MostlyZero, n + 1, seed);
        std::vector<uint8_t> freq = w;
        std::vector<uint16_t> org(n + 1);
        for (int i = 0; i <= n; i++) org[i] = static_cast<uint16_t>(i);
        // With one symbol there is nothing to sort, and the numbering alone is the expected
        // result.
        if (n > 0) reference_sortrange(freq.data(), org.data(), 0, n);
        std::copy(w.begin(), w.end(), sort_freq);
        // sort_org still holds what an earlier sort left; quicksort() has to number the symbols
        // from 0 itself.
        quicksort(n);
        EXPECT_EQ(std::vector<uint8_t>(sort_freq, sort_freq + n + 1), freq) << "n = " << n;
        EXPECT_EQ(std::vector<uint16_t>(sort_org, sort_org + n + 1), org) << "n = " << n;
    }
}

TEST(CodeOfTable, GivesEachSymbolTheCodeThatDecodesToIt) {
    // These widths use up the table exactly: 16 entries for width 1, three times 4 for width 3 and
    // twice 2 for width 4 make 32.
    std::vector<uint8_t> wd = {3, 1, 3, 3, 0, 4, 4};
    const unsigned maxwd = 5;
    std::vector<uint16_t> table(1u << maxwd, 0);
    ASSERT_EQ(makecode(maxwd, 6, wd.data(), table.data()), 1);
    uint32_t codes[7];
    uint8_t width[7];
    code_of_table(maxwd, 6, wd.data(), table.data(), codes, width);
    for (unsigned s = 0; s < 7; s++) {
        EXPECT_EQ(width[s], wd[s]) << "symbol " << s;
        // An unused symbol has no code to look up. For the others, a code of width 3 leaves 2 free
        // bits, so four table entries must name the symbol.
        if (!wd[s]) continue;
        // Any bits after the code still select the same symbol.
        for (uint32_t tail = 0; tail < (1u << (maxwd - wd[s])); tail++)
            EXPECT_EQ(table[(codes[s] << (maxwd - wd[s])) | tail], s);
    }
}

}  // namespace
