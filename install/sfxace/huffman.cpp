#include "uac_dcpr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sfxace {

uint8_t sort_freq[566];
uint16_t sort_org[566];

namespace {

// The sort's outcome is fixed by its exchanges, so this runs the algorithm as
// written, only cheaper: scanning entry by entry mispredicts a branch at
// every stop, and most of the work is on runs of equal widths.
//
// A partition of [left, right] with pivot p exchanges the k-th entry from the
// left of width <= p with the k-th from the right of width >= p, both as the
// range was when the partition began, for as long as these pairs do not
// cross: the entries between the pair exchanged last are still the original
// ones, and the scans cannot run past that pair, which now stops both. So a
// partition takes its exchanges from bit sets of the stops, found a block of
// widths at a time.
//
// A range of equal widths stays one down the recursion, and where its
// symbols end up depends on its length alone: that order is worked out once
// per length and then applied as a whole.

constexpr int max_entries = sizeof sort_freq;
constexpr int word_bits = 64;
constexpr int max_words = (max_entries + word_bits - 1) / word_bits;
// The longest run of equal widths whose order is kept (the largest alphabet
// of the format); longer runs are partitioned into shorter ones first.
constexpr int max_kept_order = max_cd_mn + 1;

// The entries being sorted. Behind the last width there is room for reading
// a whole block of widths.
struct entries {
    uint8_t* width;
    uint16_t* symbol;

    void exchange(int a, int b) const {
        std::swap(width[a], width[b]);
        std::swap(symbol[a], symbol[b]);
    }
};

// Bit i of the block masks: w[i] <= pivot (at_most), w[i] >= pivot (at_least).
#if defined(__SSE2__)
constexpr int block = 16;
void block_stops(const uint8_t* w, uint8_t pivot, uint64_t& at_most, uint64_t& at_least) {
    const __m128i p = _mm_set1_epi8(static_cast<char>(pivot));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    // Unsigned comparisons: min(v, p) == v is v <= p, max(v, p) == v is v >= p.
    at_most = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, p), v)));
    at_least = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, p), v)));
}
#else
constexpr int block = 8;
void block_stops(const uint8_t* w, uint8_t pivot, uint64_t& at_most, uint64_t& at_least) {
    at_most = at_least = 0;
    for (int i = 0; i < block; i++) {
        at_most |= static_cast<uint64_t>(w[i] <= pivot) << i;
        at_least |= static_cast<uint64_t>(w[i] >= pivot) << i;
    }
}
#endif

// Where the scans of a range stop: bit i of left[i / 64] for entry i from the
// first (width <= pivot), bit i of right[1 + i / 64] (width >= pivot); bits
// for entries outside the range are clear. The top bit of right[0] stands
// for entry -1, so that the right stops never run out; the last entry stops
// both scans, so the left stops run out after the right ones.
struct stops {
    uint64_t left[max_words];
    uint64_t right[1 + max_words];
};

// How a range's widths compare with its pivot.
struct pivot_place {
    bool none_above;  // no width > pivot
    bool none_below;  // no width < pivot
};

pivot_place mark_stops(const uint8_t* w, int count, uint8_t pivot, stops& s) {
    s.right[0] = uint64_t{1} << (word_bits - 1);
    uint64_t above = 0, below = 0;
    for (int base = 0; base < count; base += word_bits) {
        uint64_t at_most = 0, at_least = 0;
        for (int i = 0; i < word_bits && base + i < count; i += block) {
            uint64_t m, l;
            block_stops(w + base + i, pivot, m, l);
            at_most |= m << i;
            at_least |= l << i;
        }
        const uint64_t keep = ~uint64_t{0} >> (word_bits - std::min(count - base, word_bits));
        s.left[base / word_bits] = at_most & keep;
        s.right[1 + base / word_bits] = at_least & keep;
        above |= ~at_most & keep;
        below |= ~at_least & keep;
    }
    return {above == 0, below == 0};
}

void sort_part(entries e, int left, int right, bool equal = false);

// The exchanges of a partition of w[0 ... last], sym[0 ... last] with its
// stops. Returns where the scans end, {zl, zr}.
std::pair<int, int> exchange_stops(uint8_t* w, uint16_t* sym, ptrdiff_t last, const stops& s) {
    // The stops in turn: lowest left stop, highest right stop.
    const uint64_t* lword = s.left;
    const uint64_t* rword = s.right + 1 + last / word_bits;
    ptrdiff_t lbase = 0, rbase = last / word_bits * word_bits;
    uint64_t lbits = *lword, rbits = *rword;
    ptrdiff_t pair_l = -1, pair_r = last + 1;  // the pair exchanged last
    for (;;) {
        while (lbits == 0) {
            lbits = *++lword;
            lbase += word_bits;
        }
        while (rbits == 0) {
            rbits = *--rword;
            rbase -= word_bits;
        }
        const ptrdiff_t l = lbase + std::countr_zero(lbits);
        const unsigned top = (word_bits - 1) ^ std::countl_zero(rbits);
        const ptrdiff_t r = rbase + top;
        // The scans stop at the pair exchanged last at the latest.
        if (l > r) return {static_cast<int>(std::min(l, pair_r)), static_cast<int>(std::max(r, pair_l))};
        std::swap(w[l], w[r]);
        std::swap(sym[l], sym[r]);
        // The scans go on to l + 1 and r - 1; they have met when those do not cross.
        if (r - l <= 2) return {static_cast<int>(l + 1), static_cast<int>(r - 1)};
        lbits &= lbits - 1;
        rbits ^= uint64_t{1} << top;
        pair_l = l;
        pair_r = r;
    }
}

// One partition of [left, right] with its stops, and the recursion after it.
void partition(entries e, int left, int right, const stops& s, pivot_place place) {
    auto [zl, zr] = exchange_stops(e.width + left, e.symbol + left, right - left, s);
    zl += left;
    zr += left;

    // The widths before zl are >= pivot, those after zr <= pivot (when
    // zl == zr, the scans have not looked at the one between). With the pivot
    // the largest or the smallest width, that side is all equal.
    const bool apart = zl > zr;
    if (left < zr) {
        if (left < zr - 1)
            sort_part(e, left, zr, apart && place.none_above);
        else if (e.width[left] < e.width[zr])
            e.exchange(left, zr);
    }
    if (right > zl) {
        if (zl < right - 1)
            sort_part(e, zl, right, apart && place.none_below);
        else if (e.width[zl] < e.width[right])
            e.exchange(zl, right);
    }
}

// order[i]: the entry of a run of count equal widths whose symbol the sort
// moves to i.
const std::vector<uint16_t>& equal_order(int count) {
    static std::vector<uint16_t> kept[max_kept_order + 1];
    std::vector<uint16_t>& order = kept[count];
    if (order.empty()) {
        std::vector<uint8_t> w(count + word_bits, 0);
        std::vector<uint16_t> from(count);
        for (int i = 0; i < count; i++) from[i] = static_cast<uint16_t>(i);
        stops s;
        partition({w.data(), from.data()}, 0, count - 1, s, mark_stops(w.data(), count, 0, s));
        order = std::move(from);
    }
    return order;
}

// Sorts a run of count equal widths from left, count <= max_kept_order.
void sort_equal(entries e, int left, int count) {
    const std::vector<uint16_t>& order = equal_order(count);
    static uint16_t moved[max_kept_order];
    for (int i = 0; i < count; i++) moved[i] = e.symbol[left + order[i]];
    // Plain loops for these short copies: a call of the library's copy costs
    // more here, where the decoder has just run.
    for (int i = 0; i < count; i++) e.symbol[left + i] = moved[i];
}

// Sorts [left, right], left < right, as sortrange does; `equal` when all its
// widths are known to be equal.
void sort_part(entries e, int left, int right, bool equal) {
    const int count = right - left + 1;
    if (equal && count <= max_kept_order) return sort_equal(e, left, count);
    stops s;
    const pivot_place place = mark_stops(e.width + left, count, e.width[right], s);
    if (place.none_above && place.none_below && count <= max_kept_order) return sort_equal(e, left, count);
    partition(e, left, right, s, place);
}

// The widths sortrange sorts, from the first.
uint8_t padded_width[max_entries + word_bits];

}  // namespace

void sortrange(int left, int right) {
    if (left >= right) return;
    const int count = right - left + 1;
    // Plain loops, as in sort_equal.
    for (int i = 0; i < count; i++) padded_width[i] = sort_freq[left + i];
    sort_part({padded_width, sort_org + left}, 0, count - 1);
    for (int i = 0; i < count; i++) sort_freq[left + i] = padded_width[i];
}

void quicksort(int n) {
    static constexpr auto identity = [] {
        std::array<uint16_t, max_entries> a{};
        for (int i = 0; i < max_entries; i++) a[i] = static_cast<uint16_t>(i);
        return a;
    }();
    std::copy_n(identity.begin(), n + 1, sort_org);
    sortrange(0, n);
}

int makecode(unsigned maxwd, unsigned size1_t, uint8_t* wd, uint16_t* code) {
    return lay_out_code(maxwd, size1_t, wd, [code](uint32_t first, uint32_t count, uint16_t sym) {
               std::fill_n(code + first, count, sym);
           }) >= 0;
}

void code_of_table(unsigned maxwd, unsigned size1_t, const uint8_t* wd, const uint16_t* code,
                   uint32_t* codes, uint8_t* width) {
    for (unsigned s = 0; s <= size1_t; s++) {
        codes[s] = 0;
        width[s] = 0;
    }
    // The first entry holding a symbol is the start of its run; entries are
    // written in runs, so a later entry of the same symbol never starts one.
    const uint32_t full = 1u << maxwd;
    uint32_t i = 0;
    while (i < full) {
        const uint16_t s = code[i];
        const uint8_t w = s <= size1_t ? wd[s] : 0;
        if (w == 0 || w > maxwd) {
            i++;
            continue;
        }
        if (width[s] == 0) {
            codes[s] = i >> (maxwd - w);
            width[s] = w;
        }
        i += 1u << (maxwd - w);
    }
}

}  // namespace sfxace
