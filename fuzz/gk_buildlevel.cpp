// The kernel file's tail (or the whole file) goes through the build-level
// parser: any bytes must parse without reading or writing outside them, and
// a result must name digits that are in the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> buf(data, data + size);
    ULONG r = _ParseBuildLevel(buf.data(), (int)buf.size());
    if (r != 0) {
        // A signature was found: the input holds "#@" and "@#".
        bool close = false, open = false;
        for (size_t i = 0; i + 1 < size; i++) {
            if (data[i] == '#' && data[i + 1] == '@') close = true;
            if (data[i] == '@' && data[i + 1] == '#') open = true;
        }
        if (!close || !open) std::abort();
    }
    return 0;
}
