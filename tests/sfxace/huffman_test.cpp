#include "uac_dcpr.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sfxace;

namespace {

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
    std::vector<uint16_t> table(1u << c.maxwd, 0);
    EXPECT_EQ(makecode(c.maxwd, static_cast<unsigned>(wd.size() - 1), wd.data(), table.data()), c.result);
    if (c.result) {
        EXPECT_EQ(table, c.table);
    }
    EXPECT_EQ(wd, c.wd_after);
}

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
    EXPECT_EQ(std::vector<uint16_t>(sort_org, sort_org + 7), (std::vector<uint16_t>{6, 4, 2, 0, 3, 5, 1}));
}

TEST(Quicksort, SortsLargeAlphabetsDescending) {
    // Pseudo-random widths over the whole main alphabet; every symbol is kept once.
    uint32_t x = 12345;
    std::vector<int> seen(283, 0);
    for (int i = 0; i <= 282; i++) {
        x = x * 1103515245u + 12345u;
        sort_freq[i] = static_cast<uint8_t>((x >> 16) % 12);
    }
    std::vector<uint8_t> before(sort_freq, sort_freq + 283);
    quicksort(282);
    for (int i = 0; i <= 282; i++) {
        if (i > 0) {
            EXPECT_GE(sort_freq[i - 1], sort_freq[i]) << "at " << i;
        }
        EXPECT_EQ(sort_freq[i], before[sort_org[i]]);
        seen[sort_org[i]]++;
    }
    for (int s = 0; s <= 282; s++) EXPECT_EQ(seen[s], 1) << "symbol " << s;
}

TEST(CodeOfTable, GivesEachSymbolTheCodeThatDecodesToIt) {
    std::vector<uint8_t> wd = {3, 1, 3, 3, 0, 4, 4};
    const unsigned maxwd = 5;
    std::vector<uint16_t> table(1u << maxwd, 0);
    ASSERT_EQ(makecode(maxwd, 6, wd.data(), table.data()), 1);
    uint32_t codes[7];
    uint8_t width[7];
    code_of_table(maxwd, 6, wd.data(), table.data(), codes, width);
    for (unsigned s = 0; s < 7; s++) {
        EXPECT_EQ(width[s], wd[s]) << "symbol " << s;
        if (!wd[s]) continue;
        // Any bits after the code still select the same symbol.
        for (uint32_t tail = 0; tail < (1u << (maxwd - wd[s])); tail++)
            EXPECT_EQ(table[(codes[s] << (maxwd - wd[s])) | tail], s);
    }
}

}  // namespace
