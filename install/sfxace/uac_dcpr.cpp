#include "uac_dcpr.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "globals.h"
#include "host.h"
#include "uac_crc.h"
#include "unace.h"

namespace sfxace {

uint8_t* dcpr_text;
int16_t dcpr_dic;
uint32_t dcpr_dicsiz, dcpr_dican, dcpr_dpos;
int16_t rpos, bits_rd;
uint32_t code_rd;
uint16_t dcpr_code_mn[1 << maxwd_mn], dcpr_code_lg[1 << maxwd_mn];
uint8_t dcpr_wd_mn[max_cd_mn + 1], dcpr_wd_lg[max_cd_mn + 1];
uint8_t wd_svwd[svwd_cnt];
int16_t blocksize;
uint32_t dcpr_olddist[4];
int16_t dcpr_oldnum;
uint32_t dcpr_size;
int16_t dcpr_do, dcpr_do_max;
int16_t dcpr_frst_file;

namespace {

// The entry's data has run out (a refill delivered nothing). A sound stream
// never reads far past its end; one that does is damaged and ends the entry,
// instead of decoding stale words up to a size it claims.
bool dcpr_in_end;
// Comments are decoded from the header record alone, never from the archive.
bool dcpr_comm_mode;

// Symbol and code width side by side, indexed by the next 11 bits, so that a
// symbol costs one lookup: entry = symbol << 8 | width, laid out by read_wd
// instead of the decoding tables.
uint32_t fast_mn[1 << maxwd_mn], fast_lg[1 << maxwd_mn];

constexpr uint32_t entry_bits(uint32_t e) { return e & 0xFF; }
constexpr uint32_t entry_symbol(uint32_t e) { return e >> 8; }

// makecode leaves no entry wider than the lookup; the symbol loop's bit
// budget depends on it, so it holds here whatever the tables say.
inline uint32_t fast_entry(uint16_t sym, uint8_t width) {
    return static_cast<uint32_t>(sym) << 8 | std::min<uint32_t>(width, maxwd_mn);
}

constexpr int in_words = 1024;
constexpr int refill_at = 1022;
constexpr unsigned in_bytes = in_words * 4;

// The input words are kept with their bytes in the order their bits are
// read, most significant first, so that the bits at any byte can be taken
// with one big-endian load: word i is the big-endian number at byte 4i.
inline uint8_t* in_stream() { return reinterpret_cast<uint8_t*>(buf_rd); }

inline uint32_t load_be32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}
inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

inline uint32_t word_rd(int i) { return load_be32(in_stream() + 4 * i); }

// Brings `count` bytes just delivered at byte `at` of the input (file order)
// into word order. A last word that got fewer than four bytes keeps its old
// bytes behind the new ones, as in file order.
void words_from_file(unsigned at, int count, const uint8_t* delivered) {
    uint8_t* const s = in_stream() + at;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Both words' bytes reversed: all eight reversed, the halves swapped back.
        uint64_t v;
        std::memcpy(&v, delivered + i, sizeof v);
        v = std::rotl(__builtin_bswap64(v), 32);
        std::memcpy(s + i, &v, sizeof v);
    }
    for (; i + 4 <= count; i += 4) {
        uint32_t v;
        std::memcpy(&v, delivered + i, sizeof v);
        v = __builtin_bswap32(v);
        std::memcpy(s + i, &v, sizeof v);
    }
    if (i < count) {
        uint8_t file[4];
        for (int k = 0; k < 4; k++) file[k] = s[i + 3 - k];
        std::memcpy(file, delivered + i, count - i);
        for (int k = 0; k < 4; k++) s[i + k] = file[3 - k];
    }
}

// The entry's data arrives here first, in file order.
uint8_t in_file[in_bytes];

// Reads up to `len` bytes of the entry's data into the input from byte `at`.
int read_words(unsigned at, int len) {
    const int got = read_adds_blk(in_file, len);
    if (got > 0) words_from_file(at, got, in_file);
    return got;
}

void readdat() {
    rpos -= refill_at;
    std::memmove(in_stream(), in_stream() + refill_at * 4, (in_words - refill_at) * 4);
    if (dcpr_comm_mode) return;
    if (read_words((in_words - refill_at) * 4, refill_at * 4) <= 0) dcpr_in_end = true;
}

inline uint32_t window(int pos, int bits) {
    return static_cast<uint32_t>(load_be64(in_stream() + 4 * pos) >> (32 - bits));
}

inline uint32_t peek(int n) { return code_rd >> (32 - n); }

void addbits(int n) {
    bits_rd = static_cast<int16_t>(bits_rd + n);
    rpos = static_cast<int16_t>(rpos + (bits_rd >> 5));
    bits_rd &= 31;
    if (rpos >= refill_at) readdat();
    code_rd = window(rpos, bits_rd);
}

inline uint32_t getbits(int n) {
    const uint32_t v = peek(n);
    addbits(n);
    return v;
}

// Refills the input words once the bits read have reached word 1022, as
// addbits does; `pos` and the result are byte positions in the input.
[[gnu::noinline, gnu::cold]] unsigned next_words(unsigned pos, unsigned avail) {
    const unsigned at = pos * 8 - avail;
    if (at < refill_at * 32) return pos;
    rpos = static_cast<int16_t>(at >> 5);
    readdat();
    return pos - refill_at * 4;
}

// The input position in registers, for the loops that read many codes: the
// top `avail` bits of `acc` are the next input bits (the bits below them are
// zero or the input's following bits), and `pos` is the first input byte not
// yet counted in `avail`. refill() leaves at least 56 bits without a branch on
// the count: eight bytes are loaded and as many whole ones counted as fit.
// load() and store() take the position from and give it back to rpos,
// bits_rd and code_rd.
struct bit_reader {
    // The input, held here since byte stores may change any global.
    const uint8_t* bytes;
    unsigned pos, avail;
    uint64_t acc;

    void load() {
        bytes = in_stream();
        pos = 4 * static_cast<unsigned>(rpos);  // rpos < 1022: eight bytes are there
        avail = 0;
        acc = 0;
        refill();
        take(static_cast<unsigned>(bits_rd));
    }
    void store() const {
        const unsigned at = pos * 8 - avail;
        rpos = static_cast<int16_t>(at >> 5);
        bits_rd = static_cast<int16_t>(at & 31);
        if (rpos >= refill_at) readdat();
        code_rd = window(rpos, bits_rd);
    }
    void refill() {
        uint64_t more;
        if (pos > in_bytes - 8) [[unlikely]] {
            pos = next_words(pos, avail);
            // Not yet at word 1022: the last eight bytes still hold more than
            // 64 bits from the read position on.
            more = pos > in_bytes - 8 ? load_be64(bytes + in_bytes - 8) << 8 * (pos - (in_bytes - 8))
                                      : load_be64(bytes + pos);
        } else {
            more = load_be64(bytes + pos);
        }
        acc |= more >> avail;
        pos += (63 - avail) >> 3;
        avail |= 56;
    }
    // 1 <= n <= avail
    uint32_t peek(unsigned n) const { return static_cast<uint32_t>(acc >> (64 - n)); }
    void take(unsigned n) {
        acc <<= n;
        avail -= n;
    }
    // 1 <= n <= 32
    uint32_t get(unsigned n) {
        refill();
        const uint32_t v = peek(n);
        take(n);
        return v;
    }
};

// Fills `count` entries (a power of two) with v.
inline void fill_run(uint32_t* p, uint32_t count, uint32_t v) {
    if (count < 4) {
        for (uint32_t i = 0; i < count; i++) p[i] = v;
        return;
    }
    const uint32_t four[4] = {v, v, v, v};
    for (uint32_t i = 0; i < count; i += 4) std::memcpy(p + i, four, sizeof four);
}

}  // namespace

void memset16(uint16_t* dest, uint16_t val, unsigned len) {
    while (len--) *dest++ = val;
}

void dcpr_reset() {
    // The dictionary pointer is forgotten, not released: resetglobals runs
    // before init_unace allocates a new one.
    dcpr_text = nullptr;
    dcpr_dic = 0;
    dcpr_dicsiz = dcpr_dican = dcpr_dpos = 0;
    rpos = bits_rd = 0;
    code_rd = 0;
    std::memset(dcpr_code_mn, 0, sizeof dcpr_code_mn);
    std::memset(dcpr_code_lg, 0, sizeof dcpr_code_lg);
    std::memset(dcpr_wd_mn, 0, sizeof dcpr_wd_mn);
    std::memset(dcpr_wd_lg, 0, sizeof dcpr_wd_lg);
    std::memset(wd_svwd, 0, sizeof wd_svwd);
    std::memset(sort_freq, 0, sizeof sort_freq);
    std::memset(sort_org, 0, sizeof sort_org);
    blocksize = 0;
    std::memset(dcpr_olddist, 0, sizeof dcpr_olddist);
    dcpr_oldnum = 0;
    dcpr_size = 0;
    dcpr_do = dcpr_do_max = 0;
    dcpr_frst_file = 0;
    dcpr_in_end = false;
    dcpr_comm_mode = false;
}

void dcpr_init() {
    dcpr_frst_file = 1;
    dcpr_dic = 20;
    std::free(dcpr_text);
    dcpr_text = nullptr;
    while (true) {
        dcpr_dicsiz = 1u << dcpr_dic;
        dcpr_text = static_cast<uint8_t*>(std::calloc(dcpr_dicsiz, 1));
        if (dcpr_text || dcpr_dic <= 10) break;
        dcpr_dic--;
    }
    if (!dcpr_text) f_err = 1;
    dcpr_dican = dcpr_dicsiz - 1;
}

void dcpr_init_file() {
    if (head.f.HEAD_FLAGS & ACE_PASSW) {
        install::error("\nFound passworded file. Decryption not supported.\n");
        f_err = 10;
        return;
    }
    rd_crc = 0xFFFFFFFFu;
    dcpr_size = head.f.SIZE;
    if (head.f.TECH.TYPE == 1) {
        if ((head.f.TECH.PARM & 15) + 10 > dcpr_dic || !dcpr_text || !buf_rd) {
            install::error("\nNot enough memory or dictionary of archive too large.\n");
            f_err = 1;
            return;
        }
        std::memset(buf_rd, 0, in_bytes);
        read_words(0, in_bytes);
        dcpr_in_end = false;
        code_rd = word_rd(0);
        rpos = 0;
        bits_rd = 0;
        blocksize = 0;
    }
    if (!adat.sol || dcpr_frst_file) dcpr_dpos = 0;
    dcpr_oldnum = 0;
    std::memset(dcpr_olddist, 0, sizeof dcpr_olddist);
    dcpr_frst_file = 0;
}

int read_wd(unsigned maxwd, uint16_t* code, uint8_t* wd, int max_el, uint32_t* fast) {
    std::memset(wd, 0, max_el);
    // With `fast`, `code` serves the width code alone.
    memset16(code, 0, 1u << (fast ? maxwd_svwd : maxwd));
    bit_reader in;
    in.load();
    int num_el = static_cast<int>(in.get(9));
    if (num_el > max_el) num_el = max_el;
    const int lolim = static_cast<int>(in.get(4));
    const int uplim = static_cast<int>(in.get(4));
    for (int i = 0; i <= uplim; i++) wd_svwd[i] = static_cast<uint8_t>(in.get(3));
    if (!makecode(maxwd_svwd, uplim, wd_svwd, code)) {
        in.store();
        return 0;
    }
    // The codes are differences, accumulated modulo uplim as they come (a run
    // repeats the last width); a non-zero sum is a width less lolim.
    int sum = 0;
    auto width = [&] { return static_cast<uint8_t>(sum ? sum + lolim : 0); };
    int i = 0;
    while (i <= num_el) {
        // A width code (at most 7 bits) and a run length (4 bits).
        if (in.avail < maxwd_svwd + 4) in.refill();
        const uint16_t c = code[in.peek(maxwd_svwd)];
        in.take(wd_svwd[c]);
        if (c < uplim) {
            // Both terms are below uplim, so one subtraction reduces the sum.
            sum += c;
            if (sum >= uplim) sum -= uplim;
            wd[i++] = width();
        } else {
            int l = static_cast<int>(in.peek(4)) + 4;
            in.take(4);
            while (l-- && i <= num_el) wd[i++] = width();
        }
    }
    in.store();
    if (!fast) return makecode(maxwd, num_el, wd, code);
    const int filled = lay_out_code(maxwd, num_el, wd, [&](uint32_t first, uint32_t count, uint16_t sym) {
        fill_run(fast + first, count, fast_entry(sym, wd[sym]));
    });
    if (filled < 0) return 0;
    // Entries behind the last run are what `code` held there: 0, or what the
    // width code's table left.
    for (int i = filled; i < (1 << maxwd); i++) {
        const uint16_t c = i < (1 << maxwd_svwd) ? code[i] : 0;
        fast[i] = fast_entry(c, wd[c]);
    }
    return 1;
}

int calc_dectabs() {
    if (!read_wd(maxwd_mn, dcpr_code_mn, dcpr_wd_mn, max_cd_mn, fast_mn) ||
        !read_wd(maxwd_mn, dcpr_code_lg, dcpr_wd_lg, max_cd_lg, fast_lg))
        return 0;
    blocksize = static_cast<int16_t>(getbits(15));
    return 1;
}

namespace {

inline void move8(uint8_t* text, uint32_t dst, uint32_t src) {
    uint64_t v;
    std::memcpy(&v, text + src, sizeof v);
    std::memcpy(text + dst, &v, sizeof v);
}

// Room behind a match that the wide copy may write over and then put back.
constexpr uint32_t copy_slack = 16;
// Below this position neither end of a match runs off the dictionary's end,
// nor does the wide copy's slack.
inline uint32_t copy_fast_end(uint32_t dicsiz) { return dicsiz - maxcode - copy_slack; }

// For a match closer than 8 bytes, whose bytes repeat with the period of its
// distance g: the first eight bytes are source byte j % g, and so is every
// stretch of eight that starts at a multiple of g, such as period_step[g].
constexpr uint8_t period_index[8][8] = {{},
                                        {0, 0, 0, 0, 0, 0, 0, 0},
                                        {0, 1, 0, 1, 0, 1, 0, 1},
                                        {0, 1, 2, 0, 1, 2, 0, 1},
                                        {0, 1, 2, 3, 0, 1, 2, 3},
                                        {0, 1, 2, 3, 4, 0, 1, 2},
                                        {0, 1, 2, 3, 4, 5, 0, 1},
                                        {0, 1, 2, 3, 4, 5, 6, 0}};
constexpr uint8_t period_step[8] = {0, 8, 8, 6, 8, 5, 6, 7};

// Copies a match of l bytes (2 ... maxcode) from d bytes back, giving exactly
// the bytes of a copy one byte at a time in increasing order, where a source
// overlapping the destination repeats the bytes just written. Returns the new
// write position; fast_end is copy_fast_end(dictionary size).
[[gnu::always_inline]] inline uint32_t copy_match(uint8_t* text, uint32_t dican, uint32_t fast_end, uint32_t dpos,
                                                  uint32_t d, int l) {
    uint32_t src = (dpos - d) & dican;
    if (dpos < fast_end && src < fast_end && src < dpos) [[likely]] {
        // Whole 8-byte stores, which may run up to 15 bytes past the match:
        // those bytes are saved first and put back, since a later match may
        // still read them (the dictionary's oldest bytes).
        uint8_t* const out = text + dpos;
        uint8_t saved[copy_slack];
        std::memcpy(saved, out + l, copy_slack);
        const uint32_t gap = dpos - src;
        if (gap >= 8) [[likely]] {
            // Each move reads only bytes that are final already: they lie at
            // least 8 before the end of the bytes it writes. Most matches are
            // short, so the first two moves come unconditionally.
            for (int i = 0; i < 16; i += 8) move8(text, dpos + i, src + i);
            for (int i = 16; i < l; i += 8) move8(text, dpos + i, src + i);
        } else {
            uint8_t period[8];
            for (int j = 0; j < 8; j++) period[j] = text[src + period_index[gap][j]];
            for (int i = 0; i < l; i += period_step[gap]) std::memcpy(out + i, period, sizeof period);
        }
        std::memcpy(out + l, saved, copy_slack);
        return (dpos + l) & dican;
    }
    while (l-- > 0) {
        text[dpos] = text[src];
        dpos = (dpos + 1) & dican;
        src = (src + 1) & dican;
    }
    return dpos;
}

// The rare step of the symbol loop, kept out of line so that the loop's
// state stays in registers.
[[gnu::noinline, gnu::cold]] bool next_block() {
    return calc_dectabs();
}

}  // namespace

void copystr(uint32_t d, int l) {
    dcpr_do = static_cast<int16_t>(dcpr_do + l);
    dcpr_dpos = copy_match(dcpr_text, dcpr_dican, copy_fast_end(dcpr_dicsiz), dcpr_dpos, d, l);
}

[[gnu::target_clones("arch=x86-64-v3", "default")]] void decompress() {
    // No code is wider than 11 bits.
    bit_reader in;
    uint8_t* const text = dcpr_text;
    const uint32_t dicsiz = dcpr_dicsiz, dican = dcpr_dican;
    const uint32_t fast_end = copy_fast_end(dicsiz);
    uint32_t dpos = dcpr_dpos;
    int left = dcpr_do_max - dcpr_do;  // bytes this call still produces
    // Symbols left in the block. The count is 16 bits wide: a block of 0
    // symbols runs 65536 of them.
    int sym_left = static_cast<uint16_t>(blocksize);
    uint32_t hist[4];
    std::memcpy(hist, dcpr_olddist, sizeof hist);
    int num = dcpr_oldnum;

    // The globals are written back whenever anything else may read them.
    auto store = [&] {
        in.store();
        blocksize = static_cast<int16_t>(sym_left & 0xFFFF);
        dcpr_dpos = dpos;
        dcpr_do = static_cast<int16_t>(dcpr_do_max - left);
        std::memcpy(dcpr_olddist, hist, sizeof hist);
        dcpr_oldnum = static_cast<int16_t>(num);
    };

    // Between symbols the reader holds at least 56 bits, and `e` is the entry
    // of the next symbol, looked up as soon as its bits were there.
    uint32_t e;
    auto look_ahead = [&] {
        in.refill();
        e = fast_mn[in.peek(maxwd_mn)];
    };
    in.load();
    look_ahead();
    while (left > 0) {
        if (sym_left == 0) [[unlikely]] {
            store();
            if (!next_block()) {
                dcpr_do = dcpr_do_max;
                return;
            }
            sym_left = blocksize ? static_cast<uint16_t>(blocksize) : 0x10000;
            in.load();
            look_ahead();
        }
        // A stretch of literals, as many as can come without checking any
        // limit on the way: each symbol gives at least one byte, and literals
        // alone do not reach the dictionary's end.
        uint8_t* const start = text + dpos;
        uint8_t* const end = start + std::min({left, sym_left, static_cast<int>(dicsiz - dpos)});
        uint8_t* p = start;
        // Two symbols to a refill: the 56 bits hold them and, after the
        // second, a match's extra bits (at most 21) and its length symbol.
        // Each lookup comes before the byte store and the refill, so that
        // neither is on the way from one lookup to the next.
        uint32_t c;
        while (true) {
            in.take(entry_bits(e));
            c = entry_symbol(e);
            if (c > 255) break;
            e = fast_mn[in.peek(maxwd_mn)];
            *p = static_cast<uint8_t>(c);
            if (++p == end) break;
            in.take(entry_bits(e));
            c = entry_symbol(e);
            if (c > 255) break;
            e = fast_mn[in.peek(maxwd_mn)];
            *p = static_cast<uint8_t>(c);
            in.refill();
            if (++p == end) break;
        }
        const int n = static_cast<int>(p - start);
        dpos = (dpos + n) & dican;
        left -= n;
        sym_left -= n;
        if (c <= 255) {
            in.refill();
            continue;
        }

        // A match.
        sym_left--;
        uint32_t d;
        int base;
        if (c < 260) {
            // A reused distance moves to the front; the others keep their order.
            const int k = static_cast<int>(c) - 256;
            d = hist[(num - k) & 3];
            for (int i = num - k; i < num; i++) hist[i & 3] = hist[(i + 1) & 3];
            hist[num] = d;
            base = k < 2 ? 2 : 3;
        } else {
            if (c < 262) {
                d = c - 260;
                base = 2;
            } else {
                const unsigned b = c - 261;  // extra bits: (c - 260) - 1
                d = (1u << b) + in.peek(b);
                in.take(b);
                base = 2 + (d > 255) + (d > 8191);
            }
            num = (num + 1) & 3;
            hist[num] = d;
        }
        const uint32_t el = fast_lg[in.peek(maxwd_mn)];
        in.take(entry_bits(el));
        look_ahead();
        const int len = static_cast<int>(entry_symbol(el)) + base;
        left -= len;
        dpos = copy_match(text, dican, fast_end, dpos, d + 1, len);
    }
    store();
}

int decompress_blk(uint8_t* out, unsigned len) {
    if (dcpr_in_end && rpos >= 3) {
        // Past the end of the entry's data: damaged, end the entry here.
        dcpr_size = 0;
        return 0;
    }
    const uint32_t start = dcpr_dpos;
    dcpr_do = 0;
    const int32_t left = static_cast<int32_t>(dcpr_size);
    const int32_t room = static_cast<int32_t>(len) - maxcode;
    dcpr_do_max = static_cast<int16_t>(room < left ? room : left);
    if (left <= 0 || room <= 0 || dcpr_do_max == 0) return 0;
    decompress();
    uint32_t p = start;
    int rest = dcpr_do;
    uint8_t* o = out;
    while (rest > 0) {
        const uint32_t chunk = dcpr_dicsiz - p < static_cast<uint32_t>(rest) ? dcpr_dicsiz - p : rest;
        std::memcpy(o, dcpr_text + p, chunk);
        o += chunk;
        rest -= static_cast<int>(chunk);
        p = (p + chunk) & dcpr_dican;
    }
    dcpr_size -= static_cast<uint32_t>(dcpr_do);
    return dcpr_do;
}

int unstore(uint8_t* out, unsigned len) {
    unsigned total = 0;
    int32_t l = static_cast<int32_t>(len);
    while (true) {
        int32_t n = l;
        if (static_cast<int32_t>(dcpr_size) < n) n = static_cast<int32_t>(dcpr_size);
        if (n > 1024) n = 1024;
        if (n <= 0) break;
        const int i = read_adds_blk(reinterpret_cast<uint8_t*>(buf_rd), n);
        if (i <= 0) break;
        std::memcpy(out + total, buf_rd, i);
        total += i;
        l -= i;
    }
    dcpr_size -= total;
    for (unsigned i = 0; i < total; i++) {
        dcpr_text[dcpr_dpos] = out[i];
        dcpr_dpos = (dcpr_dpos + 1) & dcpr_dican;
    }
    return static_cast<int>(total);
}

int dcpr_adds_blk(uint8_t* out, unsigned len) {
    int n;
    switch (head.f.TECH.TYPE) {
    case 0:
        n = unstore(out, len);
        break;
    case 1:
        n = decompress_blk(out, len);
        break;
    default:
        install::error("\nFile compressed with unknown method. Decompression not possible.\n");
        f_err = 10;
        n = 0;
    }
    rd_crc = getcrc(rd_crc, out, n);
    return n;
}

void dcpr_comm(int comm_size) {
    if (comm_cpr_size == 0 || !buf_rd || comm_size < 1) return;
    // Comment init: the compressed bytes become the input words.
    if (!f_err) {
        std::memset(buf_rd, 0, in_bytes);
        const int n = comm_cpr_size < static_cast<int>(in_bytes) ? comm_cpr_size : static_cast<int>(in_bytes);
        words_from_file(0, n, comm);
    }
    code_rd = word_rd(0);
    rpos = 0;
    bits_rd = 0;
    dcpr_comm_mode = true;

    int n = static_cast<int>(getbits(15));
    if (n >= comm_size) n = comm_size - 1;
    if (read_wd(maxwd_mn, dcpr_code_mn, dcpr_wd_mn, max_cd_mn)) {
        uint16_t hash[511] = {};
        int src = 0, pos = 0;
        while (true) {
            const uint16_t c = dcpr_code_mn[peek(maxwd_mn)];
            addbits(dcpr_wd_mn[c]);
            if (c < 256) {
                comm[pos++] = static_cast<uint8_t>(c);
            } else {
                for (int cnt = c - 254; cnt > 0 && pos < n; cnt--) comm[pos++] = comm[src++];
            }
            if (pos >= n) break;
            if (pos >= 2) {
                const int h = comm[pos - 2] + comm[pos - 1];
                src = hash[h];
                hash[h] = static_cast<uint16_t>(pos);
            }
        }
    }
    comm[n] = 0;
    dcpr_comm_mode = false;
}

}  // namespace sfxace
