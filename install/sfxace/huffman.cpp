#include "uac_dcpr.h"

#include <algorithm>
#include <utility>

namespace sfxace {

uint8_t sort_freq[566];
uint16_t sort_org[566];

static void xchg(int a, int b) {
    std::swap(sort_freq[a], sort_freq[b]);
    std::swap(sort_org[a], sort_org[b]);
}

void sortrange(int left, int right) {
    int zl = left, zr = right;
    const uint8_t pivot = sort_freq[right];
    do {
        while (sort_freq[zl] > pivot) zl++;
        while (sort_freq[zr] < pivot) zr--;
        if (zl <= zr) {
            xchg(zl, zr);
            zl++;
            zr--;
        }
    } while (zl < zr);
    if (left < zr) {
        if (left < zr - 1)
            sortrange(left, zr);
        else if (sort_freq[left] < sort_freq[zr])
            xchg(left, zr);
    }
    if (right > zl) {
        if (zl < right - 1)
            sortrange(zl, right);
        else if (sort_freq[zl] < sort_freq[right])
            xchg(zl, right);
    }
}

void quicksort(int n) {
    for (int i = 0; i <= n; i++) sort_org[i] = static_cast<uint16_t>(i);
    sortrange(0, n);
}

int makecode(unsigned maxwd, unsigned size1_t, uint8_t* wd, uint16_t* code) {
    if (size1_t + 2 > sizeof sort_freq || maxwd > 15) return 0;
    for (unsigned i = 0; i <= size1_t; i++) sort_freq[i] = wd[i];
    if (size1_t > 0)
        quicksort(static_cast<int>(size1_t));
    else
        sort_org[0] = 0;
    sort_freq[size1_t + 1] = 0;
    unsigned n = 0;
    while (sort_freq[n]) n++;
    if (n < 2) {
        wd[sort_org[0]] = 1;
        if (n == 0) n = 1;
    }
    const uint32_t full = 1u << maxwd;
    uint32_t c = 0;
    for (int i = static_cast<int>(n) - 1; i >= 0 && c < full; i--) {
        if (sort_freq[i] > maxwd) return 0;
        const uint32_t m = 1u << (maxwd - sort_freq[i]);
        if (c + m > full) return 0;
        std::fill_n(code + c, m, sort_org[i]);
        c += m;
    }
    return 1;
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
