// Internals of the encoder: the bit stream, code widths and blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace acepack {

inline constexpr int main_symbols = 283;   // 0-255 literals, 256-259 reused distances, 260-282 new ones
inline constexpr int length_symbols = 256;
inline constexpr int max_width = 11;       // symbol code widths
inline constexpr int max_width_code = 7;   // widths of the width-table codes
inline constexpr int max_block = 32767;    // main symbols per block
inline constexpr int max_match = 259;

// One coded step: a main symbol, the extra bits of a new distance and, for
// matches, the length symbol.
struct Item {
    uint16_t main;
    uint8_t length;
    uint8_t nextra;
    uint32_t extra;
    bool is_match() const { return main > 255; }
};

// Length base of a match: reused distances 0 and 1 and near new ones start
// at 2, farther ones at 3 and 4.
inline int rep_base(int k) { return k < 2 ? 2 : 3; }
inline int dist_base(uint32_t dv) { return dv <= 255 ? 2 : dv <= 8191 ? 3 : 4; }
inline int bit_length(uint32_t v) { return v ? 32 - __builtin_clz(v) : 0; }

// `dv` is the distance minus one.
inline Item new_match(uint32_t dv, int len) {
    Item it{};
    if (dv < 2) {
        it.main = uint16_t(260 + dv);
    } else {
        int b = bit_length(dv);
        it.main = uint16_t(260 + b);
        it.nextra = uint8_t(b - 1);
        it.extra = dv - (1u << (b - 1));
    }
    it.length = uint8_t(len - dist_base(dv));
    return it;
}
inline Item rep_match(int k, int len) {
    Item it{};
    it.main = uint16_t(256 + k);
    it.length = uint8_t(len - rep_base(k));
    return it;
}
inline Item literal(uint8_t c) {
    Item it{};
    it.main = c;
    return it;
}

// Bits go out most significant first in 32-bit little-endian words, the way
// the decoder reads them.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
    void put(uint32_t value, int n) {
        if (n == 0) return;
        acc_ = (acc_ << n) | (value & ((n == 32) ? 0xFFFFFFFFu : ((1u << n) - 1)));
        bits_ += n;
        count_ += uint64_t(n);
        if (bits_ >= 32) {
            bits_ -= 32;
            word(uint32_t(acc_ >> bits_));
        }
    }
    void flush() {
        if (bits_ > 0) word(uint32_t(acc_ << (32 - bits_)));
        bits_ = 0;
    }
    uint64_t count() const { return count_; }

private:
    void word(uint32_t w) {
        if (!out_) return;
        uint8_t b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
        out_->insert(out_->end(), b, b + 4);
    }
    std::vector<uint8_t>* out_;  // none: only counts
    uint64_t acc_ = 0;
    int bits_ = 0;
    uint64_t count_ = 0;
};

// Huffman code widths of at most `limit` bits; a lone used symbol gets width 1.
void build_widths(const uint32_t* freq, int n, int limit, uint8_t* width);

// A code table ready to write: widths, as the decoder will hold them, and the codes.
struct Code {
    int n = 0;
    uint8_t width[main_symbols] = {};
    uint16_t code[main_symbols] = {};
};
// Widths for `freq`, and the codes that the decoder's table layout gives them.
void make_code(const uint32_t* freq, int n, Code& c);
// Writes the width table of `c` (read back by the decoder's read_wd).
void write_widths(BitWriter& bw, const Code& c);
// Bits of the width table of `c`.
uint64_t widths_cost(const Code& c);

// Writes one block (tables, count, symbols); n <= max_block.
void write_block(BitWriter& bw, const Item* items, size_t n);
// Size in bits of the block write_block would write.
uint64_t block_cost(const Item* items, size_t n);

}  // namespace acepack
