// The ACE 1.x decoder, and the canonical code construction it shares with the
// compressor (vlace a, vlpack): whatever table makecode builds from a set of
// code widths, the compressor must send exactly those codes.
#pragma once

#include <cstdint>
#include <cstring>

namespace sfxace {

// --- Code construction (huffman.cpp, library sfxace_huffman) ---

// Table index widths and alphabet sizes of the format.
inline constexpr int maxwd_mn = 11;     // main and length symbols: 11-bit lookup
inline constexpr int maxwd_svwd = 7;    // width-code symbols: 7-bit lookup
inline constexpr int max_cd_mn = 282;   // main symbols 0 ... 282
inline constexpr int max_cd_lg = 255;   // length symbols 0 ... 255
inline constexpr int svwd_cnt = 16;     // width-code symbols 0 ... 15 at most
inline constexpr int maxcode = 259;     // longest match

// Scratch of makecode: widths being sorted, and the symbol each belongs to.
extern uint8_t sort_freq[566];
extern uint16_t sort_org[566];

// Sorts sort_freq[left ... right] into descending order, carrying sort_org
// along. Which of several equal widths ends where fixes the codes, so the
// exchange order is part of the format.
void sortrange(int left, int right);
// sort_org[i] = i for i = 0 ... n, then sortrange(0, n).
void quicksort(int n);
// Builds the 2^maxwd-entry decoding table `code` for symbols 0 ... size1_t of
// widths wd[]: symbols by increasing width from the start of the table, each
// taking 2^(maxwd - width) entries; equal widths in reverse sorted order.
// With fewer than two used symbols, the width of the one (or of symbol
// sort_org[0]) in wd[] becomes 1. Returns 1, or 0 when the widths do not fit.
// Table entries behind the last filled one are left as they were.
int makecode(unsigned maxwd, unsigned size1_t, uint8_t* wd, uint16_t* code);
// makecode's layout, handing each run of entries to fill(first, count,
// symbol) instead of writing them; the symbol's width in wd[] is final when
// its run is filled. Returns the number of entries filled, or -1 when the
// widths do not fit.
template <class Fill>
int lay_out_code(unsigned maxwd, unsigned size1_t, uint8_t* wd, Fill&& fill) {
    if (size1_t + 2 > sizeof sort_freq || maxwd > 15) return -1;
    std::memcpy(sort_freq, wd, size1_t + 1);
    if (size1_t > 0)
        quicksort(static_cast<int>(size1_t));
    else
        sort_org[0] = 0;
    sort_freq[size1_t + 1] = 0;
    // Zero widths sort last; the entry behind the last is zero.
    unsigned n = static_cast<unsigned>(
        static_cast<const uint8_t*>(std::memchr(sort_freq, 0, size1_t + 2)) - sort_freq);
    if (n < 2) {
        wd[sort_org[0]] = 1;
        if (n == 0) n = 1;
    }
    const uint32_t full = 1u << maxwd;
    uint32_t c = 0;
    for (int i = static_cast<int>(n) - 1; i >= 0 && c < full; i--) {
        if (sort_freq[i] > maxwd) return -1;
        const uint32_t m = 1u << (maxwd - sort_freq[i]);
        if (c + m > full) return -1;
        fill(c, m, sort_org[i]);
        c += m;
    }
    return static_cast<int>(c);
}
// The code each symbol gets from makecode's layout, for an encoder: the first
// table index of symbol s, shifted down by (maxwd - wd[s]); the code is sent
// most significant bit first. Symbols of width 0 (or without a table entry)
// get code 0 and width 0 in `width`. Call with the wd[] makecode was given
// (after makecode, which may have changed one width to 1).
void code_of_table(unsigned maxwd, unsigned size1_t, const uint8_t* wd, const uint16_t* code,
                   uint32_t* codes, uint8_t* width);

// The width tables a block starts with, as read_wd reads them (bits most
// significant first, numbers as unsigned binary):
//   9 bits  num_el: the table describes symbols 0 ... num_el (capped at max_el)
//   4 bits  lolim, 4 bits uplim
//   uplim+1 x 3 bits: widths of the width-code symbols 0 ... uplim
//   then symbols of the width code (7-bit table) until num_el+1 widths are
//   known: c < uplim is one width difference; c = uplim is a run of
//   get(4) + 4 zero differences.
//   With uplim > 0 the differences accumulate: wd[i] = (wd[i] + wd[i-1]) mod uplim;
//   finally every non-zero width gets lolim added.
// A block is: main table (max_el 282), length table (max_el 255), 15 bits of
// symbol count, and that many main symbols (each match followed by a length
// symbol).

// --- Decoder state and operations (uac_dcpr.cpp) ---

extern uint8_t* dcpr_text;
extern int16_t dcpr_dic;
extern uint32_t dcpr_dicsiz, dcpr_dican, dcpr_dpos;
extern int16_t rpos, bits_rd;
extern uint32_t code_rd;
extern uint16_t dcpr_code_mn[1 << maxwd_mn], dcpr_code_lg[1 << maxwd_mn];
extern uint8_t dcpr_wd_mn[max_cd_mn + 1], dcpr_wd_lg[max_cd_mn + 1];
extern uint8_t wd_svwd[svwd_cnt];
extern int16_t blocksize;
extern uint32_t dcpr_olddist[4];
extern int16_t dcpr_oldnum;
extern uint32_t dcpr_size;
extern int16_t dcpr_do, dcpr_do_max;
extern int16_t dcpr_frst_file;

void dcpr_init();
void dcpr_init_file();
int dcpr_adds_blk(uint8_t* buf, unsigned len);
void dcpr_comm(int comm_size);
// Clears the decoder's state (part of resetglobals).
void dcpr_reset();

// Internals, exposed for tests.
// With `fast`, lays out the decoder's packed table (symbol and width) there
// instead of the table in `code`, which then holds the width code's table
// alone.
int read_wd(unsigned maxwd, uint16_t* code, uint8_t* wd, int max_el, uint32_t* fast = nullptr);
int calc_dectabs();
void decompress();
void copystr(uint32_t d, int l);
int decompress_blk(uint8_t* buf, unsigned len);
int unstore(uint8_t* buf, unsigned len);
void memset16(uint16_t* dest, uint16_t val, unsigned len);

}  // namespace sfxace
