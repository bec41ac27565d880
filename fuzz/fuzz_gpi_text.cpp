// Font names (presentation parameters) and texts come from package scripts.
// Input: 4 bytes of DT_* flags, 4 signed bytes of rectangle, then the font
// name, a NUL, and the text.
#include "gpi_window.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    ULONG flags;
    std::memcpy(&flags, data, 4);
    // The top bits of the flags (no DT_* uses them) scale the rectangle out to far coordinates.
    int shift = int(flags >> 27);
    auto far = [&](uint8_t b) { return LONG(int64_t(int8_t(b)) * (int64_t(1) << shift)); };
    RECTL r{far(data[4]), far(data[5]), far(data[6]), far(data[7])};
    std::string rest(reinterpret_cast<const char*>(data + 8), size - 8);
    size_t nul = rest.find('\0');
    std::string font = rest.substr(0, nul), text = nul == std::string::npos ? "" : rest.substr(nul + 1);

    static auto surface = display::create_surface(64, 48, 0xFFFFFF);
    HPS hps = gpi_create_window_ps(surface, RECTL{-3, -2, 61, 40}, RECTL{-10, -10, 100, 100});
    gpi_set_font_name(hps, font.c_str());
    LONG cch = LONG(text.size());
    LONG used = gpi_draw_text(hps, cch, text.data(), &r, CLR_BLACK, CLR_PALEGRAY, flags);
    if (used < 0 || used > cch) __builtin_trap();
    POINTL box[TXTBOX_COUNT], at{r.xLeft, r.yBottom};
    GpiQueryTextBox(hps, cch, text.data(), TXTBOX_COUNT, box);
    GpiCharStringAt(hps, &at, cch, text.data());
    GpiDestroyPS(hps);
    return 0;
}
