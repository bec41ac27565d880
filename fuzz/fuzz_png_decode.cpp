// PNG pictures come from packages (bitmap resources) and reference files.
#include "display.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    display::Image img;
    std::string error;
    if (display::decode_png(data, size, img, &error)) {
        if (size_t(img.width) * size_t(img.height) != img.pixels.size()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
