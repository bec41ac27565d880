// Fonts through fontconfig and FreeType: faces by the names programs use,
// glyph rendering, measuring and metrics. Callers hold gpi_lock().
#pragma once

#include "gpi_internal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpi {

struct Glyph {
    int left = 0;     // from the pen to the bitmap's left column
    int top = 0;      // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pixels
    std::vector<uint8_t> coverage;  // rows * width, 0..255
};

struct Metrics {
    int ascender = 0;   // pixels above the baseline
    int descender = 0;  // pixels below it
    int line_gap = 0;
    int em = 0;
    int x_height = 0;
    int ave_width = 0;
    int max_advance = 0;
    int underline_pos = 0;   // below the baseline, positive
    int underline_size = 1;
    int strikeout_pos = 0;   // above the baseline
    int strikeout_size = 1;
    bool fixed_pitch = false;
    LONG match = 0;
    std::string family;      // the real family found ("DejaVu Sans")
};

class FontInstance;
// The instance for a font, made on first use; null when no font can be loaded.
FontInstance* font_instance(const FontKey& key);
const Metrics& font_metrics(FontInstance* f);
const Glyph& font_glyph(FontInstance* f, uint32_t codepoint);
// The font a match number stands for.
bool font_by_match(LONG match, FontKey& out);
// The family a face name maps to, and whether that is a known alias or a
// family fontconfig has.
std::string mapped_family(const std::string& face, bool* known = nullptr);

// Text in the process code page, or UTF-8 when it is valid UTF-8 with at
// least one multi-byte character. Each character keeps its byte offset.
struct TextChar {
    uint32_t cp;
    size_t offset;
    size_t length;
};
std::vector<TextChar> decode_text(const char* text, size_t len);

int text_width(FontInstance* f, const std::vector<TextChar>& chars, size_t from, size_t to);
// Draws glyphs with their pen starting at (x, baseline) in window coordinates;
// the target's surface lock is held by the caller. Halftone leaves every other
// pel alone, as disabled text shows.
int draw_glyphs(FontInstance* f, const Target& t, const RECTL& clip, LONG x, LONG baseline,
                const std::vector<TextChar>& chars, size_t from, size_t to, uint32_t rgb, bool halftone);

}  // namespace gpi
