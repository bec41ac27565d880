// Round trips of the compressor through a decoder, and the bit layout of
// width tables, blocks and comments.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ace_block.h"
#include "acepack.h"
#include "ref_decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes random_bytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = uint8_t(rng() % unsigned(alphabet));
    return b;
}

Bytes text_like(size_t n, uint32_t seed) {
    static const char* words[] = {"the ", "install ", "package ", "folder ", "archive ", "of ", "and ",
                                  "CONFIG.SYS ", "\r\n", "desktop ", "object ", "=", "SET ", "LIBPATH"};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char* w = words[rng() % 14];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

// Every match length from 2 to 259 at a near and at a 1 MiB distance.
Bytes all_lengths(bool far) {
    Bytes b = random_bytes(far ? (1u << 20) + 300 : 600, 7);
    std::mt19937 rng(99);
    for (int len = 2; len <= 259; ++len) {
        size_t dist = far ? (1u << 20) : size_t(1 + rng() % 200);
        size_t at = b.size();
        for (int i = 0; i < len; ++i) b.push_back(b[at + size_t(i) - dist]);
        // A break keeps the next match from simply running on.
        Bytes noise = random_bytes(3, uint32_t(len));
        b.insert(b.end(), noise.begin(), noise.end());
    }
    return b;
}

// Matches that reuse each of the four recent distances in turn.
Bytes repeated_distances() {
    Bytes b = random_bytes(4096, 3);
    const size_t dists[4] = {1000, 2000, 3000, 50};
    std::mt19937 rng(5);
    for (int round = 0; round < 400; ++round) {
        size_t d = dists[rng() % 4];
        size_t len = 3 + rng() % 40;
        size_t at = b.size();
        for (size_t i = 0; i < len; ++i) b.push_back(b[at + i - d]);
        b.push_back(uint8_t(rng()));
    }
    return b;
}

struct Case {
    const char* name;
    Bytes data;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"one byte", Bytes{42}});
    c.push_back({"two bytes", Bytes{1, 1}});
    c.push_back({"run", Bytes(100000, 0xAA)});
    c.push_back({"short run then noise", [] {
                     Bytes b(5, 'x');
                     Bytes r = random_bytes(50, 1);
                     b.insert(b.end(), r.begin(), r.end());
                     return b;
                 }()});
    c.push_back({"random", random_bytes(100000, 11)});
    c.push_back({"small alphabet", random_bytes(70000, 12, 3)});
    c.push_back({"text", text_like(300000, 13)});
    c.push_back({"lengths near", all_lengths(false)});
    c.push_back({"lengths 1 MiB away", all_lengths(true)});
    c.push_back({"repeated distances", repeated_distances()});
    return c;
}

Bytes round_trip(acepack::Encoder& enc, const Bytes& data, Bytes& dict) {
    Bytes packed = enc.compress(data.data(), data.size());
    size_t before = dict.size();
    try {
        reftest::decode(packed, data.size(), dict);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
    return Bytes(dict.begin() + long(before), dict.end());
}

TEST(Codec, RoundTripsAtEveryLevel) {
    for (const Case& c : cases()) {
        for (int level = 1; level <= 5; ++level) {
            acepack::Encoder enc(level, 20, false);
            Bytes dict;
            Bytes got = round_trip(enc, c.data, dict);
            ASSERT_EQ(got, c.data) << c.name << " at level " << level;
        }
    }
}

TEST(Codec, CompressesWhatRepeats) {
    // Sizes that only a working matcher reaches; a literal-only coder would
    // need about 1 bit per byte for the run and 8 for the copy of random data.
    Bytes rnd = random_bytes(50000, 21);
    Bytes twice = rnd;
    twice.insert(twice.end(), rnd.begin(), rnd.end());
    for (int level = 1; level <= 5; ++level) {
        acepack::Encoder enc(level, 20, false);
        EXPECT_LT(enc.compress(twice.data(), twice.size()).size(), 50000u + 2000u) << level;
        Bytes run(1 << 20, 0);
        EXPECT_LT(enc.compress(run.data(), run.size()).size(), 2000u) << level;
    }
}

TEST(Codec, FarDistancesNeedTheDictionary) {
    // A copy 1 MiB back is only found with the full dictionary.
    Bytes b = random_bytes(1 << 20, 31);
    b.insert(b.end(), b.begin(), b.begin() + 60000);
    acepack::Encoder big(3, 20, false), small(3, 19, false);
    size_t with_big = big.compress(b.data(), b.size()).size();
    size_t with_small = small.compress(b.data(), b.size()).size();
    EXPECT_LT(with_big + 50000, with_small);
    Bytes dict;
    acepack::Encoder again(3, 19, false);
    EXPECT_EQ(round_trip(again, b, dict), b);
}

TEST(Codec, SolidEntriesReferToEarlierOnes) {
    Bytes a = random_bytes(30000, 41), b = a;
    b[100] ^= 1;
    for (int level : {1, 3, 5}) {
        acepack::Encoder enc(level, 20, true);
        Bytes dict;
        ASSERT_EQ(round_trip(enc, a, dict), a);
        Bytes packed = enc.compress(b.data(), b.size());
        EXPECT_LT(packed.size(), 1000u) << level;
        size_t before = dict.size();
        reftest::decode(packed, b.size(), dict);
        EXPECT_TRUE(std::equal(b.begin(), b.end(), dict.begin() + long(before))) << level;
        // A stored entry joins the dictionary as well.
        Bytes c = random_bytes(5000, 42);
        enc.compress(c.data(), c.size());
        dict.insert(dict.end(), c.begin(), c.end());
        Bytes d = c;
        ASSERT_EQ(round_trip(enc, d, dict), d) << level;
    }
}

TEST(Codec, BlocksHoldAtMost32767Symbols) {
    // Random bytes give about one symbol each, so 100000 of them need several blocks.
    Bytes b = random_bytes(100000, 51);
    for (int level : {1, 3, 5}) {
        acepack::Encoder enc(level, 20, false);
        Bytes packed = enc.compress(b.data(), b.size());
        Bytes dict;
        std::vector<int> blocks;
        reftest::decode(packed, b.size(), dict, &blocks);
        ASSERT_EQ(dict, b);
        EXPECT_GE(blocks.size(), 4u) << level;
        for (int n : blocks) {
            EXPECT_GT(n, 0);
            EXPECT_LE(n, 32767);
        }
    }
}

TEST(WidthTable, ReadsBackAsWritten) {
    // Skewed, flat, sparse and single-symbol distributions over both alphabets.
    std::mt19937 rng(61);
    for (int round = 0; round < 300; ++round) {
        int n = round % 2 ? acepack::main_symbols : acepack::length_symbols;
        std::vector<uint32_t> freq(size_t(n), 0);
        int kind = round % 5;
        for (int i = 0; i < n; ++i) {
            if (kind == 0) freq[i] = rng() % 1000;
            if (kind == 1) freq[i] = (rng() % 4 == 0) ? 1u << (rng() % 20) : 0;
            if (kind == 2) freq[i] = i < 3 ? 100 : 0;
            if (kind == 3) freq[i] = uint32_t(i == n - 1 - round % 7);
            if (kind == 4) freq[i] = uint32_t(1) << (i % 24);
        }
        acepack::Code c;
        acepack::make_code(freq.data(), n, c);
        Bytes out;
        acepack::BitWriter bw(&out);
        acepack::write_widths(bw, c);
        uint64_t bits = bw.count();
        // Symbol codes in the stream behind the table must decode right.
        for (int s = 0; s < n; ++s)
            if (c.width[s]) bw.put(c.code[s], c.width[s]);
        bw.flush();
        reftest::Bits in(out);
        uint16_t table[2048];
        uint8_t wd[283] = {};
        reftest::read_wd(in, 11, table, wd, n - 1);
        ASSERT_EQ(in.pos(), bits) << round;
        for (int s = 0; s < n; ++s) {
            ASSERT_EQ(wd[s], c.width[s]) << "round " << round << " symbol " << s;
            ASSERT_LE(c.width[s], 11);
        }
        for (int s = 0; s < n; ++s)
            if (c.width[s]) {
                ASSERT_EQ(table[in.peek(11)], s);
                in.skip(c.width[s]);
            }
    }
}

TEST(WidthTable, HuffmanWidthsRespectTheLimit) {
    // Fibonacci frequencies force deep trees that must be cut to 11 and 7 bits.
    std::vector<uint32_t> fib(40);
    fib[0] = fib[1] = 1;
    for (size_t i = 2; i < fib.size(); ++i) fib[i] = fib[i - 1] + fib[i - 2];
    for (int limit : {7, 11}) {
        uint8_t w[40];
        acepack::build_widths(fib.data(), 40, limit, w);
        double kraft = 0;
        for (uint8_t x : w) {
            ASSERT_GE(x, 1);
            ASSERT_LE(x, limit);
            kraft += 1.0 / double(1u << x);
        }
        EXPECT_LE(kraft, 1.0);
        EXPECT_LE(w[39], w[0]) << "frequent symbols get the short codes";
    }
}

TEST(Comment, RoundTrips) {
    const std::string texts[] = {"", "x", "Sample Tool 2.1", std::string(1900, 'a'),
                                 "abababababababababab\r\nabcabcabcabc\r\n" + std::string(300, '-') + "end"};
    for (const std::string& t : texts) {
        EXPECT_EQ(reftest::decode_comment(acepack::compress_comment(t)), t);
    }
    Bytes r = random_bytes(1500, 71);
    std::string rt(r.begin(), r.end());
    EXPECT_EQ(reftest::decode_comment(acepack::compress_comment(rt)), rt);
    // Repetition makes it shorter than the text.
    EXPECT_LT(acepack::compress_comment(std::string(1900, 'a')).size(), 200u);
}

}  // namespace
