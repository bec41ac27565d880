#include "uac_crc.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SFXACE_CLMUL_CRC 1
#endif

namespace sfxace {

uint32_t crctable[256];

namespace {
// crc8[k][i]: the register change of byte i followed by k zero bytes, so that
// eight bytes are taken in one step; the result is the byte-wise register.
uint32_t crc8[8][256];

uint32_t crc_tables(uint32_t crc, const uint8_t* addr, size_t len) {
    if constexpr (std::endian::native == std::endian::little) {
        while (len >= 8) {
            uint32_t lo, hi;
            std::memcpy(&lo, addr, 4);
            std::memcpy(&hi, addr + 4, 4);
            lo ^= crc;
            crc = crc8[7][lo & 0xFF] ^ crc8[6][(lo >> 8) & 0xFF] ^ crc8[5][(lo >> 16) & 0xFF] ^ crc8[4][lo >> 24] ^
                  crc8[3][hi & 0xFF] ^ crc8[2][(hi >> 8) & 0xFF] ^ crc8[1][(hi >> 16) & 0xFF] ^ crc8[0][hi >> 24];
            addr += 8;
            len -= 8;
        }
    }
    while (len--) crc = crctable[(crc ^ *addr++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef SFXACE_CLMUL_CRC
#define SFXACE_CLMUL [[gnu::target("pclmul,sse4.1")]]

SFXACE_CLMUL inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The two halves of x times their constants in k, added to `next`.
SFXACE_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The register over len bytes (len >= 64, a multiple of 16) by carry-less
// multiplication: four 128-bit lanes are folded forward 64 bytes at a time,
// then into one lane, which is reduced to 32 bits (Barrett). The constants are
// powers of x modulo the reflected polynomial: x^(4*128+32) and x^(4*128-32)
// mod P, x^(128+32) and x^(128-32) mod P, x^64 mod P; then P itself and
// floor(x^64 / P), all bit-reflected.
SFXACE_CLMUL uint32_t crc_clmul(uint32_t crc, const uint8_t* buf, size_t len) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(buf + 16), x3 = load(buf + 32), x4 = load(buf + 48);
    buf += 64;
    len -= 64;
    for (; len >= 64; buf += 64, len -= 64) {
        x1 = fold(x1, k1k2, load(buf));
        x2 = fold(x2, k1k2, load(buf + 16));
        x3 = fold(x3, k1k2, load(buf + 32));
        x4 = fold(x4, k1k2, load(buf + 48));
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; len >= 16; buf += 16, len -= 16) x1 = fold(x1, k3k4, load(buf));

    // 128 bits to 64, then to 32 + 32.
    x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2);
    // Barrett reduction to the 32-bit remainder.
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

const bool have_clmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

}  // namespace

void make_crctable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int j = 0; j < 8; j++) r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0u);
        crctable[i] = r;
    }
    for (int i = 0; i < 256; i++) {
        crc8[0][i] = crctable[i];
        for (int k = 1; k < 8; k++) crc8[k][i] = (crc8[k - 1][i] >> 8) ^ crctable[crc8[k - 1][i] & 0xFF];
    }
}

uint32_t getcrc(uint32_t crc, const uint8_t* addr, size_t len) {
#ifdef SFXACE_CLMUL_CRC
    if (have_clmul && len >= 64) {
        const size_t whole = len & ~size_t{15};
        crc = crc_clmul(crc, addr, whole);
        addr += whole;
        len -= whole;
    }
#endif
    return crc_tables(crc, addr, len);
}

}  // namespace sfxace
