// Builds small ACE 1.x archives for tests: headers with their checksums,
// stored entries, and compressed entries from an explicit symbol list (the
// codes come from the same code construction the decoder uses).
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "globals.h"
#include "uac_crc.h"
#include "uac_dcpr.h"

namespace acetest {

using bytes = std::vector<uint8_t>;

inline void put16(bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32(bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline uint32_t crc_of(const bytes& b) {
    sfxace::make_crctable();
    return sfxace::getcrc(0xFFFFFFFFu, b.data(), b.size());
}
inline uint32_t crc_of(const std::string& s) { return crc_of(bytes(s.begin(), s.end())); }

// A block: checksum and size in front of `body` (type, flags, fields).
inline bytes block(const bytes& body, bool bad_crc = false) {
    bytes b;
    uint32_t crc = crc_of(body) & 0xFFFF;
    if (bad_crc) crc ^= 0x5A5A;
    put16(b, crc);
    put16(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline bytes main_header(uint16_t flags = 0, uint8_t vol_num = 0, const bytes& comment = {}) {
    bytes h;
    h.push_back(sfxace::MAIN_BLK);
    put16(h, flags | (comment.empty() ? 0 : sfxace::ACE_COMM));
    for (char c : std::string("**ACE**")) h.push_back(static_cast<uint8_t>(c));
    h.push_back(20);  // version to extract
    h.push_back(20);  // version created
    h.push_back(2);   // host
    h.push_back(vol_num);
    put32(h, 0x5B8A7000u);
    put16(h, 0);
    put16(h, 0);
    put32(h, 0);
    h.push_back(0);  // no creator text
    if (!comment.empty()) {
        put16(h, static_cast<uint32_t>(comment.size()));
        h.insert(h.end(), comment.begin(), comment.end());
    }
    return block(h);
}

// 2021-06-15 12:30:00
inline constexpr uint32_t default_ftime = ((41u << 9 | 6u << 5 | 15u) << 16) | (12u << 11 | 30u << 5);

struct entry {
    std::string name;
    bytes data;          // what follows the header
    uint32_t size = 0;   // uncompressed size
    uint32_t crc = 0;    // CRC32 field
    uint8_t type = 0;    // 0 stored, 1 ace1
    uint16_t parm = 10;  // dictionary exponent - 10
    uint16_t flags = 0;
    uint32_t attr = 0x20;
    uint32_t ftime = default_ftime;
    bytes comment;
};

inline bytes file_block(const entry& e, bool bad_crc = false) {
    bytes h;
    h.push_back(sfxace::FILE_BLK);
    put16(h, e.flags | sfxace::ACE_ADDSIZE | (e.comment.empty() ? 0 : sfxace::ACE_COMM));
    put32(h, static_cast<uint32_t>(e.data.size()));
    put32(h, e.size);
    put32(h, e.ftime);
    put32(h, e.attr);
    put32(h, e.crc);
    h.push_back(e.type);
    h.push_back(0);
    put16(h, e.parm);
    put16(h, 0);
    put16(h, static_cast<uint32_t>(e.name.size()));
    h.insert(h.end(), e.name.begin(), e.name.end());
    if (!e.comment.empty()) {
        put16(h, static_cast<uint32_t>(e.comment.size()));
        h.insert(h.end(), e.comment.begin(), e.comment.end());
    }
    bytes b = block(h, bad_crc);
    b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

inline entry stored(const std::string& name, const std::string& content) {
    entry e;
    e.name = name;
    e.data.assign(content.begin(), content.end());
    e.size = static_cast<uint32_t>(content.size());
    e.crc = crc_of(content);
    return e;
}

inline entry directory(const std::string& name) {
    entry e;
    e.name = name;
    e.attr = sfxace::ATTR_DIRECTORY;
    e.crc = 0xFFFFFFFFu;
    return e;
}

inline bytes archive(const std::vector<entry>& entries, uint16_t main_flags = 0) {
    bytes a = main_header(main_flags);
    for (const entry& e : entries) {
        bytes f = file_block(e);
        a.insert(a.end(), f.begin(), f.end());
    }
    return a;
}

// Bits most significant first, in 32-bit little-endian words.
struct bit_writer {
    std::vector<uint32_t> words{0};
    int used = 0;
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; i--) {
            if (used == 32) {
                words.push_back(0);
                used = 0;
            }
            if ((v >> i) & 1) words.back() |= 1u << (31 - used);
            used++;
        }
    }
    bytes data() const {
        bytes b;
        for (uint32_t w : words) put32(b, w);
        for (int i = 0; i < 8; i++) b.push_back(0);  // the reader looks one word ahead
        return b;
    }
};

// Codes of a width table, from the decoder's own table layout.
inline void codes_for(unsigned maxwd, std::vector<uint8_t> wd, std::vector<uint32_t>& codes,
                      std::vector<uint8_t>& width) {
    std::vector<uint16_t> table(1u << maxwd, 0);
    const unsigned last = static_cast<unsigned>(wd.size() - 1);
    sfxace::makecode(maxwd, last, wd.data(), table.data());
    codes.assign(wd.size(), 0);
    width.assign(wd.size(), 0);
    sfxace::code_of_table(maxwd, last, wd.data(), table.data(), codes.data(), width.data());
}

// Sends a width table as read_wd reads it: no lower limit, width differences
// mod 12 with 4-bit codes for the 13 width-code symbols, no runs.
inline void put_widths(bit_writer& bw, const std::vector<uint8_t>& wd) {
    bw.put(static_cast<uint32_t>(wd.size() - 1), 9);
    bw.put(0, 4);
    bw.put(12, 4);
    std::vector<uint8_t> sv(13, 4);
    for (int i = 0; i < 13; i++) bw.put(4, 3);
    std::vector<uint32_t> codes;
    std::vector<uint8_t> width;
    codes_for(7, sv, codes, width);
    int prev = 0;
    for (uint8_t w : wd) {
        const int x = (w - prev + 12) % 12;
        bw.put(codes[x], width[x]);
        prev = w;
    }
}

// One symbol of a compressed stream.
struct sym {
    enum kind_t { literal, new_dist, old_dist } kind;
    uint32_t value;  // byte, distance - 1, or k (0 = most recent)
    int len = 0;     // match length
};
inline sym lit(uint8_t b) { return {sym::literal, b, 0}; }
inline sym match(uint32_t distance, int len) { return {sym::new_dist, distance - 1, len}; }
inline sym again(int k, int len) { return {sym::old_dist, static_cast<uint32_t>(k), len}; }

// A compressed stream of one block (or several of at most `per_block` symbols)
// with every main symbol of width 9 and every length symbol of width 8.
inline bytes compress(const std::vector<sym>& symbols, size_t per_block = 32767) {
    bit_writer bw;
    std::vector<uint32_t> mn_code, lg_code;
    std::vector<uint8_t> mn_w, lg_w;
    const std::vector<uint8_t> mn(283, 9), lg(256, 8);
    codes_for(11, mn, mn_code, mn_w);
    codes_for(11, lg, lg_code, lg_w);
    for (size_t at = 0; at < symbols.size() || at == 0; at += per_block) {
        const size_t n = std::min(per_block, symbols.size() - at);
        put_widths(bw, mn);
        put_widths(bw, lg);
        bw.put(static_cast<uint32_t>(n), 15);
        for (size_t i = at; i < at + n; i++) {
            const sym& s = symbols[i];
            if (s.kind == sym::literal) {
                bw.put(mn_code[s.value], 9);
                continue;
            }
            int base;
            if (s.kind == sym::old_dist) {
                bw.put(mn_code[256 + s.value], 9);
                base = s.value < 2 ? 2 : 3;
            } else if (s.value < 2) {
                bw.put(mn_code[260 + s.value], 9);
                base = 2;
            } else {
                int b = 0;
                while ((s.value >> b) > 1) b++;  // s.value in [2^b, 2^(b+1))
                bw.put(mn_code[261 + b], 9);
                bw.put(s.value - (1u << b), b);
                base = s.value <= 255 ? 2 : s.value <= 8191 ? 3 : 4;
            }
            if (s.len - base < 0 || s.len - base > 255) throw std::invalid_argument("match length out of range");
            bw.put(lg_code[s.len - base], 8);
        }
        if (symbols.empty()) break;
    }
    return bw.data();
}

inline entry compressed(const std::string& name, const std::vector<sym>& symbols, const std::string& expect,
                        size_t per_block = 32767) {
    entry e;
    e.name = name;
    e.type = 1;
    e.data = compress(symbols, per_block);
    e.size = static_cast<uint32_t>(expect.size());
    e.crc = crc_of(expect);
    return e;
}

// A comment as the comment decoder reads it: length, a main width table, and
// literal symbols only.
inline bytes comment_data(const std::string& text) {
    bit_writer bw;
    bw.put(static_cast<uint32_t>(text.size()), 15);
    const std::vector<uint8_t> mn(283, 9);
    put_widths(bw, mn);
    std::vector<uint32_t> code;
    std::vector<uint8_t> w;
    codes_for(11, mn, code, w);
    for (unsigned char c : text) bw.put(code[c], 9);
    bytes b = bw.data();
    b.resize(b.size() - 8);
    return b;
}

}  // namespace acetest
