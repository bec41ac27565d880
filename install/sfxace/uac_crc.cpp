#include "uac_crc.h"

#include <bit>
#include <cstring>

namespace sfxace {

uint32_t crctable[256];

namespace {
// crc8[k][i]: the register change of byte i followed by k zero bytes, so that
// eight bytes are taken in one step; the result is the byte-wise register.
uint32_t crc8[8][256];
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

}  // namespace sfxace
