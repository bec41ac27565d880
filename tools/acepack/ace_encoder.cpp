// LZ77 parsing over a dictionary of up to 1 MiB: hash chains with greedy or
// lazy matching for the fast levels, a binary-tree match finder and a
// price-driven optimal parse for the best one. The parse yields items that
// are cut into blocks by cost.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ace_block.h"
#include "acepack.h"

namespace acepack {
namespace {

// Turns the bytes of each entry into literals and matches and writes them as coded blocks.
// compress() appends the entry to a sliding window and picks a parser by level: parse_fast()
// weighs the finds of hc_find() and rep_find() position by position, while parse_optimal()
// collects match lists from bt() and lets dp() choose the cheapest path. Both append to items,
// move hist along in step, and leave the cutting into blocks to flush_blocks(). Prices in bits
// steer both parsers and must be set before a parse. The search tables hold stream positions,
// which base ties to the window, and need clear_tables() before the first search.
constexpr uint32_t nil = 0xFFFFFFFFu;

struct Params {
    int chain;    // hash-chain candidates (levels 1-4) or tree depth (level 5)
    int nice;     // a match this long is taken without looking further
    int good;     // a match this long cuts the rest of the chain search short
    bool lazy;
    int segment;  // items per unit of block splitting; 0 cuts at the block limit
};

Params params_for(int level) {
    switch (level) {
    case 1: return {4, 32, 16, false, 0};
    case 2: return {12, 64, 32, true, 0};
    case 3: return {16, 64, 24, true, 4096};
    case 4: return {256, 258, 128, true, 2048};
    default: return {64, 112, 112, true, 1024};
    }
}

inline uint32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// The product's top bits depend on all three bytes. Different bytes can share a hash, so a
// candidate found this way must still be compared.
inline uint32_t hash3(const uint8_t* p, int bits) {
    return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - bits);
}
inline uint32_t hash4(const uint8_t* p, int bits) { return (read32(p) * 2654435761u) >> (32 - bits); }

// Only reads, so a and b may overlap, as they do for distances shorter than the match. No byte at
// or past limit is read; callers keep limit within the entry.
inline int match_length(const uint8_t* a, const uint8_t* b, int limit) {
    int n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        // On a little-endian machine the lowest differing bit lies in the first differing byte: a
        // difference that starts at bit 26 gives 26 >> 3 = 3 equal bytes.
        if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

inline int max_len_for(uint32_t dv) { return dist_base(dv) + 255; }

// dv is the distance minus 1, as in History; len 0 stands for no match.
struct Match {
    uint16_t len;
    uint32_t dv;
};

// Most recent distance first; each held as distance - 1.
struct History {
    uint32_t d[4] = {0, 0, 0, 0};
    void push(uint32_t dv) {
        d[3] = d[2];
        d[2] = d[1];
        d[1] = d[0];
        d[0] = dv;
    }
    // Moves slot k to the front and keeps the order of the others: {7, 5, 3, 1} becomes {3, 7, 5,
    // 1} for k = 2.
    void use(int k) {
        uint32_t v = d[k];
        for (int i = k; i > 0; --i) d[i] = d[i - 1];
        d[0] = v;
    }
    int find(uint32_t dv) const {
        for (int k = 0; k < 4; ++k)
            if (d[k] == dv) return k;
        return -1;
    }
};

constexpr int hc_bits = 17;
constexpr size_t small_entry = 256 * 1024;
constexpr int h2_bits = 16;
constexpr int h3_bits = 16;
constexpr int h4_bits = 20;

}  // namespace

struct Encoder::State {
    int level;
    int dict_bits;
    bool solid;
    Params prm;
    uint32_t dict;  // largest distance
    // The tables cover 2^table_bits positions: the whole dictionary in solid
    // archives, else no more than the entry needs.
    int table_bits = 0;
    uint32_t mask = 0;
    int hbits = hc_bits, h4bits = h4_bits;
    bool tables_ready = false;
    std::vector<uint8_t> win;
    uint32_t base = 0;   // stream position of win[0]
    uint32_t start = 0;  // stream position of the current entry
    // One past the last position of the current entry; searches and matches stop here.
    uint32_t end = 0;
    // head gives the latest position for a hash, and prev, indexed by pos & mask, the one before
    // it. A slot in prev is reused once positions have moved on by 2^table_bits.
    std::vector<uint32_t> head, prev;                // hash chains
    // son holds two links per position: the even entry leads to strings that sort lower, the odd
    // one to strings that sort higher.
    std::vector<uint32_t> head2, head3, head4, son;  // binary tree
    std::vector<Item> items;
    std::vector<uint8_t> out;
    History hist;

    const uint8_t* at(uint32_t pos) const { return win.data() + (pos - base); }
    // Rejects empty slots, positions already dropped from the window and distances beyond the
    // dictionary. Must pass before at(cand) is used, since tables keep old positions after the
    // window has moved.
    bool valid(uint32_t cand, uint32_t pos) const {
        return cand != nil && cand >= base && cand < pos && pos - cand <= dict;
    }

    // Hash sizes follow the number of positions: 10 bits give 2^11 heads, while 20 bits give 2^17
    // for the chains and 2^20 for the tree.
    void clear_tables(int bits) {
        table_bits = bits;
        mask = (1u << bits) - 1;
        hbits = std::min(hc_bits, bits + 1);
        h4bits = std::min(h4_bits, bits + 1);
        if (level >= 5) {
            head2.assign(size_t(1) << h2_bits, nil);
            head3.assign(size_t(1) << h3_bits, nil);
            head4.assign(size_t(1) << h4bits, nil);
            son.assign(size_t(2) << bits, nil);
        } else {
            head.assign(size_t(1) << hbits, nil);
            head3.assign(size_t(1) << h3_bits, nil);
            prev.assign(size_t(1) << bits, nil);
        }
        tables_ready = true;
    }

    // ---- hash chains ----
    // Chains link positions of equal 4-byte hashes; a direct table of 3-byte
    // hashes adds the near 3-byte matches the chains cannot give.
    void hc_insert(uint32_t pos) {
        // The hash reads four bytes, so the last three positions of an entry are never entered.
        if (end - pos < 4) return;
        const uint8_t* p = at(pos);
        uint32_t h = hash4(p, hbits);
        prev[pos & mask] = head[h];
        head[h] = pos;
        head3[hash3(p, h3_bits)] = pos;
    }
    // Longest match at pos that can be coded; inserts pos.
    Match hc_find(uint32_t pos) {
        Match best{0, 0};
        const uint32_t avail = end - pos;
        if (avail < 4) return best;
        const uint8_t* p = at(pos);
        uint32_t h = hash4(p, hbits);
        uint32_t cand = head[h];
        prev[pos & mask] = cand;
        head[h] = pos;
        uint32_t h3 = hash3(p, h3_bits);
        uint32_t c3 = head3[h3];
        head3[h3] = pos;
        const int lim = int(std::min<uint32_t>(avail, max_match));
        int bestlen = 2;
        // The table keeps just the latest position for each hash, so this is a single try. It sets
        // the length the chain search has to beat.
        if (valid(c3, pos) && pos - c3 <= 8192) {
            uint32_t dv = pos - c3 - 1;
            int l = match_length(p, at(c3), std::min(lim, max_len_for(dv)));
            if (l >= 3) {
                bestlen = l;
                best = {uint16_t(l), dv};
            }
        }
        int chain = prm.chain;
        while (chain-- > 0 && valid(cand, pos) && bestlen < lim) {
            const uint8_t* q = at(cand);
            // A candidate that differs at offset bestlen cannot be longer than the best so far, so
            // one byte weeds out most work before the full comparison. The loop condition bestlen
            // < lim keeps this read inside the entry.
            if (q[bestlen] == p[bestlen] && read32(q) == read32(p)) {
                uint32_t dv = pos - cand - 1;
                int l = match_length(p, q, std::min(lim, max_len_for(dv)));
                if (l > bestlen && l >= dist_base(dv)) {
                    bestlen = l;
                    best = {uint16_t(l), dv};
                    if (l >= prm.nice) break;
                    // Quarters the remaining tries, and does so again at each later improvement:
                    // 200 left become 50.
                    if (l >= prm.good) chain >>= 2;
                }
            }
            uint32_t next = prev[cand & mask];
            // Links must lead strictly backwards. A slot overwritten by a newer position would
            // otherwise send the search forwards or round in a loop.
            if (next == nil || next >= cand) break;
            cand = next;
        }
        return best;
    }

    // ---- binary tree ----
    // Inserts pos; with `out`, also lists the matches by increasing length
    // (shortest distance for each). Returns how many.
    int bt(uint32_t pos, Match* out) {
        const uint32_t avail = end - pos;
        if (avail < 4) return 0;
        const uint8_t* p = at(pos);
        const int lim = int(std::min<uint32_t>(avail, max_match));
        int n = 0, best = 1;
        // Two bytes fill the 16-bit index exactly, so this table has no collisions, unlike the
        // hashed ones.
        uint32_t h2 = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        uint32_t h3 = hash3(p, h3_bits);
        uint32_t c2 = head2[h2], c3 = head3[h3];
        head2[h2] = pos;
        head3[h3] = pos;
        // The heads above are updated even when no list is wanted, because later positions rely on
        // them.
        if (out) {
            if (valid(c2, pos) && pos - c2 <= 256) {
                uint32_t dv = pos - c2 - 1;
                int l = match_length(p, at(c2), std::min(lim, max_len_for(dv)));
                if (l >= 2) {
                    out[n++] = {uint16_t(l), dv};
                    best = l;
                }
            }
            if (valid(c3, pos) && pos - c3 <= 8192) {
                uint32_t dv = pos - c3 - 1;
                int l = match_length(p, at(c3), std::min(lim, max_len_for(dv)));
                if (l >= 3 && l > best) {
                    out[n++] = {uint16_t(l), dv};
                    best = l;
                }
            }
        }
        uint32_t h4 = hash4(p, h4bits);
        uint32_t cur = head4[h4];
        head4[h4] = pos;
        // pos becomes the new root. ptr0 is the open link for the next string that sorts higher,
        // ptr1 for the next one that sorts lower; the descent splits the old tree between them.
        uint32_t* ptr0 = &son[2 * (pos & mask) + 1];
        uint32_t* ptr1 = &son[2 * (pos & mask)];
        int len0 = 0, len1 = 0;
        int depth = prm.chain;
        for (;;) {
            // Beyond mask the son entries of cur have been reused by a newer position. Both open
            // links are then closed with nil, which drops whatever lay deeper.
            if (depth-- <= 0 || !valid(cur, pos) || pos - cur > mask) {
                *ptr0 = *ptr1 = nil;
                break;
            }
            const uint8_t* q = at(cur);
            uint32_t* pair = &son[2 * (cur & mask)];
            // len0 and len1 are the bytes shared with the nearest higher and lower strings met so
            // far. Anything sorted between them shares at least the smaller count, so comparison
            // starts there.
            int len = std::min(len0, len1);
            if (q[len] == p[len]) {
                len += match_length(p + len, q + len, lim - len);
                if (out && len > best) {
                    uint32_t dv = pos - cur - 1;
                    // The coded length may be capped for this distance, but the uncapped len is
                    // still needed below to sort the string.
                    int l = std::min(len, max_len_for(dv));
                    if (l > best && l >= dist_base(dv)) {
                        out[n++] = {uint16_t(l), dv};
                        best = l;
                    }
                }
                // Equal up to the limit, the two strings cannot be ordered, and p[len] may lie
                // past the entry. pos inherits both subtrees and replaces cur, which is the
                // farther of the two.
                if (len >= lim) {
                    *ptr1 = pair[0];
                    *ptr0 = pair[1];
                    break;
                }
            }
            if (q[len] < p[len]) {
                *ptr1 = cur;
                ptr1 = &pair[1];
                cur = *ptr1;
                len1 = len;
            } else {
                *ptr0 = cur;
                ptr0 = &pair[0];
                cur = *ptr0;
                len0 = len;
            }
        }
        return n;
    }

    // ---- emitting ----
    void emit_literal(uint32_t pos) { items.push_back(literal(*at(pos))); }
    // Prefers a recent distance if the length fits that slot's range. Otherwise the distance is
    // pushed as new, even if it is already in the history, so the slots can hold duplicates.
    void emit_match(const Match& m) {
        for (int k = 0; k < 4; ++k)
            if (hist.d[k] == m.dv && m.len >= rep_base(k) && m.len <= rep_base(k) + 255) {
                items.push_back(rep_match(k, m.len));
                hist.use(k);
                return;
            }
        items.push_back(new_match(m.dv, m.len));
        hist.push(m.dv);
    }

    // Longest match with one of the recent distances; k is the slot.
    Match rep_find(uint32_t pos, int& slot) const {
        Match best{0, 0};
        slot = -1;
        const uint32_t avail = end - pos;
        const uint8_t* p = at(pos);
        for (int k = 0; k < 4; ++k) {
            uint32_t d = hist.d[k] + 1;
            // The distance check comes first so that p - d stays inside the window. p[1] is read
            // as well, so at least two bytes of the entry must remain at pos.
            if (pos - base < d || p[0] != p[-long(d)] || p[1] != p[1 - long(d)]) continue;
            bool seen = false;
            for (int j = 0; j < k; ++j) seen |= hist.d[j] == hist.d[k];
            // A duplicate in slot 2 or 3 is still tried, since the permitted lengths depend on the
            // slot.
            if (seen && k < 2) continue;
            int lim = int(std::min<uint32_t>(avail, uint32_t(rep_base(k) + 255)));
            int l = match_length(p, p - d, lim);
            if (l >= rep_base(k) && l > best.len) {
                best = {uint16_t(l), hist.d[k]};
                slot = k;
            }
        }
        return best;
    }

    // Bits a match saves over coding its bytes as literals, by the current prices.
    float gain(const Match& m, int slot, uint32_t pos) const {
        if (m.len == 0) return -1;
        float cost = slot >= 0 ? price_rep(slot, m.len) : price_new(m.dv, m.len);
        const uint8_t* p = at(pos);
        float lits = 0;
        // Only the first 32 bytes are priced one by one. For a match of 100 bytes the other 68
        // count as lit_avg each, which bounds the work on long matches.
        int n = std::min<int>(m.len, 32);
        for (int i = 0; i < n; ++i) lits += price_main[p[i]];
        return lits + float(m.len - n) * lit_avg - cost;
    }

    // `seeded`: the prices come from an earlier pass over the same entry.
    void parse_fast(const std::function<void(size_t)>& progress, bool seeded = false) {
        uint32_t pos = start;
        // While pending is set, pm is a match found at pos - 1 whose first byte has not been
        // emitted yet; it waits to see whether pos offers more.
        bool pending = false;
        Match pm{};
        float pgain = 0;
        uint32_t next_report = start + (1u << 20);
        if (!seeded) default_prices();
        size_t priced = items.size(), reprice = seeded ? 8192 : 256;
        auto best_at = [&](uint32_t p, float& g) {
            Match m = hc_find(p);
            int slot;
            Match r = rep_find(p, slot);
            int mk = -1;
            // Applies the same test as emit_match(), so that a chain match that will be coded with
            // a recent distance is also priced that way.
            if (m.len)
                for (int k = 0; k < 4 && mk < 0; ++k)
                    if (hist.d[k] == m.dv && m.len >= rep_base(k) && m.len <= rep_base(k) + 255) mk = k;
            float gm = gain(m, mk, p);
            float gr = gain(r, slot, p);
            // Ties go to the recent distance. With no match at all both gains are -1, and the
            // caller sees an empty match with a negative gain.
            if (gr >= gm) {
                g = gr;
                return r;
            }
            g = gm;
            return m;
        };
        // `inserted`: positions up to it are in the chains already.
        auto take = [&](const Match& m, uint32_t at_pos, uint32_t inserted) {
            emit_match(m);
            // Skips positions that hc_find() has entered, as a second insert would link a position
            // to itself and cut its chain. A held match at 99 of length 5, with 100 searched,
            // inserts 101 to 103 and goes on at 104.
            for (uint32_t q = inserted + 1; q < at_pos + m.len; ++q) hc_insert(q);
            return at_pos + m.len;
        };
        while (pos < end) {
            if (progress && pos >= next_report) {
                progress(pos - start);
                next_report = pos + (1u << 20);
                flush_blocks(false);
            }
            // Searching needs two bytes. On the last one a held match is taken as it is, and
            // without one the byte goes out as a literal.
            if (end - pos < 2) {
                if (pending) {
                    pos = take(pm, pos - 1, pos - 1);
                    pending = false;
                    continue;
                }
                emit_literal(pos++);
                continue;
            }
            // Prices follow the items coded so far: early on from few of them,
            // later from the last stretch.
            if (items.size() - priced >= reprice) {
                prices_from(items.data() + priced, items.size() - priced);
                if (reprice < 8192) reprice *= 2; else priced = items.size();
            }
            float g;
            Match m = best_at(pos, g);
            if (pending) {
                // The later match wins only if it gains strictly more. It is then held in its
                // turn, so the choice can move forward several times.
                if (g > pgain) {
                    emit_literal(pos - 1);
                    pm = m;
                    pgain = g;
                    ++pos;
                    continue;
                }
                pos = take(pm, pos - 1, pos);
                pending = false;
                continue;
            }
            if (g <= 0) {
                emit_literal(pos++);
                continue;
            }
            if (!prm.lazy || m.len >= prm.nice) {
                pos = take(m, pos, pos);
                continue;
            }
            pm = m;
            pgain = g;
            pending = true;
            ++pos;
        }
        if (pending) take(pm, end - 1, end - 1);
    }

    // ---- optimal parse ----
    struct Node {
        float cost;
        uint32_t from;
        Item item;
        History h;
    };
    float price_main[main_symbols];
    float price_len[length_symbols];
    float lit_avg = 8.f;

    void default_prices() {
        for (int i = 0; i < 256; ++i) price_main[i] = 8.5f;
        for (int i = 256; i < main_symbols; ++i) price_main[i] = i < 260 ? 5.f : 7.f;
        // Length symbol 0 starts at 2 bits and symbol 7 at 2 + 1.5 * 3 = 6.5, so longer lengths
        // look dearer until real counts exist.
        for (int i = 0; i < length_symbols; ++i) price_len[i] = 2.f + 1.5f * std::log2(float(i + 1));
        lit_avg = 8.f;
    }
    // Estimates each symbol's cost as the negative log of its share. Among 255 items, a symbol
    // seen 16 times costs 8 - 4 = 4 bits; an unseen one counts as 0.4 and costs about 9.3, so it
    // stays possible. The cap is 15 bits.
    void prices_from(const Item* it, size_t n) {
        uint32_t fm[main_symbols] = {}, fl[length_symbols] = {};
        uint32_t tm = 0, tl = 0;
        for (size_t i = 0; i < n; ++i) {
            ++fm[it[i].main];
            ++tm;
            if (it[i].is_match()) {
                ++fl[it[i].length];
                ++tl;
            }
        }
        float lm = std::log2(float(tm) + 1.f), ll = std::log2(float(tl) + 1.f);
        for (int i = 0; i < main_symbols; ++i)
            price_main[i] = std::min(lm - std::log2(fm[i] ? float(fm[i]) : 0.4f), 15.f);
        float lsum = 0, lcount = 0;
        for (int i = 0; i < 256; ++i) {
            lsum += float(fm[i]) * price_main[i];
            lcount += float(fm[i]);
        }
        lit_avg = lcount > 0 ? lsum / lcount : 8.f;
        for (int i = 0; i < length_symbols; ++i)
            price_len[i] = std::min(ll - std::log2(fl[i] ? float(fl[i]) : 0.4f), 15.f);
    }
    float price_new(uint32_t dv, int len) const {
        Item it = new_match(dv, len);
        return price_main[it.main] + float(it.nextra) + price_len[it.length];
    }
    float price_rep(int k, int len) const { return price_main[256 + k] + price_len[len - rep_base(k)]; }

    std::vector<Node> nodes;
    std::vector<Match> mbuf;
    // Matches for offset i are mbuf[mfirst[i]] up to, but not including, mbuf[mfirst[i + 1]],
    // hence the one extra entry at the end.
    std::vector<uint32_t> mfirst;
    std::vector<Item> chunk_items;

    // Finds a cheap path over n bytes from cs, leaving its items in chunk_items. Every step leads
    // forwards, so a node's cost is final when the loop reaches it. Just one history is kept per
    // offset, that of its cheapest path, so the result is the best only under that simplification.
    void dp(uint32_t cs, uint32_t n) {
        const int nice = prm.nice;
        // Matches may run past offset n; the extra nodes take those writes, and the walk back from
        // n never uses them.
        nodes.resize(size_t(n) + max_match + 1);
        for (size_t i = 0; i <= size_t(n) + max_match; ++i) nodes[i].cost = 1e30f;
        nodes[0].cost = 0;
        nodes[0].h = hist;
        auto relax = [&](uint32_t j, float c, const Item& it, uint32_t from) {
            Node& nd = nodes[j];
            if (c < nd.cost) {
                nd.cost = c;
                nd.from = from;
                nd.item = it;
            }
        };
        for (uint32_t i = 0; i < n; ++i) {
            Node& cur = nodes[i];
            if (i > 0) {
                const Node& f = nodes[cur.from];
                cur.h = f.h;
                const Item& it = cur.item;
                // Recovers the distance from the item: symbols 260 and 261 mean dv 0 and 1, and
                // symbol 263 with extra 1 means 4 + 1 = 5. Symbols 256 to 259 reuse a slot.
                if (it.main >= 260)
                    cur.h.push(it.main < 262 ? uint32_t(it.main - 260) : (1u << (it.main - 261)) + it.extra);
                else if (it.main >= 256)
                    cur.h.use(it.main - 256);
            }
            const uint32_t pos = cs + i;
            const uint8_t* p = at(pos);
            const float c = cur.cost;
            // A literal is possible everywhere, so every offset up to n can be reached.
            relax(i + 1, c + price_main[*p], literal(*p), i);
            const uint32_t avail = end - pos;
            if (avail < 2) continue;
            for (int k = 0; k < 4; ++k) {
                uint32_t d = cur.h.d[k] + 1;
                if (pos - base < d) continue;
                int lim = int(std::min<uint32_t>(avail, uint32_t(rep_base(k) + 255)));
                int l = match_length(p, p - d, lim);
                if (l < rep_base(k)) continue;
                // Trying every length of a long match at every position would be slow on
                // repetitive data, so only the full length is offered.
                if (l >= nice) {
                    relax(i + l, c + price_rep(k, l), rep_match(k, l), i);
                    continue;
                }
                for (int m = rep_base(k); m <= l; ++m) relax(i + m, c + price_rep(k, m), rep_match(k, m), i);
            }
            int prevlen = 1;
            for (uint32_t x = mfirst[i]; x < mfirst[i + 1]; ++x) {
                const Match& mt = mbuf[x];
                // The loop over the recent distances has already offered this one.
                if (cur.h.find(mt.dv) >= 0) {
                    prevlen = mt.len;
                    continue;
                }
                // Shorter lengths were covered by an earlier match at a smaller distance: after a
                // match of 4, one of 9 is tried from 5 to 9, or from its own minimum if that is
                // higher.
                int lo = std::max(prevlen + 1, dist_base(mt.dv));
                if (mt.len >= nice) lo = mt.len;
                for (int m = lo; m <= mt.len; ++m) relax(i + m, c + price_new(mt.dv, m), new_match(mt.dv, m), i);
                prevlen = mt.len;
            }
        }
        chunk_items.clear();
        uint32_t j = n;
        while (j > 0) {
            chunk_items.push_back(nodes[j].item);
            j = nodes[j].from;
        }
        std::reverse(chunk_items.begin(), chunk_items.end());
    }

    // Lists the matches of a 64 KiB chunk once, then runs dp() over them several times, each round
    // with prices taken from the previous result.
    void parse_optimal(const std::function<void(size_t)>& progress) {
        constexpr uint32_t chunk = 1u << 16;
        Match found[max_match + 8];
        default_prices();
        bool first = true;
        uint32_t cs = start;
        while (cs < end) {
            uint32_t ce = std::min(end, cs + chunk);
            mbuf.clear();
            mfirst.clear();
            uint32_t pos = cs;
            while (pos < ce) {
                mfirst.push_back(uint32_t(mbuf.size()));
                int k = bt(pos, found);
                mbuf.insert(mbuf.end(), found, found + k);
                // The positions inside a long match enter the tree but get empty lists, which
                // keeps mfirst aligned with the offsets.
                if (k > 0 && found[k - 1].len >= prm.nice) {
                    uint32_t stop = pos + found[k - 1].len;
                    for (uint32_t q = pos + 1; q < stop; ++q) {
                        mfirst.push_back(uint32_t(mbuf.size()));
                        bt(q, nullptr);
                    }
                    pos = stop;
                    // The chunk grows to the end of the match, so that the match is not cut at the
                    // border.
                    ce = std::max(ce, pos);
                } else {
                    ++pos;
                }
            }
            mfirst.push_back(uint32_t(mbuf.size()));
            const uint32_t n = ce - cs;
            // The first chunk starts from default prices and gets one round more than the later
            // ones.
            int rounds = first ? 3 : 2;
            for (int r = 0; r < rounds; ++r) {
                dp(cs, n);
                if (r + 1 < rounds) prices_from(chunk_items.data(), chunk_items.size());
            }
            first = false;
            // These prices serve the first round of the next chunk.
            prices_from(chunk_items.data(), chunk_items.size());
            // dp() only tracked histories inside its nodes; hist itself moves here, so the next
            // chunk starts from the right distances.
            for (const Item& it : chunk_items) {
                items.push_back(it);
                if (it.main >= 260)
                    hist.push(it.main < 262 ? uint32_t(it.main - 260) : (1u << (it.main - 261)) + it.extra);
                else if (it.main >= 256)
                    hist.use(it.main - 256);
            }
            cs = ce;
            if (progress) progress(cs - start);
            flush_blocks(false);
        }
    }

    // ---- blocks ----
    BitWriter* bw = nullptr;
    size_t written = 0;  // items already in blocks

    void write_range(size_t from, size_t to) {
        while (from < to) {
            size_t n = std::min<size_t>(to - from, max_block);
            write_block(*bw, items.data() + from, n);
            from += n;
        }
    }

    // Cuts the pending items into blocks: units of prm.segment items are
    // joined while one table pays less than two. Unless `final`, the last
    // stretch stays pending so that it can still join what follows.
    void flush_blocks(bool final) {
        const size_t pending = items.size() - written;
        if (!final && pending < size_t(4) * max_block) return;
        if (prm.segment == 0) {
            size_t stop = final ? items.size() : written + (pending / max_block) * max_block;
            write_range(written, stop);
            written = stop;
        } else {
            const size_t seg = size_t(prm.segment);
            // Before the end, the last max_block items are held back from cutting.
            size_t limit = final ? items.size() : items.size() - max_block;
            size_t bstart = written;
            size_t bend = std::min(limit, bstart + seg);
            uint64_t bcost = block_cost(items.data() + bstart, bend - bstart);
            while (bend < limit) {
                size_t send = std::min(limit, bend + seg);
                uint64_t scost = block_cost(items.data() + bend, send - bend);
                // A joined block must fit the item limit as well as pay off. Costs of 1000 and 900
                // are joined at 1900 or less; otherwise the first block is written and the second
                // becomes the new candidate.
                if (send - bstart <= size_t(max_block)) {
                    uint64_t mcost = block_cost(items.data() + bstart, send - bstart);
                    if (mcost <= bcost + scost) {
                        bend = send;
                        bcost = mcost;
                        continue;
                    }
                }
                write_range(bstart, bend);
                bstart = bend;
                bend = send;
                bcost = scost;
            }
            if (final) {
                write_range(bstart, bend);
                bstart = bend;
            }
            written = bstart;
        }
        if (written > (size_t(1) << 20)) {
            items.erase(items.begin(), items.begin() + long(written));
            written = 0;
        }
    }
};

Encoder::Encoder(int level, int dict_bits, bool solid) : s_(std::make_unique<State>()) {
    s_->level = std::clamp(level, 1, max_level);
    s_->dict_bits = std::clamp(dict_bits, min_dict_bits, max_dict_bits);
    s_->solid = solid;
    s_->prm = params_for(s_->level);
    s_->dict = 1u << s_->dict_bits;
}

Encoder::~Encoder() = default;

// Clearing tables_ready makes the next compress() reset the tables too; their old positions would
// otherwise point into an empty window.
void Encoder::reset() {
    s_->win.clear();
    s_->base = 0;
    s_->tables_ready = false;
}

std::vector<uint8_t> Encoder::compress(const uint8_t* data, size_t size,
                                       const std::function<void(size_t)>& progress) {
    State& s = *s_;
    // Summed in 64 bits so that the test below cannot be fooled by wrapping.
    const uint64_t next = uint64_t(s.base) + s.win.size();
    if (!s.solid || !s.tables_ready || next + size >= 0x7FFFFFFFu) {
        // Without history the tables need to reach no further than the entry;
        // positions start again at 0 (the decoder's dictionary is unaffected).
        int bits = s.dict_bits;
        // Halves the range while it still covers the entry: 5000 bytes end at 13 bits, or 8192
        // positions.
        if (!s.solid)
            while (bits > min_dict_bits && (size_t(1) << (bits - 1)) >= size) --bits;
        s.clear_tables(bits);
        s.win.clear();
        s.base = 0;
    } else if (s.win.size() > s.dict) {
        // Keeps the last dict bytes. Raising base by the same amount leaves the positions stored
        // in the tables meaningful.
        size_t drop = s.win.size() - s.dict;
        s.win.erase(s.win.begin(), s.win.begin() + long(drop));
        s.base += uint32_t(drop);
    }
    s.start = s.base + uint32_t(s.win.size());
    s.win.insert(s.win.end(), data, data + size);
    s.end = s.start + uint32_t(size);
    s.hist = History{};
    s.items.clear();
    s.written = 0;
    std::vector<uint8_t> out;
    BitWriter bw(&out);
    s.bw = &bw;
    if (s.level >= 5)
        s.parse_optimal(progress);
    else if (size <= small_entry && s.win.size() == size && s.level >= 3) {
        // A small entry is parsed twice: the first pass only learns its prices.
        s.parse_fast({});
        s.prices_from(s.items.data(), s.items.size());
        s.items.clear();
        s.hist = History{};
        // The chains still hold every position of the first pass. The second pass starts over at
        // the same positions and needs them empty.
        s.clear_tables(s.table_bits);
        // and so little data affords a deeper search.
        Params keep = s.prm;
        s.prm.chain *= 8;
        s.prm.good *= 4;
        s.parse_fast(progress, true);
        // The deeper search applies to this entry alone; a later one starts again from the level's
        // own settings.
        s.prm = keep;
    } else {
        s.parse_fast(progress);
    }
    s.flush_blocks(true);
    bw.flush();
    s.bw = nullptr;
    if (progress) progress(size);
    return out;
}

}  // namespace acepack
