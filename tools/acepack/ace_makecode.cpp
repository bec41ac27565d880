// Decoding-table layout of the extractor, needed here until its own is shared:
// the code a symbol gets is the position of its first entry in this table.
#include "ace_block.h"

#include <cstring>

namespace acepack {
namespace {

// Sorts symbols by code width, widest first, then fills the table from the narrowest used width
// upwards, so a symbol's code is where its run begins. table_layout() returns 0 if a width exceeds
// maxwd or the runs overflow the table. Each call overwrites both arrays, so calls must not
// overlap.
uint8_t sort_freq[566];
uint16_t sort_org[566];

void swap_entries(int a, int b) {
    uint8_t f = sort_freq[a];
    sort_freq[a] = sort_freq[b];
    sort_freq[b] = f;
    uint16_t o = sort_org[a];
    sort_org[a] = sort_org[b];
    sort_org[b] = o;
}

// The order among equal widths comes from these exact swaps and decides the codes, so another sort
// would not do.
void sortrange(int left, int right) {
    int zl = left, zr = right;
    uint8_t pivot = sort_freq[right];
    do {
        while (sort_freq[zl] > pivot) ++zl;
        while (sort_freq[zr] < pivot) --zr;
        if (zl <= zr) {
            swap_entries(zl, zr);
            ++zl;
            --zr;
        }
    } while (zl < zr);
    if (left < zr) {
        if (left < zr - 1)
            sortrange(left, zr);
        else if (sort_freq[left] < sort_freq[zr])
            swap_entries(left, zr);
    }
    if (right > zl) {
        if (zl < right - 1)
            sortrange(zl, right);
        else if (sort_freq[zl] < sort_freq[right])
            swap_entries(zl, right);
    }
}

}  // namespace

int table_layout(int maxwd, int size1_t, uint8_t* wd, uint16_t* code) {
    std::memcpy(sort_freq, wd, size_t(size1_t) + 1);
    if (size1_t > 0) {
        for (int i = 0; i <= size1_t; ++i) sort_org[i] = uint16_t(i);
        sortrange(0, size1_t);
    } else {
        sort_org[0] = 0;
    }
    // Ends the count of used symbols below.
    sort_freq[size1_t + 1] = 0;
    int n = 0;
    while (sort_freq[n]) ++n;
    if (n < 2) {
        wd[sort_org[0]] = 1;
        if (n == 0) n = 1;
    }
    const int full = 1 << maxwd;
    int c = 0;
    for (int i = n - 1; i >= 0 && c < full; --i) {
        if (sort_freq[i] > maxwd) return 0;
        // Shorter codes fill longer runs: with maxwd 11, width 3 takes 256 entries.
        int m = 1 << (maxwd - sort_freq[i]);
        if (c + m > full) return 0;
        for (int j = 0; j < m; ++j) code[c + j] = sort_org[i];
        c += m;
    }
    return 1;
}

}  // namespace acepack
