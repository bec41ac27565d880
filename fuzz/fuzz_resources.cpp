// Installers carry a resource table behind their packages, and each entry is
// a PNG or BMP picture: both come from whoever built the installer.
#include <cstdint>
#include <cstdlib>

#include "display.h"
#include "gpi_resfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<resfile::Entry> entries;
    std::string error;
    if (!resfile::parse(data, size, entries, &error) && (error.empty() || !entries.empty())) std::abort();
    // The whole input as a picture, and each entry's.
    entries.push_back({resfile::Bitmap, 0, std::vector<uint8_t>(data, data + size)});
    for (const auto& e : entries) {
        display::Image img;
        std::vector<uint8_t> alpha;
        std::string why;
        if (display::decode_picture(e.data.data(), e.data.size(), img, &why, &alpha)) {
            if (size_t(img.width) * size_t(img.height) != img.pixels.size() || alpha.size() != img.pixels.size())
                std::abort();
        } else if (why.empty()) {
            std::abort();
        }
    }
    return 0;
}
