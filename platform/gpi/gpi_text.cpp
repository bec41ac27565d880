// Fonts of presentation spaces, character strings and the WinDrawText routine.
#include "font_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace gpi {

namespace {
// Converts at 96 dpi, where adding 36, half the divisor, rounds to the nearest pixel. 9 points
// give 900 / 72 = 12 pixels and 8 points give 804 / 72 = 11.
int points_to_px(int points) { return (points * 96 + 36) / 72; }

bool iequals(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips " Bold" / " Italic" that font metrics add to a face name.
void split_style(std::string& face, bool& bold, bool& italic) {
    // Repeats until a pass strips nothing, so the styles may come in either order. "Helv Bold
    // Italic" loses " Italic" in the first pass and " Bold" in the second. The size test keeps a
    // name that is nothing but a suffix from becoming empty.
    for (bool again = true; again;) {
        again = false;
        for (const char* suffix : {" Bold", " Italic"}) {
            size_t n = std::strlen(suffix);
            if (face.size() > n && iequals(face.substr(face.size() - n), suffix)) {
                face.resize(face.size() - n);
                (suffix[1] == 'B' ? bold : italic) = true;
                again = true;
            }
        }
    }
}
}  // namespace

FontKey default_font() {
    FontKey k;
    k.face = "WarpSans";
    k.px = points_to_px(9);
    return k;
}

// Reads names such as "9.WarpSans.Bold.Italic": a point size, a face, then attributes in any order
// and letter case. The outputs are written only on success, so a caller's font survives a bad
// name.
bool parse_font_name(const char* name, FontKey& out, int* points) {
    if (!name) return false;
    const char* p = name;
    int size = 0;
    while (*p >= '0' && *p <= '9') {
        size = size * 10 + (*p++ - '0');
        // Checked after each digit, so a long run of digits is refused before the number can
        // overflow.
        if (size > 999) return false;
    }
    if (p == name || *p != '.' || size == 0) return false;
    std::string rest(p + 1);
    FontKey k;
    size_t dot = rest.find('.');
    k.face = rest.substr(0, dot);
    if (k.face.empty() || k.face.size() >= FACESIZE) return false;
    while (dot != std::string::npos) {
        size_t next = rest.find('.', dot + 1);
        std::string attr = rest.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
        // An empty attribute, as left by a trailing dot, and "Normal" change nothing. An unknown
        // word rejects the whole name.
        if (iequals(attr, "Bold")) k.bold = true;
        else if (iequals(attr, "Italic")) k.italic = true;
        else if (iequals(attr, "Underscore")) k.underscore = true;
        else if (iequals(attr, "Strikeout")) k.strikeout = true;
        else if (!attr.empty() && !iequals(attr, "Normal")) return false;
        dot = next;
    }
    split_style(k.face, k.bold, k.italic);
    k.px = points_to_px(size);
    if (points) *points = size;
    out = k;
    return true;
}

std::string font_name_of(const FontKey& key) {
    // Undoes points_to_px with rounding: 12 pixels give 912 / 96 = 9 points. Pixel rounding shifts
    // a size by at most 0.375 point, so a parsed size comes back unchanged.
    int points = (key.px * 72 + 48) / 96;
    std::string s = std::to_string(points) + "." + key.face;
    if (key.bold) s += ".Bold";
    if (key.italic) s += ".Italic";
    if (key.underscore) s += ".Underscore";
    if (key.strikeout) s += ".Strikeout";
    return s;
}

// Picks the font for text calls: the PS's own one, unless a character set that exists in logfonts
// is selected. In that case a match number is tried first, and one that finds no font falls
// through to the face name and character box.
FontKey effective_font(Ps& ps) {
    if (ps.charset == LCID_DEFAULT) return ps.font;
    auto it = ps.logfonts.find(ps.charset);
    if (it == ps.logfonts.end()) return ps.font;
    const FATTRS& a = it->second.attrs;
    FontKey k;
    bool under = (a.fsSelection & FATTR_SEL_UNDERSCORE) != 0, strike = (a.fsSelection & FATTR_SEL_STRIKEOUT) != 0;
    // A match number names one exact font; its size ignores the character box.
    if (a.lMatch > 0 && font_by_match(a.lMatch, k)) {
        k.underscore = under;
        k.strikeout = strike;
        return k;
    }
    k.underscore = under;
    k.strikeout = strike;
    k.face = std::string(a.szFacename, strnlen(a.szFacename, FACESIZE));
    if (k.face.empty()) k.face = ps.font.face;
    k.bold = (a.fsSelection & FATTR_SEL_BOLD) != 0;
    k.italic = (a.fsSelection & FATTR_SEL_ITALIC) != 0;
    split_style(k.face, k.bold, k.italic);
    // The height of the box is 16.16 fixed point, and adding 0x8000 rounds it to whole pixels, so
    // 12.5 becomes 13. The width of the box plays no part. The clamp turns a zero or negative
    // height into 1 pixel.
    k.px = std::clamp(int((ps.charbox.cy + 0x8000) >> 16), 1, 512);
    return k;
}

}  // namespace gpi

using namespace gpi;

namespace {
// Far beyond any surface; keeps the arithmetic on positions from overflowing.
constexpr LONG kFar = LONG(1) << 28;
LONG clamp_far(LONG v) { return std::clamp(v, -kFar, kFar); }

struct TextState {
    FontKey key;
    FontInstance* font = nullptr;
    std::vector<TextChar> chars;
    explicit operator bool() const { return font != nullptr; }
};

// The characters stay empty for a null text or a count of 0, which is still a usable state. Only a
// missing font makes the result test false.
TextState prepare(Ps& ps, LONG cch, PCCH text) {
    TextState s;
    s.key = effective_font(ps);
    s.font = font_instance(s.key);
    if (s.font && text && cch > 0) s.chars = decode_text(text, size_t(cch));
    return s;
}
}  // namespace

BOOL gpi_set_font_name(HPS hps, PCSZ name) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    FontKey k;
    if (!ps || !parse_font_name(name, k)) return FALSE;
    // Replaces only the PS's own font. The character box stays as it was, and text keeps using a
    // selected logical font.
    ps->font = k;
    return TRUE;
}

std::string gpi_query_font_name(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    return ps ? font_name_of(ps->font) : std::string();
}

// The point is the left end of the baseline. On success the current position moves to the end of
// the string, even when the PS has no target to draw on.
LONG GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !pptlPoint || lCount < 0 || (lCount && !pchString)) return GPI_ERROR;
    POINTL at{clamp_far(pptlPoint->x), clamp_far(pptlPoint->y)};
    TextState s = prepare(*ps, lCount, pchString);
    if (!s) return GPI_ERROR;
    uint32_t fore = 0, back = 0;
    // Both colours must resolve, even when the background mix means the back colour is not
    // painted.
    if (!resolve_color(*ps, ps->color, false, fore) || !resolve_color(*ps, ps->back, true, back)) return GPI_ERROR;
    const Metrics& m = font_metrics(s.font);
    int w = text_width(s.font, s.chars, 0, s.chars.size());
    Target t = target_of(*ps);
    if (t) {
        std::lock_guard<std::mutex> lock(t.surface->lock);
        // The background goes down before the glyphs, which it would otherwise cover. It spans the
        // advance width and runs from descender to ascender.
        if (ps->backmix == BM_OVERPAINT)
            fill_rect(t, RECTL{at.x, at.y - m.descender, at.x + w, at.y + m.ascender}, back);
        draw_glyphs(s.font, t, t.clip, at.x, at.y, s.chars, 0, s.chars.size(), fore, false);
        // y grows upward, so the position is subtracted to get below the baseline and the
        // thickness extends up from there. With the baseline at 100, position 2 and size 1, only
        // row 98 is filled.
        if (s.key.underscore) fill_rect(t, RECTL{at.x, at.y - m.underline_pos, at.x + w, at.y - m.underline_pos + m.underline_size}, fore);
        if (s.key.strikeout) fill_rect(t, RECTL{at.x, at.y + m.strikeout_pos, at.x + w, at.y + m.strikeout_pos + m.strikeout_size}, fore);
        display::mark_dirty();
    }
    ps->pos = {at.x + w, at.y};
    return GPI_OK;
}

// Strings drawn one after another join up, because GpiCharStringAt leaves the current position
// where the last one ended.
LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString) {
    POINTL at;
    if (!GpiQueryCurrentPosition(hps, &at)) return GPI_ERROR;
    return GpiCharStringAt(hps, &at, lCount, pchString);
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || lCount1 < 0 || (lCount1 && !pchString) || lCount2 < 0 || lCount2 > TXTBOX_COUNT ||
        (lCount2 && !aptlPoints))
        return FALSE;
    TextState s = prepare(*ps, lCount1, pchString);
    if (!s) return FALSE;
    const Metrics& m = font_metrics(s.font);
    LONG w = text_width(s.font, s.chars, 0, s.chars.size());
    // Offsets from the start of the baseline, in the order callers index them: top left, bottom
    // left, top right, bottom right, then the point where a following string would start. A
    // smaller lCount2 takes just the first ones.
    const POINTL box[TXTBOX_COUNT] = {{0, m.ascender}, {0, -m.descender}, {w, m.ascender}, {w, -m.descender}, {w, 0}};
    for (LONG i = 0; i < lCount2; ++i) aptlPoints[i] = box[i];
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || lMetricsLength <= 0 || !pfmMetrics) return FALSE;
    FontKey key = effective_font(*ps);
    FontInstance* f = font_instance(key);
    if (!f) return FALSE;
    const Metrics& m = font_metrics(f);
    FONTMETRICS fm{};
    // The style words added here are the ones split_style removes, so a program can pass the
    // reported face name back to GpiCreateLogFont and get the same family and style.
    std::string face = key.face;
    if (key.bold) face += " Bold";
    if (key.italic) face += " Italic";
    std::snprintf(fm.szFamilyname, FACESIZE, "%s", key.face.c_str());
    std::snprintf(fm.szFacename, FACESIZE, "%s", face.c_str());
    fm.usCodePage = 850;
    fm.lEmHeight = m.em;
    fm.lXHeight = m.x_height;
    fm.lMaxAscender = m.ascender;
    fm.lMaxDescender = m.descender;
    fm.lLowerCaseAscent = m.ascender;
    fm.lLowerCaseDescent = m.descender;
    fm.lInternalLeading = std::max(0, m.ascender + m.descender - m.em);
    fm.lExternalLeading = m.line_gap;
    fm.lAveCharWidth = m.ave_width;
    fm.lMaxCharInc = m.max_advance;
    fm.lEmInc = m.em;
    fm.lMaxBaselineExt = m.ascender + m.descender;
    fm.usWeightClass = key.bold ? 7 : 5;
    fm.usWidthClass = 5;
    fm.sXDeviceRes = 96;
    fm.sYDeviceRes = 96;
    fm.sFirstChar = 1;
    fm.sLastChar = 254;
    // Both characters are stored relative to sFirstChar, which is 1. The question mark, code 63,
    // is therefore reported as 62 and the space as 31.
    fm.sDefaultChar = '?' - 1;
    fm.sBreakChar = ' ' - 1;
    // In tenths of a point: an em of 12 pixels gives 8688 / 96 = 90, which is 9 points.
    fm.sNominalPointSize = SHORT((m.em * 720 + 48) / 96);
    fm.sMinimumPointSize = fm.sNominalPointSize;
    fm.sMaximumPointSize = fm.sNominalPointSize;
    fm.fsType = m.fixed_pitch ? FM_TYPE_FIXED : 0;
    fm.fsSelection = USHORT((key.bold ? FM_SEL_BOLD : 0) | (key.italic ? FM_SEL_ITALIC : 0));
    fm.lUnderscoreSize = m.underline_size;
    fm.lUnderscorePosition = m.underline_pos;
    fm.lStrikeoutSize = m.strikeout_size;
    fm.lStrikeoutPosition = m.strikeout_pos;
    fm.lMatch = m.match;
    // A caller may pass a shorter length and gets only the leading fields. With a longer one, the
    // bytes past the structure are left untouched.
    std::memcpy(pfmMetrics, &fm, std::min<size_t>(size_t(lMetricsLength), sizeof fm));
    return TRUE;
}

// The definition is stored whether or not its font is known; the return value only tells which.
// Reusing an id replaces its definition, which also changes later text if that id is selected. The
// record length must cover the whole structure, because all of it is copied.
LONG GpiCreateLogFont(HPS hps, PSTR8, LONG lLcid, PFATTRS pfatAttrs) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !pfatAttrs || lLcid < 1 || lLcid > 254 || pfatAttrs->usRecordLength < sizeof(FATTRS))
        return GPI_ERROR;
    LogFont lf;
    lf.attrs = *pfatAttrs;
    ps->logfonts[lLcid] = lf;
    FontKey k;
    if (lf.attrs.lMatch > 0) return font_by_match(lf.attrs.lMatch, k) ? FONT_MATCH : FONT_DEFAULT;
    std::string face(lf.attrs.szFacename, strnlen(lf.attrs.szFacename, FACESIZE));
    bool bold = false, italic = false, known = false;
    split_style(face, bold, italic);
    if (face.empty()) return FONT_DEFAULT;
    mapped_family(face, &known);
    return known ? FONT_MATCH : FONT_DEFAULT;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    // The selected id cannot be deleted; the character set has to be changed first.
    if (!ps || !ps->logfonts.count(lLcid) || ps->charset == lLcid) return FALSE;
    ps->logfonts.erase(lLcid);
    return TRUE;
}

BOOL GpiSetCharSet(HPS hps, LONG llcid) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || (llcid != LCID_DEFAULT && !ps->logfonts.count(llcid))) return FALSE;
    ps->charset = llcid;
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    return ps ? ps->charset : LCID_ERROR;
}

BOOL GpiSetCharBox(HPS hps, PSIZEF psizfxBox) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !psizfxBox) return FALSE;
    // Text follows the box only when a logical font is chosen by face name. The PS's own font and
    // fonts found by match number keep their size.
    ps->charbox = *psizfxBox;
    return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !psizfxSize) return FALSE;
    *psizfxSize = ps->charbox;
    return TRUE;
}

namespace {
bool is_blank(uint32_t c) { return c == ' ' || c == '\t'; }
}  // namespace

// Handles one line per call and returns how many bytes of the text it used up, or 0 on failure. A
// caller lays out a paragraph by calling again with the rest of the text and a lower rectangle.
LONG gpi_draw_text(HPS hps, LONG cch, PCCH text, PRECTL rect, LONG clrFore, LONG clrBack, ULONG flags) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps || !rect || (cch != 0 && !text)) return 0;
    // A negative count means the text ends at its null byte.
    size_t len = cch < 0 ? std::strlen(text) : size_t(cch);
    RECTL area{clamp_far(rect->xLeft), clamp_far(rect->yBottom), clamp_far(rect->xRight), clamp_far(rect->yTop)};
    TextState s = prepare(*ps, LONG(len), text);
    if (!s) return 0;
    if (flags & DT_TEXTATTRS) {
        clrFore = ps->color;
        clrBack = ps->back;
    }
    uint32_t fore = 0, back = 0;
    bool query = flags & DT_QUERYEXTENT;
    // A measuring call paints nothing, so its colours need not resolve.
    if (!query && (!resolve_color(*ps, clrFore, false, fore) || !resolve_color(*ps, clrBack, true, back))) return 0;
    const Metrics& m = font_metrics(s.font);
    const auto& all = s.chars;

    // One line: up to the first line end.
    size_t end = 0;
    while (end < all.size() && all[end].cp != '\n' && all[end].cp != '\r') ++end;
    size_t next = end;  // first character after what this call uses up
    // A carriage return followed by a line feed counts as one line end. For "ab\r\ncd" the line
    // ends at index 2 and the next character is index 4, so 4 bytes are used up.
    if (next < all.size()) {
        bool cr = all[next].cp == '\r';
        ++next;
        if (cr && next < all.size() && all[next].cp == '\n') ++next;
    }

    // The visible characters: a mnemonic prefix is dropped and marks the next one.
    std::vector<TextChar> shown;
    // An index into the shown characters, not the source: "E~xit" shows "Exit" with mnemonic 1.
    // Only the first tilde with a character after it on the line is dropped; later ones are shown.
    long mnemonic = -1;
    for (size_t i = 0; i < end; ++i) {
        if ((flags & DT_MNEMONIC) && mnemonic < 0 && all[i].cp == '~' && i + 1 < end) {
            mnemonic = long(shown.size());
            continue;
        }
        shown.push_back(all[i]);
    }
    LONG width = area.xRight - area.xLeft;
    // Bytes used up: the whole line and its line end, unless a break comes first.
    LONG used = next < all.size() ? LONG(all[next].offset) : LONG(len);
    size_t drawn = shown.size();
    if ((flags & DT_WORDBREAK) && text_width(s.font, shown, 0, shown.size()) > width) {
        // The longest run of whole words that fits; at least the first word.
        size_t best = 0, first = 0;
        // Tries each word end in turn. If "one two three" has room for seven characters, the ends
        // are 3, 7 and 13, so best stops at 7.
        for (size_t i = 1; i <= shown.size(); ++i) {
            bool word_end = !is_blank(shown[i - 1].cp) && (i == shown.size() || is_blank(shown[i].cp));
            if (!word_end) continue;
            if (first == 0) first = i;
            if (text_width(s.font, shown, 0, i) > width) break;
            best = i;
        }
        // A first word that is too wide is taken anyway, since otherwise the call would use up
        // nothing and a caller looping over the text would never finish.
        if (best == 0) best = first;
        size_t after = best;
        while (after < shown.size() && is_blank(shown[after].cp)) ++after;
        // The blanks at the break are used up but not drawn, so the next line starts with a word.
        // In the example above that is byte 8. If only blanks remain, the count keeps covering the
        // whole line and its line end.
        if (after < shown.size()) used = LONG(shown[after].offset);
        drawn = best;
    }
    LONG tw = text_width(s.font, shown, 0, drawn);

    LONG x = area.xLeft;
    // Right alignment wins over centring when both flags are set. A line wider than the rectangle
    // then starts left of it, and drawing is cut at the edge.
    if (flags & DT_RIGHT) x = area.xRight - tw;
    else if (flags & DT_CENTER) x = area.xLeft + (width - tw) / 2;
    LONG lineh = m.ascender + m.descender + ((flags & DT_EXTERNALLEADING) ? m.line_gap : 0);
    // Text hangs from the top edge, with any external leading placed above it. With a top of 100
    // and an ascender of 10 the baseline is 90. Bottom alignment instead lifts the baseline by the
    // descender and ignores the leading.
    LONG baseline = area.yTop - m.ascender - ((flags & DT_EXTERNALLEADING) ? m.line_gap : 0);
    if (flags & DT_BOTTOM) baseline = area.yBottom + m.descender;
    else if (flags & DT_VCENTER) baseline = area.yBottom + (area.yTop - area.yBottom - lineh) / 2 + m.descender;

    // Measuring replaces the caller's rectangle with the box around the line and needs no bitmap
    // or surface.
    if (query) {
        *rect = RECTL{x, baseline - m.descender, x + tw, baseline + m.ascender};
        return used;
    }
    Target t = target_of(*ps);
    if (t) {
        std::lock_guard<std::mutex> lock(t.surface->lock);
        if (flags & DT_ERASERECT) fill_rect(t, area, back);
        bool half = flags & DT_HALFTONE;
        draw_glyphs(s.font, t, area, x, baseline, shown, 0, drawn, fore, half);
        // Draws a horizontal bar whose lowest row is y, cut to the text rectangle; plot then
        // applies the PS's own clip as well.
        auto rule = [&](LONG x0, LONG x1, LONG y, LONG size) {
            RECTL r{std::max(x0, area.xLeft), std::max(y, area.yBottom), std::min(x1, area.xRight),
                    std::min(y + size, area.yTop)};
            r = RECTL{r.xLeft, r.yBottom, std::max(r.xLeft, r.xRight), std::max(r.yBottom, r.yTop)};
            // Halftone skips every other pixel in a checkerboard. The parity is taken from surface
            // coordinates, so the pattern does not shift with the position of the window or the
            // string.
            for (LONG yy = r.yBottom; yy < r.yTop; ++yy)
                for (LONG xx = r.xLeft; xx < r.xRight; ++xx)
                    if (!half || !((t.x0 + xx + t.y0 + yy) & 1)) t.plot(xx, yy, fore);
        };
        LONG under_y = baseline - m.underline_pos;
        if ((flags & DT_UNDERSCORE) || s.key.underscore) rule(x, x + tw, under_y, m.underline_size);
        if ((flags & DT_STRIKEOUT) || s.key.strikeout) rule(x, x + tw, baseline + m.strikeout_pos, m.strikeout_size);
        // A mnemonic that falls after the word break is not on this line and gets no underline.
        if (mnemonic >= 0 && size_t(mnemonic) < drawn) {
            // The underline starts after the width of the characters before the mnemonic and is as
            // wide as that one character.
            LONG mx = x + text_width(s.font, shown, 0, size_t(mnemonic));
            rule(mx, mx + text_width(s.font, shown, size_t(mnemonic), size_t(mnemonic) + 1), under_y, m.underline_size);
        }
        display::mark_dirty();
    }
    return used;
}
