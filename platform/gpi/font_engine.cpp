// Fonts through fontconfig and FreeType.
#include "font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace gpi {

// One font file at one pixel size, with the glyphs rendered so far. It owns its FreeType face, so
// it must be destroyed before the FreeType library is shut down.
class FontInstance {
public:
    FT_Face face = nullptr;
    Metrics metrics;
    // Filled on demand by font_glyph. Growth of an unordered_map does not move its elements, so
    // references already handed out stay valid.
    std::unordered_map<uint32_t, Glyph> glyphs;
    ~FontInstance() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 0x7F can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Holds both libraries and the two caches. `instances` owns the fonts; `by_key` maps each
// requested name, style and size to one of them without owning it, so several requests can share
// an instance.
struct Engine {
    FT_Library ft = nullptr;
    FcConfig* fc = nullptr;
    // Instances by (file, index, px); match numbers by first use.
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<FontInstance>> instances;
    std::map<std::tuple<std::string, bool, bool, int>, FontInstance*> by_key;
    // Grows only, so a match number stays valid once given out.
    std::vector<FontKey> match_keys;  // match number - 1

    Engine() {
        // Null marks a failed start, and font_instance() then returns null.
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
        fc = FcInitLoadConfigAndFonts();
    }
    ~Engine() {
        // Order matters: the instances release their faces, which needs the FreeType library still
        // open.
        by_key.clear();
        instances.clear();
        if (ft) FT_Done_FreeType(ft);
        if (fc) FcConfigDestroy(fc);
        FcFini();
    }
};
Engine& engine() {
    static Engine e;
    return e;
}

// `face` must be written in lower case, because it is compared with the lowered request.
struct Alias {
    const char* face;
    const char* family;
};
constexpr Alias kAliases[] = {
    {"warpsans", "DejaVu Sans"},
    {"helv", "DejaVu Sans"},
    {"helvetica", "DejaVu Sans"},
    {"system proportional", "DejaVu Sans"},
    {"system vio", "DejaVu Sans Mono"},
    {"system monospaced", "DejaVu Sans Mono"},
    {"courier", "DejaVu Sans Mono"},
    {"tms rmn", "DejaVu Serif"},
    {"times new roman", "DejaVu Serif"},
};

// Finds the font file for a family and style.
bool find_file(const std::string& family, bool bold, bool italic, std::string& file, int& index,
               std::string* found_family) {
    Engine& e = engine();
    // Without a configuration nothing is found and the outputs stay as they were.
    if (!e.fc) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitution steps before a match: the first applies the configured
    // rules, the second fills in properties still missing.
    FcConfigSubstitute(e.fc, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // Gives the closest font and not necessarily the one asked for, which is why the family really
    // found can be returned.
    FcPattern* match = FcFontMatch(e.fc, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* path = nullptr;
    FcChar8* fam = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        // The string belongs to `match`, so it is copied before the pattern is destroyed below.
        file = reinterpret_cast<const char*>(path);
        // A collection file holds several faces; the index picks one, and 0 serves when none is
        // given.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (found_family && FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
            *found_family = reinterpret_cast<const char*>(fam);
    }
    FcPatternDestroy(match);
    return ok;
}

// Rounds FreeType's 26.6 fixed point, 64 units to the pixel, to whole pixels: 95 gives 1 and 100
// gives 2.
int round26(FT_Pos v) { return int((v + 32) >> 6); }

// Needs the pixel size set on the face beforehand, since the scaled metrics are read from it.
void fill_metrics(FontInstance& f, int px) {
    FT_Face face = f.face;
    Metrics& m = f.metrics;
    m.em = px;
    m.ascender = round26(face->size->metrics.ascender);
    // FreeType counts below the baseline as negative; the sign is turned so that the depth is
    // positive.
    m.descender = -round26(face->size->metrics.descender);
    int height = round26(face->size->metrics.height);
    // What the line height has beyond ascender and descender: 20 with 15 and 4 leaves 1. Rounding
    // the three separately can give a small negative rest, which becomes 0.
    m.line_gap = std::max(0, height - m.ascender - m.descender);
    m.max_advance = round26(face->size->metrics.max_advance);
    m.fixed_pitch = FT_IS_FIXED_WIDTH(face);
    // Converts font design units to pixels. With 2048 units per em at 16 px, an underline position
    // of -200 becomes 1.56 and is rounded to 2 below the baseline.
    double scale = double(px) / face->units_per_EM;
    m.underline_pos = std::max(1, int(-face->underline_position * scale + 0.5));
    m.underline_size = std::max(1, int(face->underline_thickness * scale + 0.5));
    // The table is null for a font that lacks it; the two fallbacks below then supply the values,
    // 8 and 4 at 16 px.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        m.x_height = int(os2->sxHeight * scale + 0.5);
        m.strikeout_pos = int(os2->yStrikeoutPosition * scale + 0.5);
        m.strikeout_size = std::max(1, int(os2->yStrikeoutSize * scale + 0.5));
    }
    if (m.x_height <= 0) m.x_height = px / 2;
    if (m.strikeout_pos <= 0) m.strikeout_pos = m.x_height / 2;
}

}  // namespace

// Aliases are tried first and count as known without asking fontconfig. A name without an alias
// comes back unchanged.
std::string mapped_family(const std::string& face, bool* known) {
    std::string l = lower(face);
    for (const Alias& a : kAliases)
        if (l == a.face) {
            if (known) *known = true;
            return a.family;
        }
    if (known) {
        // A successful match proves nothing by itself, as fontconfig substitutes a near font. The
        // name counts as known only if the family found equals it, ignoring case.
        std::string file, found;
        int index = 0;
        *known = find_file(face, false, false, file, index, &found) && lower(found) == l;
    }
    return face;
}

// Looks up the request, then the file it resolves to, and loads a font only if both caches miss.
// The instance belongs to the engine, so callers must not delete it.
FontInstance* font_instance(const FontKey& key) {
    Engine& e = engine();
    if (!e.ft) return nullptr;
    // The clamped size is used in both cache keys, so requests for 0 px and 1 px share one entry.
    int px = std::clamp(key.px, 1, 512);
    auto k = std::make_tuple(lower(key.face), key.bold, key.italic, px);
    if (auto it = e.by_key.find(k); it != e.by_key.end()) return it->second;
    std::string family = mapped_family(key.face), file;
    int index = 0;
    FontInstance* inst = nullptr;
    // If the search for the mapped family yields no file, DejaVu Sans is tried before giving up.
    if (find_file(family, key.bold, key.italic, file, index, nullptr) ||
        find_file("DejaVu Sans", key.bold, key.italic, file, index, nullptr)) {
        // Names that resolve to one file share an instance: "Helv" and "Helvetica" at the same
        // size and style both map to DejaVu Sans. They share its match number too.
        auto ik = std::make_tuple(file, index, px);
        auto it = e.instances.find(ik);
        if (it == e.instances.end()) {
            auto f = std::make_unique<FontInstance>();
            // If either call fails, the unique_ptr drops the instance, and its destructor closes
            // the face if it was opened.
            if (FT_New_Face(e.ft, file.c_str(), index, &f->face) == 0 && FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(px)) == 0) {
                fill_metrics(*f, px);
                f->metrics.family = f->face->family_name ? f->face->family_name : family;
                FontKey mk = key;
                mk.px = px;
                // Pushed only after the font has loaded, so a failed load uses no number. The key
                // keeps the face name of the first request, with the clamped size.
                e.match_keys.push_back(mk);
                // The size after the push, so the first font gets 1 and 0 is left to mean no
                // match.
                f->metrics.match = LONG(e.match_keys.size());
                // Average width: the lower-case letters and the blank, as text mostly is.
                int sum = 0;
                for (uint32_t c : std::string("abcdefghijklmnopqrstuvwxyz ")) sum += font_glyph(f.get(), c).advance;
                // Adding 13, half of the 27 characters, rounds to the nearest: a sum of 200 gives
                // 7 and 203 gives 8. The loop has also put these glyphs into the cache.
                f->metrics.ave_width = (sum + 13) / 27;
                it = e.instances.emplace(ik, std::move(f)).first;
            } else {
                it = e.instances.end();
            }
        }
        if (it != e.instances.end()) inst = it->second.get();
    }
    // Only successes are remembered, so a request that failed is searched again next time.
    if (inst) e.by_key[k] = inst;
    return inst;
}

const Metrics& font_metrics(FontInstance* f) { return f->metrics; }

// Renders a character on first use and keeps it. If loading or rendering fails, an empty glyph
// with no advance is cached, so the attempt is not repeated.
const Glyph& font_glyph(FontInstance* f, uint32_t cp) {
    auto it = f->glyphs.find(cp);
    if (it != f->glyphs.end()) return it->second;
    Glyph g;
    // Gives 0 for a character the font lacks, which loads the font's missing-glyph shape.
    FT_UInt index = FT_Get_Char_Index(f->face, cp);
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(f->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        // The slot is reused by the next load on this face, so everything needed is copied out of
        // it.
        FT_GlyphSlot s = f->face->glyph;
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = int(s->bitmap.width);
        g.rows = int(s->bitmap.rows);
        g.advance = round26(s->advance.x);
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                // Grey bitmaps give coverage directly. One-bit bitmaps hold the leftmost pixel in
                // the top bit, so x = 10 reads bit 5 of byte 1 and becomes 0 or 255. Other pixel
                // modes leave the glyph transparent. Rows are `pitch` bytes apart, which can be
                // more than the width.
                uint8_t v = 0;
                if (s->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    v = s->bitmap.buffer[y * s->bitmap.pitch + x];
                else if (s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (s->bitmap.buffer[y * s->bitmap.pitch + (x >> 3)] >> (7 - (x & 7))) & 1 ? 255 : 0;
                g.coverage[size_t(y) * size_t(g.width) + size_t(x)] = v;
            }
    }
    return f->glyphs.emplace(cp, std::move(g)).first->second;
}

bool font_by_match(LONG match, FontKey& out) {
    Engine& e = engine();
    // Zero, negative and unissued numbers are refused and `out` is left alone.
    if (match <= 0 || size_t(match) > e.match_keys.size()) return false;
    out = e.match_keys[size_t(match) - 1];
    return true;
}

// Makes two passes: the first only checks the form, the second decodes. A single malformed
// sequence sends the whole text through the code page, so the two encodings are not mixed in one
// string.
std::vector<TextChar> decode_text(const char* text, size_t len) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::vector<TextChar> out;
    // UTF-8 only when every byte above 0x7F is part of a well-formed sequence.
    bool utf8 = false, valid = true;
    for (size_t i = 0; i < len && valid;) {
        unsigned char c = p[i];
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray 0x80.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Also refuses a sequence cut off by the end of the text, and the lead bytes 0xC0 and
        // 0xC1, which could only encode plain ASCII in two bytes.
        if (n == 0 || i + n > len || (n == 2 && c < 0xC2)) {
            valid = false;
            break;
        }
        for (size_t k = 1; k < n; ++k)
            if ((p[i + k] & 0xC0) != 0x80) valid = false;
        // Pure ASCII text leaves this false and goes through the code page branch.
        if (n > 1) utf8 = true;
        i += n;
    }
    if (utf8 && valid) {
        for (size_t i = 0; i < len;) {
            unsigned char c = p[i];
            size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            // The mask strips the length bits from the lead byte: for two bytes it is 0x1F, so C3
            // A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
            uint32_t cp = n == 1 ? c : c & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) cp = cp << 6 | (p[i + k] & 0x3F);
            out.push_back({cp, i, n});
            i += n;
        }
    } else {
        // One byte is one character here, so offset and index agree.
        for (size_t i = 0; i < len; ++i) out.push_back({display::cp850_to_unicode(p[i]), i, 1});
    }
    return out;
}

// `from` and `to` are character indexes, not byte offsets, and an end past the text is cut. It
// adds the same advances that draw_glyphs moves its pen by, so measured and drawn widths agree.
int text_width(FontInstance* f, const std::vector<TextChar>& chars, size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to && i < chars.size(); ++i) w += font_glyph(f, chars[i].cp).advance;
    return w;
}

int draw_glyphs(FontInstance* f, const Target& t, const RECTL& clip, LONG x, LONG baseline,
                const std::vector<TextChar>& chars, size_t from, size_t to, uint32_t rgb, bool halftone) {
    LONG pen = x;
    // The part common to the caller's clip and the target's; right and top edges are exclusive.
    RECTL c{std::max(clip.xLeft, t.clip.xLeft), std::max(clip.yBottom, t.clip.yBottom),
            std::min(clip.xRight, t.clip.xRight), std::min(clip.yTop, t.clip.yTop)};
    uint32_t fr = rgb >> 16, fg = (rgb >> 8) & 0xFF, fb = rgb & 0xFF;
    for (size_t i = from; i < to && i < chars.size(); ++i) {
        const Glyph& g = font_glyph(f, chars[i].cp);
        for (int gy = 0; gy < g.rows; ++gy) {
            // y grows upwards while glyph rows run downwards. With baseline 100 and top 9, row 0
            // lands on 108, row 8 on the baseline's own line and row 9 just below it.
            LONG y = baseline + g.top - 1 - gy;
            if (y < c.yBottom || y >= c.yTop) continue;
            for (int gx = 0; gx < g.width; ++gx) {
                LONG px = pen + g.left + gx;
                if (px < c.xLeft || px >= c.xRight) continue;
                uint32_t a = g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)];
                if (!a) continue;
                // Keeps only pels whose x + y is even, a checkerboard tied to the window and not
                // to each glyph.
                if (halftone && ((px + y) & 1)) continue;
                uint32_t* d = t.pixel(px, y);
                if (!d) continue;
                uint32_t dr = *d >> 16, dg = (*d >> 8) & 0xFF, db = *d & 0xFF;
                // Mixes text and background by coverage, with 127 added to round: white at
                // coverage 128 over black gives 32767 / 255 = 128. Coverage 255 replaces the old
                // colour entirely.
                dr = (fr * a + dr * (255 - a) + 127) / 255;
                dg = (fg * a + dg * (255 - a) + 127) / 255;
                db = (fb * a + db * (255 - a) + 127) / 255;
                *d = dr << 16 | dg << 8 | db;
            }
        }
        // Moves on even if the glyph was clipped away, so later glyphs keep their places and the
        // returned width covers the whole range.
        pen += g.advance;
    }
    return int(pen - x);
}

}  // namespace gpi
