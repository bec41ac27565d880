/*
 * Turns a run of items into one compressed block: it counts the symbols, derives Huffman widths
 * within a limit, takes the codes from the decoder's own table builder, and writes two width
 * tables, the item count and the items. block_cost follows the same steps without writing the
 * items, so a change to the format in write_block must be repeated there. Nothing is kept between
 * blocks except the bit position in the caller's BitWriter.
 */
#include "ace_block.h"

#include "uac_dcpr.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace acepack {

// Unused symbols get width 0. There must be at most 2^limit used symbols, or no set of widths fits
// and the shortening loop below cannot end properly.
void build_widths(const uint32_t* freq, int n, int limit, uint8_t* width) {
    std::fill(width, width + n, uint8_t(0));
    std::vector<std::pair<uint32_t, int>> syms;
    for (int i = 0; i < n; ++i)
        if (freq[i]) syms.emplace_back(freq[i], i);
    if (syms.empty()) return;
    if (syms.size() == 1) {
        width[syms[0].second] = 1;
        return;
    }
    // Ties are ordered by symbol index, so equal input gives equal widths.
    std::sort(syms.begin(), syms.end());
    const int m = int(syms.size());
    // In-place Huffman code lengths over ascending frequencies (Moffat and Katajainen).
    std::vector<uint32_t> a(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) a[i] = syms[i].first;
    // s is the next unused leaf, r the next unused inner node and t the node being made. Each step
    // joins the two smallest; a consumed inner node's slot then holds the index of its parent.
    int s = 0, r = 0;
    for (int t = 0; t < m - 1; ++t) {
        if (s >= m || (r < t && a[r] < a[s])) {
            a[t] = a[r];
            a[r] = uint32_t(t);
            ++r;
        } else {
            a[t] = a[s];
            ++s;
        }
        if (s >= m || (r < t && a[r] < a[s])) {
            a[t] += a[r];
            a[r] = uint32_t(t);
            ++r;
        } else {
            a[t] += a[s];
            ++s;
        }
    }
    // The root has depth 0. Parents lie at higher indexes, so going downward finds each parent's
    // depth already known.
    a[m - 2] = 0;
    for (int t = m - 3; t >= 0; --t) a[t] = a[a[t]] + 1;
    // Turns inner node depths into leaf depths: at each depth, the places not taken by inner nodes
    // are leaves, dealt from the most frequent symbol down. Frequencies 1, 1, 2, 4 end as lengths
    // 3, 3, 2, 1.
    int avail = 1, used = 0, depth = 0, t = m - 2, x = m - 1;
    while (avail > 0) {
        while (t >= 0 && a[t] == uint32_t(depth)) {
            ++used;
            --t;
        }
        while (avail > used) {
            a[x] = uint32_t(depth);
            --x;
            --avail;
        }
        avail = 2 * used;
        ++depth;
        used = 0;
    }
    // Clamp to the limit and lengthen the longest codes below it until the
    // code fits again; lengths are then dealt out by frequency.
    int count[33] = {};
    for (int i = 0; i < m; ++i) ++count[std::min<uint32_t>(a[i], 32)];
    for (int l = limit + 1; l <= 32; ++l) {
        count[limit] += count[l];
        count[l] = 0;
    }
    // Code space used, in units of the longest code; it fits up to 2^limit. With limit 2, lengths
    // 3, 3, 2, 1 are clamped to 2, 2, 2, 1 and use 5 of 4 units. Lengthening the 1 to 2 frees one
    // unit, and the code fits.
    int64_t kraft = 0;
    for (int l = 1; l <= limit; ++l) kraft += int64_t(count[l]) << (limit - l);
    while (kraft > (int64_t(1) << limit)) {
        int l = limit - 1;
        while (count[l] == 0) --l;
        --count[l];
        ++count[l + 1];
        kraft -= int64_t(1) << (limit - l - 1);
    }
    // syms is in ascending order of frequency, so the rarest symbols take the longest widths.
    int i = 0;
    for (int l = limit; l >= 1; --l)
        for (int k = 0; k < count[l]; ++k) width[syms[i++].second] = uint8_t(l);
}

namespace {

int last_used(const Code& c) {
    int last = -1;
    for (int i = 0; i < c.n; ++i)
        if (c.width[i]) last = i;
    return last;
}

// The code of every used symbol is where the decoder's table puts it.
void assign_codes(int maxwd, int num_el, uint8_t* width, uint16_t* code) {
    // num_el is the index of the last symbol, not a count, so the loop below includes it.
    uint16_t table[1 << max_width] = {};
    if (!sfxace::makecode(unsigned(maxwd), unsigned(num_el), width, table))
        throw std::logic_error("acepack: widths do not fit");
    uint32_t codes[main_symbols];
    uint8_t got[main_symbols];
    sfxace::code_of_table(unsigned(maxwd), unsigned(num_el), width, table, codes, got);
    for (int s = 0; s <= num_el; ++s) {
        // A symbol missing from the table could never be decoded, so this stops the encoder
        // instead of writing such a block.
        if (got[s] != width[s]) throw std::logic_error("acepack: symbol without a code");
        code[s] = uint16_t(codes[s]);
    }
}

}  // namespace

void make_code(const uint32_t* freq, int n, Code& c) {
    c.n = n;
    build_widths(freq, n, max_width, c.width);
    int last = last_used(c);
    // With no symbol in use, as for lengths in a block of literals, symbol 0 gets a width so that
    // there is still a valid table to write.
    if (last < 0) {
        c.width[0] = 1;
        last = 0;
    }
    assign_codes(max_width, last, c.width, c.code);
}

void write_widths(BitWriter& bw, const Code& c) {
    const int num_el = last_used(c);
    int minw = 99, maxw = 0;
    for (int i = 0; i <= num_el; ++i)
        if (c.width[i]) {
            minw = std::min<int>(minw, c.width[i]);
            maxw = std::max<int>(maxw, c.width[i]);
        }
    // Shifts the used widths to start at 1 and leaves 0 for unused symbols. Widths 3, 0, 5 give
    // lolim 2 and uplim 4, values 1, 0, 3 and differences 1, 3, 3 modulo 4.
    const int lolim = minw - 1;
    const int uplim = maxw - lolim + 1;
    // Widths go as differences of their offsets from lolim; uplim codes a run of
    // 4 to 19 zero differences.
    struct Token {
        uint8_t sym, run;
    };
    std::vector<Token> tokens;
    std::vector<uint8_t> d(size_t(num_el) + 1);
    int prev = 0;
    for (int i = 0; i <= num_el; ++i) {
        int v = c.width[i] ? c.width[i] - lolim : 0;
        d[i] = uint8_t((v - prev + uplim) % uplim);
        prev = v;
    }
    for (int i = 0; i <= num_el;) {
        if (d[i] == 0) {
            int r = 0;
            while (i + r <= num_el && d[i + r] == 0) ++r;
            i += r;
            while (r >= 4) {
                int l = std::min(r, 19);
                // Shortens a run that would leave 1 to 3 zeros, too few for another run token: 21
                // zeros become 17 and 4, not 19 and two single ones.
                if (r - l > 0 && r - l < 4 && l > 4) l = std::max(4, r - 4);
                tokens.push_back({uint8_t(uplim), uint8_t(l - 4)});
                r -= l;
            }
            for (; r > 0; --r) tokens.push_back({0, 0});
        } else {
            tokens.push_back({d[i], 0});
            ++i;
        }
    }
    uint32_t freq[16] = {};
    for (const Token& t : tokens) ++freq[t.sym];
    uint8_t wsv[16] = {};
    uint16_t csv[16] = {};
    build_widths(freq, uplim + 1, max_width_code, wsv);
    assign_codes(max_width_code, uplim, wsv, csv);

    bw.put(uint32_t(num_el), 9);
    bw.put(uint32_t(lolim), 4);
    bw.put(uint32_t(uplim), 4);
    // Three bits are enough because these widths are limited to 7.
    for (int i = 0; i <= uplim; ++i) bw.put(wsv[i], 3);
    for (const Token& t : tokens) {
        bw.put(csv[t.sym], wsv[t.sym]);
        if (t.sym == uplim) bw.put(t.run, 4);
    }
}

uint64_t widths_cost(const Code& c) {
    // With no output vector the writer only counts, so the cost comes from the very code that
    // writes the table.
    BitWriter counter(nullptr);
    write_widths(counter, c);
    return counter.count();
}

namespace {

// Adds to fm and fl without clearing them, so callers pass zeroed arrays; extra is reset here.
void count_items(const Item* items, size_t n, uint32_t* fm, uint32_t* fl, uint64_t& extra) {
    extra = 0;
    for (size_t i = 0; i < n; ++i) {
        ++fm[items[i].main];
        if (items[i].is_match()) {
            ++fl[items[i].length];
            extra += items[i].nextra;
        }
    }
}

}  // namespace

void write_block(BitWriter& bw, const Item* items, size_t n) {
    uint32_t fm[main_symbols] = {}, fl[length_symbols] = {};
    uint64_t extra;
    count_items(items, n, fm, fl, extra);
    Code cm, cl;
    make_code(fm, main_symbols, cm);
    make_code(fl, length_symbols, cl);
    write_widths(bw, cm);
    write_widths(bw, cl);
    // 15 bits hold at most 32767, which is why a block may not have more items.
    bw.put(uint32_t(n), 15);
    for (size_t i = 0; i < n; ++i) {
        const Item& it = items[i];
        bw.put(cm.code[it.main], cm.width[it.main]);
        if (it.is_match()) {
            // The extra distance bits go between the main symbol and the length symbol, and the
            // decoder must read them in that order.
            bw.put(it.extra, it.nextra);
            bw.put(cl.code[it.length], cl.width[it.length]);
        }
    }
}

uint64_t block_cost(const Item* items, size_t n) {
    uint32_t fm[main_symbols] = {}, fl[length_symbols] = {};
    uint64_t bits;
    count_items(items, n, fm, fl, bits);
    Code cm, cl;
    make_code(fm, main_symbols, cm);
    make_code(fl, length_symbols, cl);
    // The 15 is the item count field. Padding from a later flush is not included.
    bits += widths_cost(cm) + widths_cost(cl) + 15;
    for (int i = 0; i < main_symbols; ++i) bits += uint64_t(fm[i]) * cm.width[i];
    for (int i = 0; i < length_symbols; ++i) bits += uint64_t(fl[i]) * cl.width[i];
    return bits;
}

}  // namespace acepack
