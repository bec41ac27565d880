// A plain decoder of the compressed format written from its rules, used to
// check the compressor bit for bit until the extractor's decoder can be used.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "uac_dcpr.h"

namespace reftest {

class Bits {
public:
    explicit Bits(const std::vector<uint8_t>& d) : d_(d) {}
    // Loads eight bytes starting at the one that holds pos_, shifts out the pos_ % 8 bits already
    // used and keeps the top n. n has to be 1 to 32: with 0 the final shift would be by 64, which
    // is undefined, so get() returns early for it.
    uint32_t peek(int n) const {
        uint64_t v = 0;
        for (int i = 0; i < 64; i += 8) v = v << 8 | byte_at(pos_ / 8 + i / 8);
        return uint32_t((v << (pos_ % 8)) >> (64 - n));
    }
    void skip(int n) { pos_ += uint64_t(n); }
    uint32_t get(int n) {
        if (n == 0) return 0;
        uint32_t v = peek(n);
        skip(n);
        return v;
    }
    uint64_t pos() const { return pos_; }

private:
    // Byte k of the bit stream: words are little-endian, read from the top bit.
    uint8_t byte_at(uint64_t k) const {
        // Mirrors the index within each 4-byte word: k = 0 reads byte 3, k = 3 byte 0, k = 4 byte
        // 7. Bytes past the end read as 0, so peeking near the end of the data works.
        uint64_t w = k / 4, b = 3 - k % 4;
        uint64_t i = w * 4 + b;
        return i < d_.size() ? d_[i] : 0;
    }
    const std::vector<uint8_t>& d_;
    uint64_t pos_ = 0;
};

// max_el is the highest symbol index, not a count: 282 goes with 283 widths.
inline void read_wd(Bits& in, int maxwd, uint16_t* code, uint8_t* wd, int max_el) {
    for (int i = 0; i < max_el; ++i) wd[i] = 0;
    for (int i = 0; i < (1 << maxwd); ++i) code[i] = 0;
    int num_el = int(in.get(9));
    if (num_el > max_el) num_el = max_el;
    int lolim = int(in.get(4)), uplim = int(in.get(4));
    uint8_t sv[16] = {};
    uint16_t svc[128] = {};
    for (int i = 0; i <= uplim; ++i) sv[i] = uint8_t(in.get(3));
    if (!sfxace::makecode(7, unsigned(uplim), sv, svc)) throw std::runtime_error("bad width-code table");
    for (int i = 0; i <= num_el;) {
        int c = svc[in.peek(7)];
        in.skip(sv[c]);
        if (c < uplim) {
            wd[i++] = uint8_t(c);
        } else {
            // The value uplim is no width but announces a run of 4 to 19 zero widths, cut off at
            // num_el.
            int l = int(in.get(4)) + 4;
            while (l-- && i <= num_el) wd[i++] = 0;
        }
    }
    // Widths are stored as differences modulo uplim: with uplim 5, a 3 after a width of 4 gives (3
    // + 4) % 5 = 2.
    if (uplim > 0)
        for (int i = 1; i <= num_el; ++i) wd[i] = uint8_t((wd[i] + wd[i - 1]) % uplim);
    for (int i = 0; i <= num_el; ++i)
        if (wd[i]) wd[i] = uint8_t(wd[i] + lolim);
    if (!sfxace::makecode(unsigned(maxwd), unsigned(num_el), wd, code)) throw std::runtime_error("bad width table");
}

// Decodes `size` bytes into `dict` (the stream so far, for solid archives).
// `blocks`, when given, receives the symbol count of every block.
inline void decode(const std::vector<uint8_t>& data, size_t size, std::vector<uint8_t>& dict,
                   std::vector<int>* blocks = nullptr) {
    Bits in(data);
    uint16_t cmn[2048], clg[2048];
    uint8_t wmn[283] = {}, wlg[283] = {};
    uint32_t old[4] = {};
    int oldnum = 0;
    int blocksize = 0;
    const size_t stop = dict.size() + size;
    while (dict.size() < stop) {
        // Since Bits supplies zeros past the end, a damaged stream would go on decoding; this ends
        // it after 64 bits of slack.
        if (in.pos() > data.size() * 8 + 64) throw std::runtime_error("decoding ran past the data");
        if (blocksize == 0) {
            read_wd(in, 11, cmn, wmn, 282);
            read_wd(in, 11, clg, wlg, 255);
            blocksize = int(in.get(15));
            if (blocks) blocks->push_back(blocksize);
            continue;
        }
        int c = cmn[in.peek(11)];
        in.skip(wmn[c]);
        --blocksize;
        if (c < 256) {
            dict.push_back(uint8_t(c));
            continue;
        }
        uint32_t d;
        int base;
        if (c < 260) {
            int k = c - 256;
            d = old[(oldnum - k) & 3];
            // Moves the reused distance to the newest place and the later ones back by one. With
            // oldnum 3, slots A B C D and k = 2, B is taken and the slots become A C D B.
            for (int i = oldnum - k; i < oldnum; ++i) old[i & 3] = old[(i + 1) & 3];
            old[oldnum & 3] = d;
            base = k < 2 ? 2 : 3;
        } else {
            int b = c - 260;
            // d is the distance minus 1. b = 5 means 16 plus four more bits, so 16 to 31.
            d = b < 2 ? uint32_t(b) : (1u << (b - 1)) + in.get(b - 1);
            base = d <= 255 ? 2 : d <= 8191 ? 3 : 4;
            oldnum = (oldnum + 1) & 3;
            old[oldnum] = d;
        }
        int s = clg[in.peek(11)];
        in.skip(wlg[s]);
        size_t len = size_t(s + base);
        if (d + 1 > dict.size()) throw std::runtime_error("distance before the start");
        // Copying byte by byte lets a match overlap its own output: d = 0 repeats the last byte.
        for (size_t i = 0; i < len; ++i) dict.push_back(dict[dict.size() - d - 1]);
    }
    if (dict.size() != stop) throw std::runtime_error("last match runs past the end");
}

inline std::string decode_comment(const std::vector<uint8_t>& data) {
    Bits in(data);
    size_t n = in.get(15);
    uint16_t cmn[2048];
    uint8_t wmn[283] = {};
    read_wd(in, 11, cmn, wmn, 282);
    std::string out(n, '\0');
    uint16_t seen[511] = {};
    size_t src = 0, pos = 0;
    while (pos < n) {
        int c = cmn[in.peek(11)];
        in.skip(wmn[c]);
        if (c < 256) {
            out[pos++] = char(c);
        } else {
            // Symbols 256 to 282 copy 2 to 28 bytes. No distance is stored: src is where the text
            // went on after the last byte pair with the same sum, or 0 if there was none. Sums
            // reach 510, hence the 511 entries of seen.
            for (int l = c - 254; l > 0 && pos < n; --l) out[pos++] = out[src++];
        }
        if (pos >= n) break;
        if (pos >= 2) {
            unsigned h = unsigned(uint8_t(out[pos - 2])) + uint8_t(out[pos - 1]);
            src = seen[h];
            seen[h] = uint16_t(pos);
        }
    }
    return out;
}

}  // namespace reftest
