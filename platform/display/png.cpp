// PNG files of images through libpng.
#include "display.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace display {

namespace {
// Writes images as 8-bit RGB PNG files and decodes PNG data from memory through libpng; load_png
// reads a whole file and passes it to decode_png. A libpng error runs on_png_error, which stores
// the text in the caller's PngMessage and jumps back to that caller's setjmp, where ok is still
// false and cleanup follows. The target changes only on success: save_png renames a finished
// temporary file over it, and decode_png moves its local buffers out at the end.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

struct PngMessage {
    std::string text;
};

// libpng requires that an error handler does not return, hence the jump. The error pointer must be
// a PngMessage, as both create calls arrange.
void on_png_error(png_structp png, png_const_charp msg) {
    static_cast<PngMessage*>(png_get_error_ptr(png))->text = msg ? msg : "libpng error";
    png_longjmp(png, 1);
}
// Drops warnings, which libpng's default handler would print to stderr.
void on_png_warning(png_structp, png_const_charp) {}

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};
void read_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // pos never exceeds size, so this subtraction cannot wrap. png_error does not return, so the
    // copy runs only when enough bytes remain.
    if (count > r->size - r->pos) png_error(png, "truncated data");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

// Keeps decoding within what a screen-sized picture needs.
constexpr png_uint_32 kMaxSide = 16384;
// This is 67108864 pels: 8192 x 8192 just fits, while 16384 x 16384 passes the side limit but not
// this one.
constexpr size_t kMaxPixels = size_t(64) << 20;
}  // namespace

bool save_png(const Image& image, const std::string& path, std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        set_error(error, path + ": empty image");
        return false;
    }
    // Written beside the target, so that the rename stays in one directory and a failed write
    // leaves an existing file as it was.
    std::string tmp = path + ".part";
    std::unique_ptr<FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
    if (!f) {
        set_error(error, path + ": cannot create: " + std::strerror(errno));
        return false;
    }
    PngMessage msg;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &msg, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        set_error(error, path + ": out of memory");
        return false;
    }
    std::vector<uint8_t> row(size_t(image.width) * 3);
    // Changed after setjmp, so without volatile its value would be indeterminate after a jump.
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f.get());
        png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                uint32_t p = image.at(x, y);
                row[size_t(x) * 3] = uint8_t(p >> 16);
                row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show only here. release keeps the
    // unique_ptr from closing the file a second time.
    bool closed = std::fclose(f.release()) == 0;
    if (!ok || !closed) {
        std::remove(tmp.c_str());
        set_error(error, path + ": write failed: " + (ok ? std::string(std::strerror(errno)) : msg.text));
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        set_error(error, path + ": cannot replace: " + std::strerror(errno));
        return false;
    }
    return true;
}

bool decode_png(const uint8_t* data, size_t size, Image& out, std::string* error, std::vector<uint8_t>* alpha) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        set_error(error, "not a PNG file");
        return false;
    }
    PngMessage msg;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &msg, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set_error(error, "out of memory");
        return false;
    }
    MemoryReader reader{data, size, 0};
    Image img;
    // Buffers live outside the jump so that an error never skips their destructors.
    std::vector<uint8_t> row, rgba, opacity;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, read_memory);
        // Set before png_read_info, so that oversized sides are rejected while the header is read.
        png_set_user_limits(png, kMaxSide, kMaxSide);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (size_t(w) * size_t(h) > kMaxPixels) png_error(png, "image too large");
        // Everything becomes 8-bit RGBA.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        // Adds 0xFF only where the pels have no alpha channel yet; existing opacity is kept.
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        int passes = png_set_interlace_handling(png);
        // Must follow the transformations above, as it updates the row size checked next.
        png_read_update_info(png, info);
        // The row buffers hold four bytes per pel, so a wider layout would overrun them.
        if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected pixel layout");
        img = Image(int(w), int(h));
        if (alpha) opacity.assign(size_t(w) * size_t(h), 0xFF);
        row.resize(size_t(w) * 4);
        // Interlaced files need the whole picture per pass.
        if (passes > 1) rgba.resize(size_t(w) * size_t(h) * 4);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h; ++y) {
                // Each interlace pass fills in only some pels, so rows must keep what earlier
                // passes wrote. Otherwise one row buffer serves the whole picture.
                uint8_t* r = passes > 1 ? &rgba[size_t(y) * w * 4] : row.data();
                png_read_row(png, r, nullptr);
                // Pels are complete only after the last pass.
                if (pass + 1 == passes)
                    for (png_uint_32 x = 0; x < w; ++x) {
                        img.at(int(x), int(y)) = uint32_t(r[x * 4]) << 16 | uint32_t(r[x * 4 + 1]) << 8 | r[x * 4 + 2];
                        if (alpha) opacity[size_t(y) * w + x] = r[x * 4 + 3];
                    }
            }
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        set_error(error, msg.text);
        return false;
    }
    out = std::move(img);
    if (alpha) *alpha = std::move(opacity);
    return true;
}

bool load_png(const std::string& path, Image& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        set_error(error, path + ": cannot open");
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // An empty file has size 0 and fails the length check in decode_png before its data pointer is
    // used. The reason is collected in why so that the path can go in front of it.
    if (!decode_png(bytes.data(), bytes.size(), out, &why)) {
        set_error(error, path + ": " + why);
        return false;
    }
    return true;
}

}  // namespace display
