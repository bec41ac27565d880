#include "uac_dcpr.h"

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
// symbol costs one lookup: built from the decoding tables after each read.
uint32_t fast_mn[1 << maxwd_mn], fast_lg[1 << maxwd_mn];

// Table entries are symbols of their alphabet (makecode writes no others).
void pack_tables() {
    for (int i = 0; i < (1 << maxwd_mn); i++) {
        fast_mn[i] = dcpr_code_mn[i] | (static_cast<uint32_t>(dcpr_wd_mn[dcpr_code_mn[i]]) << 16);
        fast_lg[i] = dcpr_code_lg[i] | (static_cast<uint32_t>(dcpr_wd_lg[dcpr_code_lg[i]]) << 16);
    }
}

constexpr int in_words = 1024;
constexpr int refill_at = 1022;

void words_from_le(uint32_t* w, int count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i < count; i++) w[i] = __builtin_bswap32(w[i]);
    }
}

void readdat() {
    rpos -= refill_at;
    buf_rd[0] = buf_rd[refill_at];
    buf_rd[1] = buf_rd[refill_at + 1];
    if (dcpr_comm_mode) return;
    const int got = read_adds_blk(reinterpret_cast<uint8_t*>(buf_rd + 2), (in_words - 2) * 4);
    words_from_le(buf_rd + 2, (got + 3) / 4);
    if (got <= 0) dcpr_in_end = true;
}

inline uint32_t window(int pos, int bits) {
    const uint64_t two = (static_cast<uint64_t>(buf_rd[pos]) << 32) | buf_rd[pos + 1];
    return static_cast<uint32_t>(two >> (32 - bits));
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
        std::memset(buf_rd, 0, in_words * 4);
        const int got = read_adds_blk(reinterpret_cast<uint8_t*>(buf_rd), in_words * 4);
        words_from_le(buf_rd, (got + 3) / 4);
        dcpr_in_end = false;
        code_rd = buf_rd[0];
        rpos = 0;
        bits_rd = 0;
        blocksize = 0;
    }
    if (!adat.sol || dcpr_frst_file) dcpr_dpos = 0;
    dcpr_oldnum = 0;
    std::memset(dcpr_olddist, 0, sizeof dcpr_olddist);
    dcpr_frst_file = 0;
}

int read_wd(unsigned maxwd, uint16_t* code, uint8_t* wd, int max_el) {
    std::memset(wd, 0, max_el);
    memset16(code, 0, 1u << maxwd);
    int num_el = static_cast<int>(getbits(9));
    if (num_el > max_el) num_el = max_el;
    const int lolim = static_cast<int>(getbits(4));
    const int uplim = static_cast<int>(getbits(4));
    for (int i = 0; i <= uplim; i++) wd_svwd[i] = static_cast<uint8_t>(getbits(3));
    if (!makecode(maxwd_svwd, uplim, wd_svwd, code)) return 0;
    int i = 0;
    while (i <= num_el) {
        const uint16_t c = code[peek(maxwd_svwd)];
        addbits(wd_svwd[c]);
        if (c < uplim) {
            wd[i++] = static_cast<uint8_t>(c);
        } else {
            int l = static_cast<int>(getbits(4)) + 4;
            while (l-- && i <= num_el) wd[i++] = 0;
        }
    }
    if (uplim) {
        for (i = 1; i <= num_el; i++) wd[i] = static_cast<uint8_t>((wd[i] + wd[i - 1]) % uplim);
    }
    for (i = 0; i <= num_el; i++)
        if (wd[i]) wd[i] = static_cast<uint8_t>(wd[i] + lolim);
    return makecode(maxwd, num_el, wd, code);
}

int calc_dectabs() {
    if (!read_wd(maxwd_mn, dcpr_code_mn, dcpr_wd_mn, max_cd_mn) ||
        !read_wd(maxwd_mn, dcpr_code_lg, dcpr_wd_lg, max_cd_lg))
        return 0;
    blocksize = static_cast<int16_t>(getbits(15));
    return 1;
}

void copystr(uint32_t d, int l) {
    dcpr_do = static_cast<int16_t>(dcpr_do + l);
    uint32_t src = (dcpr_dpos - d) & dcpr_dican;
    uint8_t* const text = dcpr_text;
    if (dcpr_dpos < dcpr_dicsiz - maxcode && src < dcpr_dicsiz - maxcode) {
        uint32_t dst = dcpr_dpos;
        if (src > dst || dst - src >= 8) {
            // A source behind the destination by 8 or more, or ahead of it, reads
            // in 8-byte steps exactly what the byte-wise copy reads.
            while (l >= 8) {
                std::memmove(text + dst, text + src, 8);
                dst += 8;
                src += 8;
                l -= 8;
            }
        }
        while (l-- > 0) text[dst++] = text[src++];
        dcpr_dpos = dst & dcpr_dican;
    } else {
        while (l-- > 0) {
            text[dcpr_dpos] = text[src];
            dcpr_dpos = (dcpr_dpos + 1) & dcpr_dican;
            src = (src + 1) & dcpr_dican;
        }
    }
}

namespace {

// The rare steps of the symbol loop, kept out of line so that the loop's
// state stays in registers.
[[gnu::noinline, gnu::cold]] void refill_at_end(int& pos) {
    rpos = static_cast<int16_t>(pos);
    readdat();
    pos = rpos;
}

[[gnu::noinline, gnu::cold]] bool next_block() {
    if (!calc_dectabs()) return false;
    pack_tables();
    return true;
}

}  // namespace

void decompress() {
    // The hot loop keeps the bit reader in a 64-bit window of locals: the top
    // 32 bits are code_rd, `bits` of word `pos` are consumed. The state is
    // written back whenever anything else may read it.
    int bits = bits_rd;
    int pos = rpos;
    const uint32_t* words = buf_rd;
    uint64_t acc = (((static_cast<uint64_t>(words[pos]) << 32) | words[pos + 1]) << bits);
    uint32_t dpos = dcpr_dpos;
    int left = dcpr_do_max - dcpr_do;  // bytes this call still produces
    int left_in_block = blocksize;
    uint8_t* const text = dcpr_text;
    const uint32_t dican = dcpr_dican;
    const uint32_t fast_end = dcpr_dicsiz - maxcode;

    auto store = [&] {
        blocksize = static_cast<int16_t>(left_in_block);
        code_rd = static_cast<uint32_t>(acc >> 32);
        bits_rd = static_cast<int16_t>(bits);
        rpos = static_cast<int16_t>(pos);
        dcpr_dpos = dpos;
        dcpr_do = static_cast<int16_t>(dcpr_do_max - left);
    };
    auto skip = [&](int n) {
        acc <<= n;
        bits += n;
        if (bits >= 32) {
            bits -= 32;
            if (++pos >= refill_at) refill_at_end(pos);
            acc = ((static_cast<uint64_t>(words[pos]) << 32) | words[pos + 1]) << bits;
        }
    };
    auto peek = [&](int n) { return static_cast<uint32_t>(acc >> (64 - n)); };

    while (left > 0) {
        if (left_in_block == 0) {
            store();
            if (!next_block()) {
                dcpr_do = dcpr_do_max;
                return;
            }
            left_in_block = blocksize;
            bits = bits_rd;
            pos = rpos;
            acc = ((static_cast<uint64_t>(words[pos]) << 32) | words[pos + 1]) << bits;
        }
        const uint32_t e = fast_mn[peek(maxwd_mn)];
        skip(static_cast<int>(e >> 16));
        const unsigned c = e & 0xFFFF;
        // The count is 16 bits wide: a block of 0 symbols runs 65536 of them.
        left_in_block = static_cast<int16_t>(left_in_block - 1);
        if (c <= 255) {
            text[dpos] = static_cast<uint8_t>(c);
            dpos = (dpos + 1) & dican;
            left--;
            continue;
        }
        uint32_t d;
        int base;
        if (c < 260) {
            const int k = static_cast<int>(c) - 256;
            d = dcpr_olddist[(dcpr_oldnum - k) & 3];
            for (int i = dcpr_oldnum - k; i < dcpr_oldnum; i++) dcpr_olddist[i & 3] = dcpr_olddist[(i + 1) & 3];
            dcpr_olddist[dcpr_oldnum] = d;
            base = k < 2 ? 2 : 3;
        } else {
            if (c < 262) {
                d = c - 260;
                base = 2;
            } else {
                const int b = static_cast<int>(c) - 261;  // extra bits: (c - 260) - 1
                d = (1u << b) + peek(b);
                skip(b);
                base = d <= 255 ? 2 : d <= 8191 ? 3 : 4;
            }
            dcpr_oldnum = static_cast<int16_t>((dcpr_oldnum + 1) & 3);
            dcpr_olddist[dcpr_oldnum] = d;
        }
        const uint32_t le = fast_lg[peek(maxwd_mn)];
        skip(static_cast<int>(le >> 16));
        const int len = static_cast<int>(le & 0xFFFF) + base;
        // copystr, inline.
        left -= len;
        uint32_t src = (dpos - (d + 1)) & dican;
        if (dpos < fast_end && src < fast_end) {
            // 8-byte steps read exactly what the byte-wise copy reads when the
            // source is ahead of the destination or 8 or more bytes behind it.
            int l = len;
            if (src > dpos || dpos - src >= 8) {
                while (l >= 8) {
                    uint64_t v;
                    std::memcpy(&v, text + src, 8);
                    std::memcpy(text + dpos, &v, 8);
                    dpos += 8;
                    src += 8;
                    l -= 8;
                }
            }
            while (l-- > 0) text[dpos++] = text[src++];
            dpos &= dican;
        } else {
            for (int l = len; l > 0; l--) {
                text[dpos] = text[src];
                dpos = (dpos + 1) & dican;
                src = (src + 1) & dican;
            }
        }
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
        std::memset(buf_rd, 0, in_words * 4);
        const int n = comm_cpr_size < in_words * 4 ? comm_cpr_size : in_words * 4;
        std::memcpy(buf_rd, comm, n);
        words_from_le(buf_rd, (n + 3) / 4);
    }
    code_rd = buf_rd[0];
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
