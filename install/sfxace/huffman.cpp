#include "uac_dcpr.h"

#include <algorithm>
#include <utility>

namespace sfxace {

uint8_t sort_freq[566];
uint16_t sort_org[566];

namespace {

// sort_freq and sort_org side by side (width << 16 | symbol) while sorting, so
// that an exchange moves one word. Comparisons look at the width alone, so
// the exchanges are exactly those on the two arrays.
uint32_t sort_key[566];

constexpr uint32_t width_of(uint32_t key) { return key >> 16; }

void sort_keys(int left, int right) {
    int zl = left, zr = right;
    const uint32_t pivot = width_of(sort_key[right]);
    const uint32_t above = pivot << 16 | 0xFFFF;  // key > above: width > pivot
    const uint32_t below = pivot << 16;           // key < below: width < pivot
    do {
        while (sort_key[zl] > above) zl++;
        while (sort_key[zr] < below) zr--;
        if (zl <= zr) {
            std::swap(sort_key[zl], sort_key[zr]);
            zl++;
            zr--;
        }
    } while (zl < zr);
    if (left < zr) {
        if (left < zr - 1)
            sort_keys(left, zr);
        else if (width_of(sort_key[left]) < width_of(sort_key[zr]))
            std::swap(sort_key[left], sort_key[zr]);
    }
    if (right > zl) {
        if (zl < right - 1)
            sort_keys(zl, right);
        else if (width_of(sort_key[zl]) < width_of(sort_key[right]))
            std::swap(sort_key[zl], sort_key[right]);
    }
}

}  // namespace

void sortrange(int left, int right) {
    // The scans never leave [left, right]: each stops at the pivot or at an
    // entry just exchanged.
    for (int i = left; i <= right; i++) sort_key[i] = static_cast<uint32_t>(sort_freq[i]) << 16 | sort_org[i];
    sort_keys(left, right);
    for (int i = left; i <= right; i++) {
        sort_freq[i] = static_cast<uint8_t>(width_of(sort_key[i]));
        sort_org[i] = static_cast<uint16_t>(sort_key[i]);
    }
}

void quicksort(int n) {
    for (int i = 0; i <= n; i++) sort_org[i] = static_cast<uint16_t>(i);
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
