#include "uac_crc.h"

namespace sfxace {

uint32_t crctable[256];

void make_crctable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int j = 0; j < 8; j++) r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0u);
        crctable[i] = r;
    }
}

uint32_t getcrc(uint32_t crc, const uint8_t* addr, size_t len) {
    while (len--) crc = crctable[(crc ^ *addr++) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace sfxace
