// BMP pictures: what OS/2's and Windows' paint programs save, uncompressed.
#include "display.h"

#include <cstring>

namespace display {

namespace {

// Decodes uncompressed BMP data into 0x00RRGGBB images, reading header fields as little-endian
// through u16 and u32. decode_bmp checks the header, colour table and pel data against the input
// length before reading them, then converts row by row. decode_picture chooses between this
// decoder and decode_png by the leading bytes. Failures go through fail, which fills the optional
// message and returns false.
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(64) << 20;

}  // namespace

bool decode_bmp(const uint8_t* data, size_t size, Image& out, std::string* error) {
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return fail(error, "not a BMP file");
    size_t bits_at = u32(data + 10);
    const uint8_t* h = data + 14;
    size_t hsize = u32(h);
    if (hsize < 12 || hsize > size - 14) return fail(error, "truncated BMP header");
    int64_t w, ht;
    uint32_t bpp, compression = 0, used = 0;
    size_t entry = 4;
    if (hsize == 12) {
        w = u16(h + 4), ht = u16(h + 6), bpp = u16(h + 10);
        entry = 3;
    } else if (hsize >= 16) {
        w = int32_t(u32(h + 4)), ht = int32_t(u32(h + 8)), bpp = u16(h + 14);
        if (hsize >= 20) compression = u32(h + 16);
        if (hsize >= 36) used = u32(h + 32);
    } else {
        return fail(error, "unknown BMP header");
    }
    bool top_down = ht < 0;
    // ht is 64 bits wide, so even -2147483648 can be negated.
    if (top_down) ht = -ht;
    if (w <= 0 || ht <= 0 || w > kMaxSide || ht > kMaxSide || w * ht > kMaxPixels)
        return fail(error, "BMP size out of range");
    if (compression != 0) return fail(error, "compressed BMP files are not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return fail(error, "unsupported BMP pel depth");
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        size_t n = size_t(1) << bpp;
        // A used count of 0, or one not below n, means a full table: at 8 bits, 16 reads 16
        // entries, while 0 or 300 reads 256.
        size_t count = used && used < n ? used : n;
        size_t at = 14 + hsize;
        if (at + count * entry > size) return fail(error, "truncated BMP colour table");
        // Sized for n entries even when fewer are stored, so a pel index beyond the stored colours
        // gives black instead of reading past the table.
        palette.assign(n, 0);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = data + at + i * entry;
            palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }
    // Rows are padded to 4 bytes: 5 pels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
    // bytes.
    size_t stride = (size_t(w) * bpp + 31) / 32 * 4;
    // Testing bits_at first keeps the subtraction from wrapping.
    if (bits_at > size || stride * size_t(ht) > size - bits_at) return fail(error, "truncated BMP pels");
    Image img(static_cast<int>(w), static_cast<int>(ht));
    for (int64_t row = 0; row < ht; ++row) {
        const uint8_t* r = data + bits_at + stride * size_t(row);
        // Without a negative height the bottom row comes first: with ht 3, row 0 lands at y 2.
        int y = int(top_down ? row : ht - 1 - row);
        for (int64_t x = 0; x < w; ++x) {
            uint32_t v;
            switch (bpp) {
            // The leftmost pel sits in the highest bit: x 10 reads byte 1 shifted right by 5.
            case 1: v = palette[(r[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: v = palette[(r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: v = palette[r[x]]; break;
            case 24: v = uint32_t(r[x * 3 + 2]) << 16 | uint32_t(r[x * 3 + 1]) << 8 | r[x * 3]; break;
            default: v = uint32_t(r[x * 4 + 2]) << 16 | uint32_t(r[x * 4 + 1]) << 8 | r[x * 4]; break;
            }
            img.at(int(x), y) = v;
        }
    }
    out = std::move(img);
    return true;
}

bool decode_picture(const uint8_t* data, size_t size, Image& out, std::string* error, std::vector<uint8_t>* alpha) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (!decode_bmp(data, size, out, error)) return false;
        // The fourth byte of 32-bit pels is ignored, so BMP pictures count as fully opaque.
        if (alpha) alpha->assign(out.pixels.size(), 0xFF);
        return true;
    }
    if (size >= 8 && data[0] == 0x89 && data[1] == 'P') return decode_png(data, size, out, error, alpha);
    return fail(error, "neither a PNG nor a BMP picture");
}

}  // namespace display
