// Reading and decoding archives in memory mode: headers and their checksums,
// the decoder's symbols, blocks and dictionary, comments and the real archives
// of the fixture folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "ace_builder.h"
#include "test_host.h"
#include "uac_comm.h"
#include "uac_crc.h"
#include "uac_dcpr.h"
#include "unace.h"

using namespace acetest;

namespace {

// What a run leaves, copied out before run_memory frees the buffer and clears the globals.
// image_size counts the prepared text as well: 10 prepared bytes and a 30-byte entry give 40.
struct run_result {
    bool opened = false;
    std::string data;
    int32_t image_size = 0;
    int32_t f_err = 0;
};

// Opens `arc` through the memory view and extracts into memory: all entries,
// or those named `name`, behind `prepared`.
run_result run_memory(const bytes& arc, const char* name = nullptr, const std::string& prepared = "") {
    // The view must be in place before open_archive reads through it. The memory-mode settings
    // follow resetglobals and init_unace, so that neither can undo them.
    testhost::use_memory_view(arc);
    sfxace::resetglobals();
    sfxace::init_unace();
    // Later volume names are derived from this one, which is why VolumesAreFollowed expects to be
    // asked for test.C00.
    std::strcpy(sfxace::aname, "test");
    sfxace::get_image = 1;
    sfxace::image_size = static_cast<int32_t>(prepared.size());
    sfxace::image_data = nullptr;
    // The prepared text sits in a malloc block, as free releases the buffer below. image_size
    // already holds its length, so extracted bytes continue right behind it. Without prepared text
    // the pointer stays null, and a run that delivers nothing may leave it so.
    if (!prepared.empty()) {
        sfxace::image_data = static_cast<char*>(std::malloc(prepared.size()));
        std::memcpy(sfxace::image_data, prepared.data(), prepared.size());
    }
    run_result r;
    r.opened = sfxace::open_archive(1);
    if (r.opened) {
        sfxace::extract_files(0, 0, name);
        sfxace::view->close();
    }
    sfxace::done_unace();
    r.image_size = sfxace::image_size;
    if (sfxace::image_data) {
        // The length comes from image_size and not from the terminator, since entries may contain
        // zero bytes. The terminator lies outside that count, so the buffer needs at least one
        // byte more than image_size.
        r.data.assign(sfxace::image_data, sfxace::image_size);
        EXPECT_EQ(sfxace::image_data[sfxace::image_size], 0) << "memory copy must be terminated";
    }
    r.f_err = sfxace::f_err;
    std::free(sfxace::image_data);
    sfxace::image_data = nullptr;
    sfxace::get_image = 0;
    sfxace::image_size = 0;
    return r;
}

class Extractor : public ::testing::Test {
protected:
    // Errors recorded by an earlier test must not reach this one. A test that makes a second run
    // and checks its errors has to call reset again in between.
    void SetUp() override { testhost::reset(); }
};

std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()); }

// A file that can't be opened gives an empty result rather than an error, so callers have to check
// for that themselves.
bytes read_fixture(const std::string& name) {
    std::ifstream in(std::string(VELTRA_FIXTURES_DIR) + "/ace/" + name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(Crc, RegisterIsNotInverted) {
    sfxace::make_crctable();
    const uint8_t abc[] = {'a', 'b', 'c'};
    // 0x352441C2 is the usual CRC-32 of "abc", and the register before the final inversion is
    // 0xCADBBE3D. File entries carry that register as it is, and block headers carry its low 16
    // bits, 0xBE3D.
    const uint32_t r = sfxace::getcrc(0xFFFFFFFFu, abc, 3);
    EXPECT_EQ(r, 0xCADBBE3Du);
    EXPECT_EQ(~r, 0x352441C2u);
    EXPECT_EQ(r & 0xFFFF, 0xBE3Du);
}

TEST(Crc, LongRunsAgreeWithTheBytewiseRegister) {
    // Long runs take wider steps than a byte at a time; every length, start
    // and register must give what the byte-wise rule gives.
    sfxace::make_crctable();
    bytes data(1200);
    uint32_t seed = 12345;
    // The fixed seed makes a failure repeatable. The byte is taken from bit 16 upwards because the
    // low bits of such a generator repeat after a short period.
    for (uint8_t& b : data) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (size_t start : {0, 1, 3, 8, 13}) {
        // Lengths 0 to 300 are tried one by one, which covers every remainder a wide step can
        // leave; beyond that, steps of 37 keep the test quick while still varying the remainder.
        for (size_t len = 0; len + start <= data.size(); len += len < 300 ? 1 : 37) {
            for (uint32_t reg : {0xFFFFFFFFu, 0u, 0x12345678u}) {
                uint32_t want = reg;
                for (size_t i = 0; i < len; i++)
                    want = sfxace::crctable[(want ^ data[start + i]) & 0xFF] ^ (want >> 8);
                ASSERT_EQ(sfxace::getcrc(reg, data.data() + start, len), want) << start << " " << len;
            }
        }
    }
}

TEST_F(Extractor, StoredEntriesInOrder) {
    const bytes arc = archive({directory("docs"), stored("docs\\a.txt", "first"), stored("b.txt", "second")});
    const run_result r = run_memory(arc);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.data, "firstsecond");
    EXPECT_TRUE(testhost::errors.empty());
    // The directory delivers no bytes but still counts, so three entries give two texts and a
    // count of 3.
    EXPECT_EQ(install::current_file, 3);
}

struct SymbolCase {
    const char* what;
    std::vector<sym> symbols;
    std::string expect;
};

class Symbols : public Extractor, public ::testing::WithParamInterface<SymbolCase> {};

// The entry's size and CRC are computed from the expected text, so a wrong decode shows up twice:
// as differing data and as a CRC error.
TEST_P(Symbols, DecodeToTheirBytes) {
    const SymbolCase& c = GetParam();
    const run_result r = run_memory(archive({compressed("x", c.symbols, c.expect)}));
    EXPECT_EQ(r.data, c.expect) << c.what;
    EXPECT_TRUE(testhost::errors.empty()) << c.what << ": " << (testhost::errors.empty() ? "" : testhost::errors[0]);
}

// Whole copies are appended until n is reached and the excess is cut off. s must not be empty, or
// the loop would not end.
std::string repeat(const std::string& s, size_t n) {
    std::string out;
    while (out.size() < n) out += s;
    return out.substr(0, n);
}

// Literals 0..255 then the same run again: distances of 256 and more.
std::vector<sym> all_bytes() {
    std::vector<sym> s;
    for (int i = 0; i < 256; i++) s.push_back(lit(static_cast<uint8_t>(i)));
    return s;
}
std::string all_bytes_text() {
    std::string s;
    for (int i = 0; i < 256; i++) s += static_cast<char>(i);
    return s;
}

// History most recent first (A, B, C, D) = distances (5, 4, 3, 2) over
// "abcdefgh"; each reuse is checked by the bytes it copies.
std::vector<sym> history_symbols() {
    std::vector<sym> s;
    for (char c : std::string("abcdefgh")) s.push_back(lit(static_cast<uint8_t>(c)));
    s.push_back(match(2, 2));  // D
    s.push_back(match(3, 2));  // C
    s.push_back(match(4, 2));  // B
    s.push_back(match(5, 2));  // A
    // Reuse codes for k of 2 and 3 have a length base of 3, against 2 for k of 0 and 1, so the
    // reuses with those k copy three bytes. A length of 2 there would make compress throw.
    s.push_back(again(2, 3));  // C: history becomes (C, A, B, D)
    s.push_back(again(0, 2));  // C again
    s.push_back(again(1, 2));  // A: history (A, C, B, D)
    s.push_back(again(3, 3));  // D: history (D, A, C, B)
    s.push_back(again(3, 3));  // B
    return s;
}
std::string history_text() {
    std::string o = "abcdefgh";
    // Appending one byte at a time lets a copy read bytes it has just written, as copy(2, 3) does
    // for its third byte. The distances below are the history worked out by hand, so they don't
    // depend on the decoder.
    auto copy = [&](size_t dist, size_t len) {
        for (size_t i = 0; i < len; i++) o += o[o.size() - dist];
    };
    copy(2, 2);
    copy(3, 2);
    copy(4, 2);
    copy(5, 2);
    copy(3, 3);
    copy(3, 2);
    copy(5, 2);
    copy(2, 3);
    copy(4, 3);
    return o;
}

// The extra '#' moves the source to index 1: with distance 256 the match starts at output 257 and
// copies from 'b'. A distance wrong by one would start at 'a' or 'c' and change the text.
std::vector<sym> long_distance(uint32_t distance, int len) {
    std::vector<sym> s;
    for (uint32_t i = 0; i < distance; i++) s.push_back(lit(static_cast<uint8_t>('a' + i % 26)));
    s.push_back(lit('#'));
    s.push_back(match(distance, len));
    return s;
}
std::string long_distance_text(uint32_t distance, int len) {
    std::string o;
    for (uint32_t i = 0; i < distance; i++) o += static_cast<char>('a' + i % 26);
    o += '#';
    for (int i = 0; i < len; i++) o += o[o.size() - distance];
    return o;
}

// A distance value is the distance less 1, and the length symbol is the length less its base.
// Distance 8193 is value 8192 with base 4, so a match of 259 sends length symbol 255, the largest
// there is. The cases named by distance value use the shortest length their base allows, which is
// symbol 0.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Symbols,
    ::testing::Values(
        SymbolCase{"literals", {lit('h'), lit('i'), lit('!')}, "hi!"},
        SymbolCase{"260 repeats the previous byte", {lit('z'), match(1, 5)}, "zzzzzz"},
        SymbolCase{"261 repeats two bytes", {lit('a'), lit('b'), match(2, 7)}, "abababab" "a"},
        SymbolCase{"new distance with extra bits", {lit('1'), lit('2'), lit('3'), match(3, 6)}, "123123123"},
        SymbolCase{"longest match, base 4", long_distance(8193, 259), long_distance_text(8193, 259)},
        SymbolCase{"distance history", history_symbols(), history_text()},
        // Length bases: 2 up to distance value 255, 3 up to 8191, 4 beyond.
        SymbolCase{"distance value 255, base 2", long_distance(256, 2), long_distance_text(256, 2)},
        SymbolCase{"distance value 256, base 3", long_distance(257, 3), long_distance_text(257, 3)},
        SymbolCase{"distance value 8191, base 3", long_distance(8192, 3), long_distance_text(8192, 3)},
        SymbolCase{"distance value 8192, base 4", long_distance(8193, 4), long_distance_text(8193, 4)},
        SymbolCase{"matches over 2048-byte calls", [] {
                       std::vector<sym> s = all_bytes();
                       // The matches start at output 256, 456 and so on, with one from 1856 to
                       // 2055, so offset 2048 falls inside a match. The same holds at 4096, 6144
                       // and 8192: a match must be able to stop there and continue.
                       for (int i = 0; i < 40; i++) s.push_back(match(256, 200));
                       return s;
                   }(),
                   repeat(all_bytes_text(), 256 + 40 * 200)}));

TEST_F(Extractor, BlocksReadNewTables) {
    std::vector<sym> s;
    std::string expect;
    for (int i = 0; i < 50; i++) {
        s.push_back(lit(static_cast<uint8_t>('A' + i % 20)));
        expect += static_cast<char>('A' + i % 20);
    }
    // With 50 literals before it and 7 symbols to a block, this match is the second symbol of the
    // eighth block. Its source was decoded with earlier tables, so the dictionary has to outlive a
    // change of tables.
    s.push_back(match(20, 100));
    for (int i = 0; i < 100; i++) expect += expect[expect.size() - 20];
    const run_result r = run_memory(archive({compressed("x", s, expect, 7)}));
    EXPECT_EQ(r.data, expect);
    EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(Extractor, SourceBeforeTheDictionaryStartWrapsToItsEnd) {
    // The dictionary starts cleared: a match reaching before position 0 copies
    // bytes from its end, which are zero.
    const std::string expect = std::string("ab") + std::string(3, '\0');
    // At position 2 a distance of 5 leads to -3, so the three bytes copied are exactly the last
    // three of the dictionary.
    const run_result r = run_memory(archive({compressed("x", {lit('a'), lit('b'), match(5, 3)}, expect)}));
    EXPECT_EQ(r.data, expect);
    EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(Extractor, MatchesLeaveTheBytesAfterThemForLaterMatches) {
    // A match close behind its source, then one reaching almost a whole
    // dictionary back, which reads the bytes just after the first match: they
    // are still the dictionary's oldest (here its cleared start).
    constexpr uint32_t dicsiz = 1u << 20;
    // The size is 2 to the 20th because the builder's default parm of 10 stands for an exponent of
    // 20. The two have to change together, or the far distances below no longer land just after
    // the first match.
    struct Case {
        const char* what;
        std::vector<sym> symbols;
    };
    // In the first case the near match ends at position 12. Going back dicsiz - 1 from there wraps
    // to 13, so the far match reads positions 13 to 18 and must find zeros. A copy in wide steps
    // that wrote past its end would leave letters there.
    const Case cases[] = {
        {"gap of 10", {lit('a'), lit('b'), lit('c'), lit('d'), lit('e'), lit('f'), lit('g'), lit('h'), lit('i'),
                       lit('j'), match(10, 2), match(dicsiz - 1, 6)}},
        {"gap of 1", {lit('z'), match(1, 3), match(dicsiz - 2, 5)}},
        {"gap of 3", {lit('x'), lit('y'), lit('z'), match(3, 10), match(dicsiz - 1, 12)}},
        {"long match", {lit('p'), lit('q'), lit('r'), lit('s'), lit('t'), lit('u'), lit('v'), lit('w'),
                        match(8, 21), match(dicsiz - 1, 9)}},
    };
    for (const Case& c : cases) {
        // The bytes a copy one byte at a time gives, on a dictionary of zeros.
        std::vector<char> dict(dicsiz, 0);
        std::string expect;
        uint32_t pos = 0;
        for (const sym& s : c.symbols) {
            if (s.kind == sym::literal) {
                dict[pos++] = static_cast<char>(s.value);
                expect += static_cast<char>(s.value);
                continue;
            }
            for (int i = 0; i < s.len; i++, pos++) {
                // The symbol's value is the distance less 1, hence the added 1. The subtraction
                // may wrap below zero; the mask brings it back into the dictionary, which works
                // because dicsiz is a power of two.
                dict[pos] = dict[(pos - (s.value + 1)) & (dicsiz - 1)];
                expect += dict[pos];
            }
        }
        testhost::reset();
        const run_result r = run_memory(archive({compressed("x", c.symbols, expect)}));
        EXPECT_EQ(r.data, expect) << c.what;
        EXPECT_TRUE(testhost::errors.empty()) << c.what;
    }
}

TEST_F(Extractor, ShortDistancesRepeatTheirPeriod) {
    // A source closer than the match is long repeats the bytes just written;
    // the lengths end the match at different points of the repeating pattern.
    for (uint32_t distance = 1; distance <= 9; distance++) {
        // These distances all have a length base of 2, so 2 and 257 are the shortest and the
        // longest match possible. With distance 3, length 5 after "abc" gives "abcab", ending in
        // the middle of the pattern.
        for (int len : {2, 5, 8, 13, 32, 257}) {
            std::vector<sym> symbols;
            std::string expect;
            for (uint32_t i = 0; i < distance; i++) {
                symbols.push_back(lit(static_cast<uint8_t>('a' + i)));
                expect += static_cast<char>('a' + i);
            }
            symbols.push_back(match(distance, len));
            for (int i = 0; i < len; i++) expect += expect[expect.size() - distance];
            // A literal after the match shows that output resumes exactly at the end of the match,
            // with no byte too many or too few.
            symbols.push_back(lit('#'));
            expect += '#';
            testhost::reset();
            const run_result r = run_memory(archive({compressed("x", symbols, expect)}));
            EXPECT_EQ(r.data, expect) << "distance " << distance << ", length " << len;
        }
    }
}

TEST_F(Extractor, SolidArchiveCarriesTheDictionary) {
    entry first = compressed("one", {lit('s'), lit('o'), lit('l'), lit('i'), lit('d')}, "solid");
    // The second entry starts where the first stopped and copies from it.
    entry second = compressed("two", {match(5, 5), lit('!')}, "solid!");
    // The second entry's match of distance 5 at its very first symbol reaches into "solid". Its
    // size and CRC cover its own six bytes alone, so the checksum starts afresh for each entry
    // while the dictionary carries on.
    const bytes arc = archive({first, second}, sfxace::ACE_SOLID);
    EXPECT_EQ(run_memory(arc).data, "solidsolid!");
    EXPECT_TRUE(testhost::errors.empty());

    // Alone, the second entry misses what it refers to.
    testhost::reset();
    const run_result only = run_memory(arc, "two");
    EXPECT_NE(only.data, "solid!");
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], "CRC error reading archive!");
}

TEST_F(Extractor, MemoryModeAppendsToThePreparedText) {
    const std::string thirty = "123456789012345678901234567890";
    // The name is asked for in capitals and stored in small letters, so this also shows that names
    // match without regard to case. a.txt has to leave no trace between the prologue and the text.
    const run_result r = run_memory(archive({stored("a.txt", "other"), stored("readme.txt", thirty)}), "README.TXT",
                                    "prologue!\n");
    EXPECT_EQ(r.image_size, 40);
    EXPECT_EQ(r.data, "prologue!\n" + thirty);
}

TEST_F(Extractor, NameStoredTwiceIsExtractedTwice) {
    // "x" and "X" count as the same name, and the search goes on after the first hit. The entry
    // between them is left out.
    const run_result r = run_memory(archive({stored("x", "one"), stored("y", "-"), stored("X", "two")}), "x");
    EXPECT_EQ(r.data, "onetwo");
}

TEST_F(Extractor, EmptyEntriesDeliverNothing) {
    // The two entries are empty in different ways: the stored one has no data at all, while the
    // compressed one carries both width tables and a block of 0 symbols. Each has the register's
    // start value, 0xFFFFFFFF, as its CRC.
    const run_result r = run_memory(archive({stored("empty", ""), compressed("zero", {}, "")}));
    EXPECT_EQ(r.data, "");
    EXPECT_EQ(r.image_size, 0);
    EXPECT_TRUE(testhost::errors.empty());
}

struct RefusedCase {
    const char* what;
    entry e;
    const char* message;
};

class Refused : public Extractor, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, EntryStopsThePackage) {
    const RefusedCase& c = GetParam();
    const run_result r = run_memory(archive({c.e, stored("after", "after")}));
    ASSERT_FALSE(testhost::errors.empty()) << c.what;
    EXPECT_EQ(testhost::errors[0], c.message) << c.what;
    // The search is for the next entry's text instead of an empty result, because a CRC mismatch
    // is found after the bytes have been delivered: that case may leave "content" behind.
    EXPECT_EQ(r.data.find("after"), std::string::npos) << c.what;
}

// Changes header fields on a copy and leaves data, size and CRC as they were, so a refusal can
// come from nothing but the changed field.
entry with(entry e, uint16_t flags, uint8_t type, uint16_t parm) {
    e.flags = flags;
    e.type = type;
    e.parm = parm;
    return e;
}

// Each case departs from a good entry in one respect. Parm 11 asks for a dictionary of 2 to the
// 21st bytes, twice what the other compressed entries use, and the flipped CRC bit comes with
// intact data.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Refused,
    ::testing::Values(
        RefusedCase{"encrypted", with(stored("s", "secret"), sfxace::ACE_PASSW, 0, 10),
                    "\nFound passworded file. Decryption not supported.\n"},
        RefusedCase{"unknown method", with(stored("m", "data"), 0, 2, 10),
                    "\nFile compressed with unknown method. Decompression not possible.\n"},
        RefusedCase{"dictionary too large", with(compressed("d", {lit('a')}, "a"), 0, 1, 11),
                    "\nNot enough memory or dictionary of archive too large.\n"},
        RefusedCase{"CRC mismatch", [] {
                        entry e = stored("c", "content");
                        e.crc ^= 1;
                        return e;
                    }(),
                    "CRC error reading archive!"}));

TEST_F(Extractor, DamagedWidthTableGivesCrcError) {
    entry e = compressed("x", {lit('a'), lit('b')}, "ab");
    // A lower limit of 15 makes every main width longer than the 11-bit table.
    e.data[2] |= 0x78;  // bits 9..12 of the stream, lolim, in the first little-endian word
    // Byte 2 of a little-endian word holds stream bits 8 to 15, the first of them as 0x80, so bits
    // 9 to 12 are 0x40 down to 0x08, together 0x78.
    const run_result r = run_memory(archive({e}));
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], "CRC error reading archive!");
    // The entry still delivers its declared size of two bytes. Their values are left open, since
    // no usable table exists to decode them.
    EXPECT_EQ(r.data.size(), 2u);
}

TEST_F(Extractor, HeaderSizeOver2040) {
    // A header of 3000 bytes: more than is decoded, all of it in the checksum.
    bytes body;
    body.push_back(sfxace::FILE_BLK);
    put16(body, sfxace::ACE_ADDSIZE);
    put32(body, 7);
    put32(body, 7);
    put32(body, default_ftime);
    put32(body, 0x20);
    put32(body, crc_of(std::string("payload")));
    body.push_back(0);
    body.push_back(0);
    put16(body, 10);
    put16(body, 0);
    put16(body, 3);
    for (char c : std::string("big")) body.push_back(static_cast<uint8_t>(c));
    // The filler lies behind the name but inside the size that block writes, so a reader must skip
    // it to find the payload.
    body.resize(3000, 0xEE);
    bytes arc = main_header();
    bytes blk = block(body);
    arc.insert(arc.end(), blk.begin(), blk.end());
    for (char c : std::string("payload")) arc.push_back(static_cast<uint8_t>(c));
    const run_result r = run_memory(arc);
    EXPECT_EQ(r.data, "payload");
    EXPECT_TRUE(testhost::errors.empty());

    // The bytes beyond 2040 count in the checksum.
    arc[main_header().size() + 4 + 2990] ^= 1;
    testhost::reset();
    // The changed byte is at offset 2990 of the body, with 4 more for the checksum and size in
    // front of it. A file header that fails its checksum ends the archive, so the entry's intact
    // data isn't delivered.
    EXPECT_EQ(run_memory(arc).data, "");
    EXPECT_EQ(sfxace::arc_end, sfxace::arc_end_t::bad_crc);
}

TEST_F(Extractor, OtherBlocksAreSkippedWithTheirData) {
    bytes body;
    body.push_back(2);
    put16(body, sfxace::ACE_ADDSIZE);
    put32(body, 100);
    bytes arc = main_header();
    bytes blk = block(body);
    arc.insert(arc.end(), blk.begin(), blk.end());
    // If the reader passed over the header alone, it would take these bytes for the next block and
    // never reach the file.
    arc.insert(arc.end(), 100, 0xAB);
    bytes f = file_block(stored("f", "after the block"));
    arc.insert(arc.end(), f.begin(), f.end());
    EXPECT_EQ(run_memory(arc).data, "after the block");
}

bytes damaged_main(bool with_addsize) {
    bytes body;
    body.push_back(sfxace::MAIN_BLK);
    // With the flag set, the four bytes after the flags are read as a length. "**AC" is 2A 2A 41
    // 43, which as a little-endian number is 0x43412A2A, or 1,128,344,106.
    put16(body, with_addsize ? sfxace::ACE_ADDSIZE : 0);
    for (char c : std::string("**ACE**")) body.push_back(static_cast<uint8_t>(c));
    body.resize(40, 0);
    // With bit 0, ADDSIZE overlaps the signature: "**AC", a skip of about 1 GiB.
    return block(body, true);
}

TEST_F(Extractor, DamagedMainHeaderIsPassedOver) {
    bytes arc = damaged_main(false);
    // The damaged block takes 44 bytes and zeros fill the rest, so the good archive starts at
    // offset 200, where the search has to find it.
    arc.resize(200, 0);
    const bytes good = archive({stored("f", "found")});
    arc.insert(arc.end(), good.begin(), good.end());
    const run_result r = run_memory(arc);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.data, "found");

    // A damaged candidate that declares data sends the next one that far on.
    testhost::reset();
    bytes bad = damaged_main(true);
    bad.resize(200, 0);
    bad.insert(bad.end(), good.begin(), good.end());
    // The good archive is still at offset 200, but the declared length sends the search far past
    // the end of the data, so opening fails.
    EXPECT_FALSE(run_memory(bad).opened);
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], "Invalid embedded archive file.");
}

TEST_F(Extractor, SignatureBeyondTheSearchLimitIsNotFound) {
    bytes arc(70000, 'x');
    const bytes good = archive({stored("f", "late")});
    arc.insert(arc.end(), good.begin(), good.end());
    EXPECT_FALSE(run_memory(arc).opened);
    EXPECT_EQ(testhost::errors, std::vector<std::string>{"Invalid embedded archive file."});

    // Within the limit, after several windows, it is found.
    testhost::reset();
    bytes near(5000, 'x');
    // These are the same archive bytes that were refused behind 70000 others, so the offset alone
    // decides between the two outcomes.
    near.insert(near.end(), good.begin(), good.end());
    EXPECT_EQ(run_memory(near).data, "late");
}

TEST_F(Extractor, ArchiveCutShortKeepsTheEntriesBefore) {
    const bytes arc = archive({stored("a", "kept"), stored("b", "lost")});
    const size_t full = arc.size();
    // Inside the last header: the end of the archive as far as the installer
    // is concerned, without a message.
    for (size_t cut : {full - 4 - 5, full - 4 - 30, full - 4 - 34}) {
        // The last entry is a 36-byte header and 4 bytes of data. The cuts leave 31, 6 and 2 bytes
        // of that header, so the archive ends inside the fields, just after the checksum and size,
        // and within those two.
        testhost::reset();
        const run_result r = run_memory(bytes(arc.begin(), arc.begin() + static_cast<long>(cut)));
        EXPECT_EQ(r.data, "kept") << "cut at " << cut;
        EXPECT_TRUE(testhost::errors.empty()) << "cut at " << cut;
        EXPECT_EQ(sfxace::arc_end, sfxace::arc_end_t::truncated) << "cut at " << cut;
    }
    // Inside the last entry's data: that entry fails its check.
    testhost::reset();
    const run_result r = run_memory(bytes(arc.begin(), arc.end() - 2));
    // What is there of the data is delivered before the check fails, so the second entry adds
    // "lo".
    EXPECT_EQ(r.data, "keptlo");
    EXPECT_EQ(testhost::errors, std::vector<std::string>{"CRC error reading archive!"});
}

TEST_F(Extractor, CommentsAreDecoded) {
    // The callback below is a plain function pointer and can't capture a local, so the list is
    // static. It is cleared because a repeated run of the test in one process would find the old
    // contents.
    static std::vector<std::pair<std::string, std::string>> seen;
    seen.clear();
    // This is set before run_memory resets the decoder's globals, so the callback has to survive
    // that reset. It is cleared after the run to keep later tests from writing to the list.
    sfxace::comment_print = [](const char* top, const char* text) { seen.emplace_back(top, text); };
    entry e = stored("f", "x");
    e.comment = comment_data("file note");
    bytes arc = main_header(0, 0, comment_data("Main words"));
    bytes f = file_block(e);
    arc.insert(arc.end(), f.begin(), f.end());
    const run_result r = run_memory(arc);
    sfxace::comment_print = nullptr;
    EXPECT_EQ(r.data, "x");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"Main comment:", "Main words"}));
    EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"File comment:", "file note"}));
}

TEST_F(Extractor, VolumesAreFollowed) {
    entry part1 = stored("big", "first half ");
    part1.flags = sfxace::ACE_SP_AFTER;
    entry part2 = stored("big", "second half");
    // The first part keeps the CRC of its own text, while the last part carries the CRC of the
    // whole. The running checksum must therefore continue across the volume change instead of
    // starting again.
    part2.crc = crc_of(std::string("first half second half"));
    bytes v1 = main_header(sfxace::ACE_MULT_VOL, 0);
    bytes b1 = file_block(part1);
    v1.insert(v1.end(), b1.begin(), b1.end());
    bytes v2 = main_header(sfxace::ACE_MULT_VOL, 1);
    bytes b2 = file_block(part2);
    v2.insert(v2.end(), b2.begin(), b2.end());
    testhost::add_volume("test", v1);
    testhost::add_volume("test.C00", v2);
    // One answer is enough for the single change of volume, and the list of questions below shows
    // that it was asked once.
    testhost::answers = {install::CONFIRM_ALL};
    const run_result r = run_memory(v1);
    EXPECT_EQ(r.data, "first half second half");
    EXPECT_EQ(testhost::questions, std::vector<std::string>{"Ready to process test.C00?"});
    EXPECT_TRUE(testhost::errors.empty());
}

TEST(Volumes, NextVolumeNames) {
    // The number counts up through the carry: C09 becomes C10, and C99 becomes 100, where the
    // letter gives way to a digit. The dot in dir.d belongs to the folder, so pkg counts as having
    // no extension and gets .C00 appended.
    const std::pair<const char*, const char*> cases[] = {
        {"pkg.ace", "pkg.C00"}, {"pkg.C00", "pkg.C01"}, {"pkg.C09", "pkg.C10"}, {"pkg.C99", "pkg.100"},
        {"pkg.100", "pkg.101"}, {"pkg.", "pkgC00"},     {"dir.d/pkg", "dir.d/pkg.C00"},
    };
    for (const auto& [from, to] : cases) {
        std::strcpy(sfxace::aname, from);
        sfxace::get_next_volname();
        EXPECT_STREQ(sfxace::aname, to) << from;
    }
}

// message is read for archives that are refused, so it is null where decodes is true.
struct FixtureCase {
    const char* archive;
    bool decodes;
    const char* message;
};

class RealArchives : public Extractor, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(RealArchives, ExtractInMemory) {
    const FixtureCase& c = GetParam();
    const bytes arc = read_fixture(c.archive);
    ASSERT_FALSE(arc.empty()) << c.archive;
    const std::pair<const char*, const char*> files[] = {
        {"exe\\test.exe", "test.exe"}, {"jpg\\test.jpg", "test.jpg"}, {"Tect.txt.txt", "Tect.txt.txt"}};
    // Each pair gives an entry's name inside the archive and the name of the file it must equal in
    // the originals folder. Every file is extracted in a run of its own, so the decoder also has
    // to get past the entries before it.
    for (const auto& [stored_name, original] : files) {
        testhost::reset();
        const run_result r = run_memory(arc, stored_name);
        if (c.decodes) {
            EXPECT_EQ(r.data, text_of(read_fixture("originals/" + std::string(original))))
                << c.archive << " " << stored_name;
            EXPECT_TRUE(testhost::errors.empty()) << c.archive;
        } else {
            ASSERT_FALSE(testhost::errors.empty()) << c.archive << " " << stored_name;
            EXPECT_EQ(testhost::errors[0], c.message);
            EXPECT_EQ(r.data, "");
            // A refused archive is tried with the first name and no further.
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealArchives,
    ::testing::Values(FixtureCase{"Ace.method1.ace", true, nullptr}, FixtureCase{"Ace.store.ace", true, nullptr},
                      FixtureCase{"Ace.encrypted.ace", false, "\nFound passworded file. Decryption not supported.\n"},
                      FixtureCase{"Ace.method2.ace", false,
                                  "\nFile compressed with unknown method. Decompression not possible.\n"}));

}  // namespace
