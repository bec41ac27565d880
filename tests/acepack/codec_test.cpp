// Round trips of the compressor through a decoder, and the bit layout of
// width tables, blocks and comments.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ace_block.h"
#include "acepack.h"
#include "extract.h"
#include "uac_dcpr.h"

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
    c.push_back({"run above 64 KiB", Bytes(70000, 0xAA)});
    c.push_back({"short run then noise", [] {
                     Bytes b(5, 'x');
                     Bytes r = random_bytes(50, 1);
                     b.insert(b.end(), r.begin(), r.end());
                     return b;
                 }()});
    c.push_back({"random, several blocks", random_bytes(100000, 11)});
    c.push_back({"small alphabet", random_bytes(70000, 12, 3)});
    c.push_back({"text", text_like(100000, 13)});
    c.push_back({"lengths near", all_lengths(false)});
    c.push_back({"lengths 1 MiB away", all_lengths(true)});
    c.push_back({"repeated distances", repeated_distances()});
    return c;
}

// Decodes the streams of `enc` with the extractor, as one archive.
std::vector<Bytes> decode_all(const std::vector<acetest::Stream>& streams, bool solid, int dict_bits = 20) {
    acetest::Result r = acetest::extract(acetest::wrap(streams, solid, dict_bits));
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    std::vector<Bytes> out;
    for (const acetest::Extracted& e : r.entries) {
        EXPECT_TRUE(e.crc_ok) << e.name;
        out.push_back(e.data);
    }
    EXPECT_EQ(out.size(), streams.size());
    return out;
}

Bytes round_trip(int level, const Bytes& data, int dict_bits = 20) {
    acepack::Encoder enc(level, dict_bits, false);
    std::vector<Bytes> got = decode_all({{enc.compress(data.data(), data.size()), data}}, false, dict_bits);
    return got.empty() ? Bytes{} : got[0];
}

TEST(Codec, RoundTripsAtEveryLevel) {
    for (const Case& c : cases()) {
        for (int level = 1; level <= 5; ++level) {
            ASSERT_EQ(round_trip(level, c.data), c.data) << c.name << " at level " << level;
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
        Bytes run(300000, 0);
        EXPECT_LT(enc.compress(run.data(), run.size()).size(), 2000u) << level;
    }
}

TEST(Codec, UsesEveryDistanceSlot) {
    // The data reuses four distances in turn; each slot's symbol (256 to 259)
    // must have a code in some block. The decoder goes one symbol per call, so
    // every block's tables can be looked at when they are read.
    Bytes b = repeated_distances();
    for (int level : {2, 3, 5}) {
        acepack::Encoder enc(level, 20, false);
        Bytes packed = enc.compress(b.data(), b.size());
        ASSERT_TRUE(acetest::open_first_entry(acetest::wrap({{packed, b}}, false)));
        bool used[4] = {};
        uint8_t out[260];
        while (int32_t(sfxace::dcpr_size) > 0) {
            bool fresh = sfxace::blocksize == 0;
            ASSERT_GT(sfxace::decompress_blk(out, 260), 0);
            if (fresh)
                for (int k = 0; k < 4; ++k) used[k] |= sfxace::dcpr_wd_mn[256 + k] > 0;
        }
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(used[k]) << "slot " << k << " at level " << level;
        acetest::close_entry();
    }
}

// Blocks the decoder reads for the entry, one symbol per call.
int count_blocks(const Bytes& packed, const Bytes& original) {
    if (!acetest::open_first_entry(acetest::wrap({{packed, original}}, false))) return -1;
    int blocks = 0;
    uint8_t out[260];
    while (int32_t(sfxace::dcpr_size) > 0) {
        blocks += sfxace::blocksize == 0;
        if (sfxace::decompress_blk(out, 260) <= 0) break;
    }
    acetest::close_entry();
    return blocks;
}

TEST(Codec, BlocksAreCutWhereTheDataChanges) {
    // Text, noise, text: far fewer symbols than a block holds, but one table
    // for both kinds costs more than a table each.
    Bytes b = text_like(20000, 81), noise = random_bytes(12000, 82), more = text_like(20000, 83);
    b.insert(b.end(), noise.begin(), noise.end());
    b.insert(b.end(), more.begin(), more.end());
    for (int level : {3, 5}) {
        acepack::Encoder enc(level, 20, false);
        EXPECT_GE(count_blocks(enc.compress(b.data(), b.size()), b), 3) << level;
    }
    acepack::Encoder fixed(2, 20, false);
    EXPECT_EQ(count_blocks(fixed.compress(b.data(), b.size()), b), 1);
}

TEST(Codec, FarDistancesNeedTheDictionary) {
    // A copy 1 MiB back is only found with the full dictionary.
    Bytes b = random_bytes(1 << 20, 31);
    b.insert(b.end(), b.begin(), b.begin() + 60000);
    acepack::Encoder big(3, 20, false), small(3, 19, false);
    size_t with_big = big.compress(b.data(), b.size()).size();
    size_t with_small = small.compress(b.data(), b.size()).size();
    EXPECT_LT(with_big + 50000, with_small);
    EXPECT_EQ(round_trip(3, b, 19), b);
}

TEST(Codec, SolidEntriesReferToEarlierOnes) {
    Bytes a = random_bytes(30000, 41), b = a, c = text_like(70000, 43);
    b[100] ^= 1;
    for (int level : {1, 3, 5}) {
        acepack::Encoder enc(level, 20, true);
        std::vector<acetest::Stream> s;
        s.push_back({enc.compress(a.data(), a.size()), a});
        s.push_back({enc.compress(b.data(), b.size()), b});
        s.push_back({enc.compress(c.data(), c.size()), c});
        s.push_back({enc.compress(a.data(), a.size()), a});
        EXPECT_LT(s[1].packed.size(), 1000u) << level;
        EXPECT_LT(s[3].packed.size(), 1000u) << level;
        std::vector<Bytes> got = decode_all(s, true);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0], a);
        EXPECT_EQ(got[1], b);
        EXPECT_EQ(got[2], c);
        EXPECT_EQ(got[3], a);
    }
}

TEST(WidthTable, ReadsBackAsWritten) {
    // Skewed, flat, sparse and single-symbol distributions over both alphabets,
    // read by the decoder's read_wd: the widths must come back, and each
    // symbol's code must index its own entries of the decoding table.
    std::mt19937 rng(61);
    for (int round = 0; round < 200; ++round) {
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
        bw.flush();
        Bytes one{0};
        ASSERT_TRUE(acetest::open_first_entry(acetest::wrap({{out, one}}, false)));
        int ok = sfxace::read_wd(11, sfxace::dcpr_code_mn, sfxace::dcpr_wd_mn, n - 1);
        ASSERT_EQ(ok, 1) << round;
        for (int s = 0; s < n; ++s) {
            ASSERT_EQ(sfxace::dcpr_wd_mn[s], c.width[s]) << "round " << round << " symbol " << s;
            ASSERT_LE(c.width[s], 11);
            if (c.width[s]) {
                ASSERT_EQ(sfxace::dcpr_code_mn[uint32_t(c.code[s]) << (11 - c.width[s])], s);
            }
        }
        acetest::close_entry();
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

std::string comment_through_archive(const std::string& text) {
    acepack::ArchiveWriter w;
    acepack::ArchiveOptions o;
    o.comment = text;
    EXPECT_EQ(w.begin(o), "");
    acetest::Result r = acetest::extract(w.bytes());
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.has_main_comment, !text.empty());
    return r.main_comment;
}

TEST(Comment, RoundTrips) {
    const std::string texts[] = {"", "x", "Sample Tool 2.1", std::string(1900, 'a'),
                                 "abababababababababab\r\nabcabcabcabc\r\n" + std::string(300, '-') + "end"};
    for (const std::string& t : texts) EXPECT_EQ(comment_through_archive(t), t);
    Bytes r = random_bytes(1500, 71);
    for (auto& ch : r) ch = uint8_t(1 + ch % 255);  // the decoded comment is a terminated text
    std::string rt(r.begin(), r.end());
    EXPECT_EQ(comment_through_archive(rt), rt);
    // Repetition makes it shorter than the text.
    EXPECT_LT(acepack::compress_comment(std::string(1900, 'a')).size(), 200u);
}

}  // namespace
