// The archive layout the writer produces: block headers with their CRCs, the
// main and file header fields, stored and compressed entries, solid archives
// and comments.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "acepack.h"
#include "extract.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: the bytes 34 12 read as 0x1234. u32 keeps the same order, low half first.
uint32_t u16(const Bytes& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// Fields as they stand in a file header, undecoded. psize counts the data bytes behind the header,
// size the bytes they unpack to.
struct Entry {
    uint32_t flags, psize, size, ftime, attr, crc;
    int type, qual, parm;
    std::string name;
    Bytes data;
};

struct Parsed {
    uint32_t main_flags = 0;
    int ver_mod = 0, host = 0;
    uint32_t time_cr = 0;
    Bytes comment;
    std::vector<Entry> entries;
};

// Reads every block, checking each header's CRC as the extractor does.
Parsed parse(const Bytes& a) {
    // Each block starts with two bytes of CRC and two of header size; the CRC covers the header
    // bytes after those four. at moves from block to block and must land exactly on the end of the
    // archive.
    Parsed p;
    size_t at = 0;
    bool first = true;
    while (at < a.size()) {
        EXPECT_LE(at + 4, a.size());
        uint32_t crc = u16(a, at), hs = u16(a, at + 2);
        EXPECT_LE(at + 4 + hs, a.size());
        EXPECT_LE(hs, 2040u) << "the extractor decodes 2040 header bytes";
        // Only the low 16 bits of the CRC register are stored, taken without the usual final
        // inversion.
        uint32_t reg = acepack::crc_update(0xFFFFFFFFu, a.data() + at + 4, hs);
        EXPECT_EQ(reg & 0xFFFF, crc) << "header CRC at " << at;
        const size_t h = at + 4;
        int type = a[h];
        uint32_t flags = u16(a, h + 1);
        if (first) {
            EXPECT_EQ(type, 0);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[h + 3]), 7), "**ACE**");
            p.main_flags = flags;
            p.ver_mod = a[h + 10];
            p.host = a[h + 12];
            EXPECT_EQ(a[h + 13], 0) << "volume number";
            p.time_cr = u32(a, h + 14);
            // A field of variable length, av bytes, sits at offset 27 and shifts whatever follows
            // it. With av 0 and a 10-byte comment, the length is at 27, the text at 29 and the
            // header is 39 bytes long.
            size_t av = a[h + 26];
            if (flags & 2) {
                size_t cs = u16(a, h + 27 + av);
                p.comment.assign(a.begin() + long(h + 29 + av), a.begin() + long(h + 29 + av + cs));
                EXPECT_EQ(29 + av + cs, hs);
            } else {
                EXPECT_EQ(27 + av, hs);
            }
            EXPECT_FALSE(flags & 1);
            at = h + hs;
            first = false;
            continue;
        }
        EXPECT_EQ(type, 1);
        EXPECT_TRUE(flags & 1) << "file headers carry ADDSIZE";
        Entry e;
        e.flags = flags;
        e.psize = u32(a, h + 3);
        e.size = u32(a, h + 7);
        e.ftime = u32(a, h + 11);
        e.attr = u32(a, h + 15);
        e.crc = u32(a, h + 19);
        e.type = a[h + 23];
        e.qual = a[h + 24];
        e.parm = int(u16(a, h + 25));
        size_t ns = u16(a, h + 29);
        // The name is the last field: docs makes a header of 31 + 4 = 35 bytes.
        EXPECT_EQ(31 + ns, hs);
        e.name.assign(reinterpret_cast<const char*>(&a[h + 31]), ns);
        e.data.assign(a.begin() + long(h + hs), a.begin() + long(h + hs + e.psize));
        at = h + hs + e.psize;
        p.entries.push_back(e);
    }
    EXPECT_EQ(at, a.size());
    return p;
}

Bytes random_bytes(size_t n, uint32_t seed) {
    // A fixed seed gives the same bytes on each run, as the standard defines mt19937's sequence
    // exactly.
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = uint8_t(rng());
    return b;
}

// Every entry as the extractor gives it back, its CRC checked.
std::vector<Bytes> extract(const Bytes& archive) {
    acetest::Result r = acetest::extract(archive);
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    std::vector<Bytes> out;
    for (const acetest::Extracted& e : r.entries) {
        EXPECT_TRUE(e.crc_ok) << e.name;
        out.push_back(e.data);
    }
    return out;
}

TEST(Archive, HeadersAndEntries) {
    const uint32_t t = acepack::pack_time(2024, 5, 17, 13, 45, 30);
    Bytes text(20000);
    // The phrase is 16 characters long, so the text repeats it without a break and packs far below
    // its 20000 bytes at the levels above 0.
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("install package "[i % 16]);
    Bytes noise = random_bytes(3000, 1);
    for (int level = 0; level <= 5; ++level) {
        acepack::ArchiveWriter w;
        acepack::ArchiveOptions o;
        o.level = level;
        o.dict_bits = 15;
        o.time_cr = t;
        ASSERT_EQ(w.begin(o), "");
        ASSERT_EQ(w.add_directory("docs", t, 0), "");
        ASSERT_EQ(w.add_file("docs\\readme.txt", t, 0x21, text.data(), text.size()), "");
        ASSERT_EQ(w.add_file("noise.bin", t, 0x01, noise.data(), noise.size()), "");
        ASSERT_EQ(w.add_file("empty", t, 0, nullptr, 0), "");
        EXPECT_EQ(w.entries(), 4u);
        Parsed p = parse(w.bytes());
        EXPECT_EQ(p.ver_mod, 10);
        EXPECT_EQ(p.host, 1);
        EXPECT_EQ(p.time_cr, t);
        // Neither bit 0x8000 for solid nor bit 2 for a comment may be set, as neither option was
        // asked for.
        EXPECT_EQ(p.main_flags & 0x8002, 0u);
        ASSERT_EQ(p.entries.size(), 4u);
        EXPECT_EQ(p.entries[0].name, "docs");
        // The attribute passed was 0; the writer adds the directory bit itself.
        EXPECT_EQ(p.entries[0].attr, 0x10u);
        EXPECT_EQ(p.entries[0].size, 0u);
        EXPECT_EQ(p.entries[1].name, "docs\\readme.txt");
        EXPECT_EQ(p.entries[1].attr, 0x21u);
        EXPECT_EQ(p.entries[1].ftime, t);
        if (level == 0) {
            EXPECT_EQ(p.entries[1].type, 0);
        } else {
            EXPECT_EQ(p.entries[1].type, 1);
            EXPECT_EQ(p.entries[1].parm, 5) << "dictionary exponent - 10";
            EXPECT_LT(p.entries[1].psize, 2000u);
        }
        EXPECT_EQ(p.entries[2].type, 0) << "random data does not get smaller: stored";
        EXPECT_EQ(p.entries[3].type, 0);
        // With no bytes fed in, the register keeps its starting value.
        EXPECT_EQ(p.entries[3].crc, 0xFFFFFFFFu);
        std::vector<Bytes> got = extract(w.bytes());
        EXPECT_EQ(got[1], text);
        EXPECT_EQ(got[2], noise);
        EXPECT_TRUE(got[3].empty());
    }
}

TEST(Archive, SolidCarriesTheDictionary) {
    // Random data has nothing to refer to within itself, so b can only shrink through a, which
    // must still be in the dictionary. The changed byte 7 breaks the long match near its start,
    // and the directory in between must not reset the dictionary.
    Bytes a = random_bytes(40000, 2), b = a;
    b[7] ^= 0x55;
    acepack::ArchiveWriter w;
    acepack::ArchiveOptions o;
    o.solid = true;
    ASSERT_EQ(w.begin(o), "");
    ASSERT_EQ(w.add_file("a", 0, 0, a.data(), a.size()), "");
    ASSERT_EQ(w.add_directory("d", 0, 0), "");
    ASSERT_EQ(w.add_file("d\\b", 0, 0, b.data(), b.size()), "");
    Parsed p = parse(w.bytes());
    EXPECT_TRUE(p.main_flags & 0x8000);
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[0].type, 0) << "random data alone does not shrink";
    EXPECT_EQ(p.entries[2].type, 1);
    EXPECT_LT(p.entries[2].psize, 1000u) << "the second copy refers to the first";
    std::vector<Bytes> got = extract(w.bytes());
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(got[2], b);
}

TEST(Archive, Comment) {
    acepack::ArchiveWriter w;
    acepack::ArchiveOptions o;
    o.comment = "Sample Tool 2.1\r\nBuilt for the installer.";
    ASSERT_EQ(w.begin(o), "");
    Parsed p = parse(w.bytes());
    EXPECT_TRUE(p.main_flags & 2);
    EXPECT_EQ(acetest::extract(w.bytes()).main_comment, o.comment);

    o.comment = std::string(acepack::max_comment + 1, 'x');
    EXPECT_NE(w.begin(o), "");
    // Text that does not compress cannot outgrow the header either.
    std::mt19937 rng(3);
    o.comment.assign(acepack::max_comment, ' ');
    for (char& c : o.comment) c = char(' ' + rng() % 95);
    std::string err = w.begin(o);
    // Either outcome is accepted: a refusal, or an archive whose header stays within parse's
    // 2040-byte limit and whose comment comes back intact.
    if (err.empty()) {
        parse(w.bytes());
        EXPECT_EQ(acetest::extract(w.bytes()).main_comment, o.comment);
    }
}

TEST(Archive, RefusesBadInput) {
    acepack::ArchiveWriter w;
    acepack::ArchiveOptions o;
    EXPECT_NE(w.add_file("x", 0, 0, nullptr, 0), "") << "before begin";
    // Each bad option is tried with the others valid, so a refusal can only come from that one.
    // Exponents 9 and 21 are refused and 20 is taken.
    o.level = 6;
    EXPECT_NE(w.begin(o), "");
    o.level = 3;
    o.dict_bits = 9;
    EXPECT_NE(w.begin(o), "");
    o.dict_bits = 21;
    EXPECT_NE(w.begin(o), "");
    o.dict_bits = 20;
    ASSERT_EQ(w.begin(o), "");
    // Accepted names are relative, with parts joined by single backslashes. A drive, a leading or
    // trailing backslash, a . or .. part, a slash, a tab and the characters | and ? are refused.
    struct {
        const char* name;
        bool ok;
    } names[] = {
        {"a", true},         {"dir\\file.txt", true}, {"USERDIR\\x.ini", true}, {"", false},
        {"\\abs", false},    {"C:\\x", false},        {"c:x", false},           {"a\\..\\b", false},
        {"..", false},       {".\\a", false},         {"a\\\\b", false},        {"a\\", false},
        {"a/b", false},      {"a|b", false},          {"a\tb", false},          {"what?", false},
    };
    for (const auto& n : names) EXPECT_EQ(acepack::check_name(n.name).empty(), n.ok) << n.name;
    EXPECT_TRUE(acepack::check_name(std::string(259, 'n')).empty());
    EXPECT_FALSE(acepack::check_name(std::string(260, 'n')).empty());
    EXPECT_NE(w.add_file("..\\evil", 0, 0, nullptr, 0), "");
    EXPECT_EQ(w.entries(), 0u);
}

TEST(Archive, CrcRegister) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // The usual CRC-32 of abc is 0x352441C2; the register before the final inversion is its
    // complement.
    EXPECT_EQ(acepack::crc_update(0xFFFFFFFFu, abc, 3), 0xCADBBE3Du);
    EXPECT_EQ(acepack::pack_time(1980, 1, 1, 0, 0, 0), 0x00210000u);
    // The year counts from 1980 and seconds are halved: 2024 gives 44 and 58 gives 29. The date
    // fills the upper 16 bits, the time the lower.
    EXPECT_EQ(acepack::pack_time(2024, 12, 31, 23, 59, 58), (uint32_t(44 << 9 | 12 << 5 | 31) << 16) | (23u << 11 | 59u << 5 | 29u));
}

}  // namespace
