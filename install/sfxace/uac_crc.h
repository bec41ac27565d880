#pragma once

#include <cstddef>
#include <cstdint>

namespace sfxace {

// Reflected CRC-32 (polynomial 0xEDB88320). The register starts at 0xFFFFFFFF
// and is never inverted: an archive stores the complement of the usual CRC-32,
// and headers compare the low 16 bits.
extern uint32_t crctable[256];
void make_crctable();
uint32_t getcrc(uint32_t crc, const uint8_t* addr, size_t len);

}  // namespace sfxace
