// Fonts, text measuring and the WinDrawText routine.
#include "font_engine.h"
#include "gpi_support.h"

#include <cstring>
#include <string>

namespace {

// The width is that of the text box, from its left edge to its right, not of the ink, so blanks
// and side bearings count.
LONG text_width(HPS hps, const char* s) {
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(hps, LONG(std::strlen(s)), s, TXTBOX_COUNT, box));
    return box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x;
}
// Measures from the ascender line down to the descender line. The result depends on the font and
// not on the letters, which lets a test compare it with lMaxBaselineExt.
LONG text_height(HPS hps, const char* s) {
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(hps, LONG(std::strlen(s)), s, TXTBOX_COUNT, box));
    return box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y;
}

TEST(GpiFontNames, ParseAndMapToDejaVu) {
    struct Case {
        const char* name;
        bool ok;
        const char* family;
        int px;
        bool bold;
    };
    // px is the point size converted at 96 dots per inch, 72 points to the inch, and rounded: 9 *
    // 96 / 72 = 12, 10 * 96 / 72 = 13.3 gives 13, and 8 * 96 / 72 = 10.7 gives 11. The refused
    // rows lack a size, a face or the dot between them, have a size of zero or one far too large,
    // name an unknown attribute, or exceed the face name's length. Bold may come as an attribute
    // after a dot or as part of the face name.
    const Case cases[] = {
        {"9.WarpSans", true, "DejaVu Sans", 12, false},
        {"10.Helv", true, "DejaVu Sans", 13, false},
        {"8.Helv.Bold", true, "DejaVu Sans", 11, true},
        {"9.WarpSans Bold", true, "DejaVu Sans", 12, true},
        {"10.System VIO", true, "DejaVu Sans Mono", 13, false},
        {"12.Courier", true, "DejaVu Sans Mono", 16, false},
        {"10.Tms Rmn", true, "DejaVu Serif", 13, false},
        {"18.Times New Roman", true, "DejaVu Serif", 24, false},
        {"WarpSans", false, "", 0, false},
        {"0.WarpSans", false, "", 0, false},
        {"9.", false, "", 0, false},
        {"9WarpSans", false, "", 0, false},
        {"9.WarpSans.Sideways", false, "", 0, false},
        {"9.WarpSans.Underscore.Bold", true, "DejaVu Sans", 12, true},
        {"9.A face name far longer than thirty-one characters", false, "", 0, false},
        {"99999.Helv", false, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpi::FontKey key;
        // For a refused name the other columns are placeholders, so the loop goes on before it
        // looks at key.
        ASSERT_EQ(gpi::parse_font_name(c.name, key), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(key.px, c.px);
        EXPECT_EQ(key.bold, c.bold);
        // The lock is held to the end of the pass, so it covers the lookup of the instance and the
        // reading of its metrics.
        std::lock_guard<std::recursive_mutex> g(gpi::gpi_lock());
        gpi::FontInstance* f = gpi::font_instance(key);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(gpi::font_metrics(f).family, c.family);
    }
}

TEST(GpiFonts, PresentationParameterFontAndMetrics) {
    WindowPs w(10, 10);
    EXPECT_EQ(gpi_query_font_name(w.hps), "9.WarpSans");
    // A name that does not parse leaves the font already set in place.
    EXPECT_FALSE(gpi_set_font_name(w.hps, "nonsense"));
    EXPECT_EQ(gpi_query_font_name(w.hps), "9.WarpSans");

    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(w.hps, sizeof fm, &fm));
    EXPECT_STREQ(fm.szFacename, "WarpSans");
    EXPECT_EQ(fm.lEmHeight, 12);
    // The nominal size is in tenths of a point, so 9 points read as 90, while lEmHeight above is
    // in pels: 9 * 96 / 72 = 12.
    EXPECT_EQ(fm.sNominalPointSize, 90);
    EXPECT_EQ(fm.sXDeviceRes, 96);
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GT(fm.lMatch, 0);
    // Only the fixed-pitch bit is tested, since fsType is a set of flags and others may be on.
    EXPECT_EQ(fm.fsType & FM_TYPE_FIXED, 0);
    EXPECT_EQ(text_height(w.hps, "Hg"), fm.lMaxBaselineExt);

    ASSERT_TRUE(gpi_set_font_name(w.hps, "10.System VIO"));
    FONTMETRICS mono{};
    ASSERT_TRUE(GpiQueryFontMetrics(w.hps, sizeof mono, &mono));
    EXPECT_EQ(mono.fsType & FM_TYPE_FIXED, FM_TYPE_FIXED);
    // lMatch has to differ between fonts, because a logical font can be chosen by that number.
    EXPECT_NE(mono.lMatch, fm.lMatch);
    // In a fixed-pitch face the narrowest and the widest letters advance equally.
    EXPECT_EQ(text_width(w.hps, "iiii"), text_width(w.hps, "WWWW"));

    // A short buffer gets the leading part only.
    FONTMETRICS part{};
    // The fill pattern shows where the copy stops. FACESIZE bytes cover just szFamilyname, the
    // first field, so lEmHeight further on must still hold 0x55 in each of its bytes.
    std::memset(&part, 0x55, sizeof part);
    ASSERT_TRUE(GpiQueryFontMetrics(w.hps, FACESIZE, &part));
    EXPECT_STREQ(part.szFamilyname, "System VIO");
    EXPECT_EQ(part.lEmHeight, 0x55555555);
}

TEST(GpiText, ExtentsAddUpAndGrowWithSize) {
    WindowPs w(10, 10);
    LONG a = text_width(w.hps, "Install"), b = text_width(w.hps, " now");
    EXPECT_GT(a, 20);
    // Widths add up exactly, so a caller may measure a line piece by piece. Kerning across the
    // joint or rounding per string would break this.
    EXPECT_EQ(text_width(w.hps, "Install now"), a + b);
    EXPECT_EQ(text_width(w.hps, ""), 0);
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(w.hps, 3, "abc", TXTBOX_COUNT, box));
    // The box is relative to the start of the string on the baseline. The concatenation point is
    // where a following string would start: at the right edge, with y still 0. The top is
    // therefore above zero and the bottom below it.
    EXPECT_EQ(box[TXTBOX_CONCAT].x, box[TXTBOX_TOPRIGHT].x);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    EXPECT_GT(box[TXTBOX_TOPLEFT].y, 0);
    EXPECT_LT(box[TXTBOX_BOTTOMLEFT].y, 0);
    // Asking for more points than the text box has is refused.
    EXPECT_FALSE(GpiQueryTextBox(w.hps, 3, "abc", 6, box));

    gpi_set_font_name(w.hps, "18.WarpSans");
    // 18 points is twice the starting 9, so the width should about double. Half as much again is
    // the bound, which leaves room for rounding of the advances.
    EXPECT_GT(text_width(w.hps, "Install"), a * 3 / 2);
    // The process code page and UTF-8 name the same character.
    EXPECT_EQ(text_width(w.hps, "\x84"), text_width(w.hps, "\xC3\xA4"));
    // A lone 0xC3 is an incomplete UTF-8 sequence, so it must not be taken for the character that
    // the full pair names.
    EXPECT_NE(text_width(w.hps, "\x84"), text_width(w.hps, "\xC3"));
}

TEST(GpiText, CharStringAtDrawsOnTheBaselineInColour) {
    WindowPs w(100, 40);
    GpiSetColor(w.hps, CLR_BLUE);
    // Window coordinates count upwards from the bottom, and the y given here is the baseline, not
    // an edge of the text box.
    POINTL at{5, 10};
    ASSERT_EQ(GpiCharStringAt(w.hps, &at, 4, "Hxgy"), GPI_OK);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
    LONG width = text_width(w.hps, "Hxgy");
    int x0, y0, x1, y1;
    ASSERT_TRUE(w.ink_box(x0, y0, x1, y1));
    // Window row y is surface row 39 - y; the ink stays inside the text box.
    EXPECT_GE(x0, 5);
    EXPECT_LE(x1, 5 + width);
    // The text box covers window rows 10 - descender to 10 + ascender - 1. With an ascender of 12
    // and a descender of 3 these are rows 7 to 21, or surface rows 32 up to 18.
    EXPECT_GE(y0, 39 - (10 + fm.lMaxAscender - 1));
    EXPECT_LE(y1, 39 - (10 - fm.lMaxDescender));
    EXPECT_LT(y0, 39 - 10);  // 'H' rises above the baseline
    EXPECT_GT(y1, 39 - 10);  // 'g' and 'y' go below it
    bool blue = false;
    // The comparison is exact, so a pel with a mixture of blue and the background does not count.
    for (uint32_t p : w.surface->image.pixels) blue |= p == 0x0000FF;
    EXPECT_TRUE(blue);
    POINTL pos;
    GpiQueryCurrentPosition(w.hps, &pos);
    // Drawing moves the current position to the concatenation point, still on the baseline, so
    // that a further string can follow on.
    EXPECT_EQ(pos.x, 5 + width);
    EXPECT_EQ(pos.y, 10);
}

TEST(GpiText, OverpaintBackgroundFillsTheTextBox) {
    WindowPs w(60, 30);
    GpiSetBackColor(w.hps, CLR_YELLOW);
    // Without this mix the background colour would have no effect, as the default leaves the
    // background alone.
    ASSERT_TRUE(GpiSetBackMix(w.hps, BM_OVERPAINT));
    POINTL at{0, 10};
    GpiCharStringAt(w.hps, &at, 2, "ab");
    FONTMETRICS fm{};
    GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
    // Column 0 belongs to the text box but lies left of the ink of 'a', so it shows the background
    // colour. The rows tested are the baseline, the lowest row of the box, and the row just below
    // it, which must stay white.
    EXPECT_EQ(w.at(0, 29 - 10), 0xFFFF00u);
    EXPECT_EQ(w.at(0, 29 - (10 - fm.lMaxDescender)), 0xFFFF00u);
    EXPECT_EQ(w.at(0, 29 - (10 - fm.lMaxDescender - 1)), 0xFFFFFFu);
}

TEST(GpiLogFont, CopiedSettingsMatchTheWindowFont) {
    // What the toolkit does to give a pixmap its window's font.
    WindowPs w(10, 10), m(10, 10);
    gpi_set_font_name(w.hps, "12.Helv");
    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(w.hps, sizeof fm, &fm));
    FATTRS fat{};
    fat.usRecordLength = 56;
    // A match number other than zero asks for precisely the font that the metrics came from.
    fat.lMatch = fm.lMatch;
    std::strcpy(fat.szFacename, fm.szFacename);
    // This ties id 1 to the font in the presentation space of m. Text there does not use it until
    // GpiSetCharSet selects the id.
    EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 1, &fat), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(m.hps, 1));
    // The box takes fixed-point numbers, MAKEFIXED(n, 0) being n whole units. Its height is
    // lMaxBaselineExt, not the em height, yet the text must measure as it does in w: a font chosen
    // by lMatch keeps its own size and is not scaled to the box.
    SIZEF box{MAKEFIXED(fm.lEmInc, 0), MAKEFIXED(fm.lMaxBaselineExt, 0)};
    ASSERT_TRUE(GpiSetCharBox(m.hps, &box));
    EXPECT_EQ(text_width(m.hps, "Setup"), text_width(w.hps, "Setup"));
    EXPECT_EQ(text_height(m.hps, "Setup"), text_height(w.hps, "Setup"));
    EXPECT_EQ(GpiQueryCharSet(m.hps), 1);
    EXPECT_FALSE(GpiDeleteSetId(m.hps, 1));  // in use
    // Selecting the default set releases id 1. The delete that was refused a line earlier now
    // succeeds, and after it the id can no longer be selected.
    GpiSetCharSet(m.hps, LCID_DEFAULT);
    EXPECT_TRUE(GpiDeleteSetId(m.hps, 1));
    EXPECT_FALSE(GpiSetCharSet(m.hps, 1));
}

TEST(GpiLogFont, FaceWithoutMatchTakesTheCharBox) {
    WindowPs w(10, 10);
    FATTRS fat{};
    // lMatch stays zero in this test, so the face name decides which font is taken.
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "Tms Rmn");
    EXPECT_EQ(GpiCreateLogFont(w.hps, nullptr, 2, &fat), FONT_MATCH);
    std::strcpy(fat.szFacename, "No Such Face At All");
    // An unknown face is no error. A logical font is still made, and FONT_DEFAULT tells the caller
    // that the default face stands in for it.
    EXPECT_EQ(GpiCreateLogFont(w.hps, nullptr, 3, &fat), FONT_DEFAULT);
    fat.usRecordLength = 10;
    EXPECT_EQ(GpiCreateLogFont(w.hps, nullptr, 4, &fat), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(w.hps, nullptr, 255, &fat), GPI_ERROR);

    GpiSetCharSet(w.hps, 2);
    SIZEF small{MAKEFIXED(10, 0), MAKEFIXED(10, 0)}, large{MAKEFIXED(30, 0), MAKEFIXED(30, 0)};
    // A new box takes effect on the set already selected, without choosing the set again.
    GpiSetCharBox(w.hps, &small);
    LONG ws = text_width(w.hps, "Serif");
    GpiSetCharBox(w.hps, &large);
    LONG wl = text_width(w.hps, "Serif");
    // The box grows from 10 to 30, so the width should about triple. More than double is enough to
    // show the scaling, whatever the rounding.
    EXPECT_GT(wl, ws * 2);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
    // For a font without a match number the height of the box becomes the em height.
    EXPECT_EQ(fm.lEmHeight, 30);
}

// The length of -1 makes the routine measure the zero-terminated string itself. r goes both ways:
// with DT_QUERYEXTENT it comes back as the box of the text, so callers pass a copy they can spare.
// The result is the number of characters used.
LONG draw(WindowPs& w, const char* s, RECTL& r, ULONG flags, LONG fore = CLR_BLACK, LONG back = CLR_WHITE) {
    return gpi_draw_text(w.hps, -1, s, &r, fore, back, flags);
}

TEST(GpiDrawText, AlignmentWithinTheRectangle) {
    WindowPs w(200, 60);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
    LONG tw = text_width(w.hps, "Next");
    LONG h = fm.lMaxBaselineExt;
    struct Case {
        ULONG flags;
        LONG left, bottom;
    };
    const RECTL area{10, 10, 110, 50};
    // The area is 100 wide and 40 high with its bottom left at 10, 10. For a text 27 wide and 15
    // high, centring gives left = 10 + 73 / 2 = 46 and bottom = 10 + 25 / 2 = 22, both halves
    // rounded down. DT_TOP gives bottom = 50 - 15 = 35.
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 10, 50 - h},
        {DT_CENTER | DT_TOP, 10 + (100 - tw) / 2, 50 - h},
        {DT_RIGHT | DT_TOP, 110 - tw, 50 - h},
        {DT_LEFT | DT_BOTTOM, 10, 10},
        {DT_LEFT | DT_VCENTER, 10, 10 + (40 - h) / 2},
        {DT_RIGHT | DT_VCENTER, 110 - tw, 10 + (40 - h) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The query overwrites the rectangle, so each pass starts from a fresh copy.
        RECTL r = area;
        EXPECT_EQ(draw(w, "Next", r, c.flags | DT_QUERYEXTENT), 4);
        EXPECT_EQ(r.xLeft, c.left);
        EXPECT_EQ(r.xRight, c.left + tw);
        EXPECT_EQ(r.yBottom, c.bottom);
        EXPECT_EQ(r.yTop, c.bottom + h);
        EXPECT_EQ(w.changed(), 0);  // a query draws nothing

        // The drawn ink lies within the queried box.
        WindowPs d(200, 60);
        // The drawing goes to a surface of its own, which keeps w untouched for the changed()
        // check of the next pass.
        RECTL dr = area;
        draw(d, "Next", dr, c.flags);
        int x0, y0, x1, y1;
        ASSERT_TRUE(d.ink_box(x0, y0, x1, y1));
        EXPECT_GE(x0, r.xLeft);
        EXPECT_LT(x1, r.xRight);
        // The right and top edges are exclusive. With yTop at 50 the highest text row is window
        // row 49, which is surface row 59 - 49 = 10, or 60 - yTop.
        EXPECT_GE(y0, 60 - r.yTop);
        EXPECT_LT(y1, 60 - r.yBottom);
    }
}

TEST(GpiDrawText, WordBreakReturnsWhatFitsOnOneLine) {
    WindowPs w(300, 40);
    LONG first = text_width(w.hps, "alpha beta");
    struct Case {
        const char* text;
        LONG width;
        LONG used;
    };
    // used counts the characters consumed, with the blanks or the line end that follow the last
    // word. In the third row three blanks cannot fit into one spare pel but are used up all the
    // same, 5 + 3 = 8, so the next line starts with a word.
    const Case cases[] = {
        {"alpha beta gamma", first + 2, 11},   // "alpha beta " up to "gamma"
        {"alpha beta gamma", 1000, 16},        // everything fits
        {"alpha   beta", text_width(w.hps, "alpha") + 1, 8},  // all blanks after the word
        {"unbreakable", 5, 11},                // one word: drawn clipped, used up
        {"one\r\ntwo", 1000, 5},               // a line end ends the line
        {"one\ntwo", 1000, 4},
        {"", 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RECTL r{0, 0, c.width, 40};
        EXPECT_EQ(draw(w, c.text, r, DT_WORDBREAK | DT_QUERYEXTENT), c.used);
    }

    // The caller's loop that WinDrawText users write lays out all lines.
    WindowPs d(300, 100);
    const char* text = "the quick brown fox jumps over the lazy dog";
    LONG len = LONG(std::strlen(text)), done = 0, lines = 0, top = 100;
    FONTMETRICS fm{};
    GpiQueryFontMetrics(d.hps, sizeof fm, &fm);
    // The limit of 20 lines ends the loop even if the routine advances too slowly, and the
    // assertion below ends it when a call makes no progress at all.
    while (done < len && lines < 20) {
        // With no vertical flag the text sits at the top of the rectangle, so lowering top by one
        // line height places the next line.
        RECTL r{0, 0, 80, top};
        LONG n = gpi_draw_text(d.hps, len - done, text + done, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK);
        ASSERT_GT(n, 0);
        done += n;
        top -= fm.lMaxBaselineExt;
        ++lines;
    }
    EXPECT_EQ(done, len);
    EXPECT_GE(lines, 3);
    int x0, y0, x1, y1;
    ASSERT_TRUE(d.ink_box(x0, y0, x1, y1));
    EXPECT_LT(x1, 80);
}

// Rows (window y) where every pel between x0 and x1 has the colour.
std::vector<int> solid_rows(const WindowPs& w, int x0, int x1, uint32_t rgb) {
    std::vector<int> rows;
    const auto& img = w.surface->image;
    for (int y = 0; y < img.height; ++y) {
        bool all = true;
        for (int x = x0; x <= x1 && all; ++x) all = img.at(x, y) == rgb;
        if (all) rows.push_back(img.height - 1 - y);
    }
    return rows;
}

TEST(GpiDrawText, MnemonicUnderscoreAndStrikeout) {
    FONTMETRICS fm{};
    {
        WindowPs w(10, 10);
        // The metrics outlive this window and serve the blocks below, whose windows start with the
        // same font.
        GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
    }
    const LONG baseline = 10;
    auto draw_at = [&](WindowPs& w, const char* s, ULONG flags) {
        // With DT_BOTTOM the descender rests on the bottom edge. Setting that edge one descender
        // below row 10 puts the baseline on row 10 for each string drawn.
        RECTL r{0, baseline - fm.lMaxDescender, 150, 40};
        return draw(w, s, r, flags | DT_BOTTOM, CLR_RED);
    };
    {
        // "~File": the tilde is not drawn, only F is underlined.
        WindowPs w(150, 40), plain(150, 40);
        // The tilde counts as used although it is not drawn: one for it and four for "File".
        EXPECT_EQ(draw_at(w, "~File", DT_MNEMONIC), 5);
        RECTL q{0, 0, 150, 40};
        draw(plain, "~File", q, DT_MNEMONIC | DT_QUERYEXTENT);
        EXPECT_EQ(q.xRight - q.xLeft, text_width(plain.hps, "File"));
        LONG f = text_width(plain.hps, "F");
        auto rows = solid_rows(w, 0, int(f) - 1, 0xFF0000);
        ASSERT_EQ(rows.size(), size_t(fm.lUnderscoreSize));
        // The rule's lowest row is the baseline less lUnderscorePosition, and its thickness counts
        // upwards from there. With position 2 and size 2 it covers rows 8 and 9, and rows[0] is 10
        // - 2 + 2 - 1 = 9.
        EXPECT_EQ(rows[0], baseline - fm.lUnderscorePosition + fm.lUnderscoreSize - 1);
        EXPECT_TRUE(solid_rows(w, int(f) + 1, int(text_width(plain.hps, "File")) - 1, 0xFF0000).empty());
        // Without DT_MNEMONIC the tilde is text.
        RECTL q2{0, 0, 150, 40};
        draw(plain, "~File", q2, DT_QUERYEXTENT);
        EXPECT_EQ(q2.xRight - q2.xLeft, text_width(plain.hps, "~File"));
    }
    {
        WindowPs w(150, 40);
        draw_at(w, "under", DT_UNDERSCORE);
        auto rows = solid_rows(w, 0, int(text_width(w.hps, "under")) - 1, 0xFF0000);
        ASSERT_FALSE(rows.empty());
        // front() is the highest solid row, so the whole rule is below the baseline.
        EXPECT_LT(rows.front(), baseline);
    }
    {
        WindowPs w(150, 40);
        draw_at(w, "struck", DT_STRIKEOUT);
        auto rows = solid_rows(w, 0, int(text_width(w.hps, "struck")) - 1, 0xFF0000);
        ASSERT_FALSE(rows.empty());
        // Here the lowest solid row must be above the baseline and the highest below the ascender
        // line, which places the rule within the letters.
        EXPECT_GT(rows.back(), baseline);
        EXPECT_LT(rows.front(), baseline + fm.lMaxAscender);
    }
}

TEST(GpiText, UnderscoreAndStrikeoutFromTheFont) {
    // As the font's attributes they act as DT_UNDERSCORE / DT_STRIKEOUT do.
    struct Case {
        const char* font;
        USHORT selection;
        ULONG flags;
    };
    // The attribute arrives in three ways: in the font name, in the selection flags of a logical
    // font, or as a drawing flag.
    const Case cases[] = {
        {"9.WarpSans.Underscore", 0, 0},
        {"9.WarpSans", FATTR_SEL_UNDERSCORE, 0},
        {"9.WarpSans", 0, DT_UNDERSCORE},
        {"9.WarpSans.Strikeout", 0, 0},
        {"9.WarpSans", FATTR_SEL_STRIKEOUT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        WindowPs w(80, 30), plain(80, 30);
        ASSERT_TRUE(gpi_set_font_name(w.hps, c.font));
        if (c.selection) {
            FONTMETRICS fm{};
            GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
            FATTRS fat{};
            fat.usRecordLength = sizeof fat;
            // Matching the current font by number leaves the selection flag as the only thing that
            // changes.
            fat.lMatch = fm.lMatch;
            fat.fsSelection = c.selection;
            ASSERT_EQ(GpiCreateLogFont(w.hps, nullptr, 1, &fat), FONT_MATCH);
            GpiSetCharSet(w.hps, 1);
        }
        // The width comes from a window without the attribute. Both windows use the same face and
        // size, so the rule must span just this width.
        LONG width = text_width(plain.hps, "rule");
        RECTL r{0, 0, 80, 30};
        draw(w, "rule", r, c.flags | DT_VCENTER, CLR_RED);
        auto rows = solid_rows(w, 0, int(width) - 1, 0xFF0000);
        EXPECT_FALSE(rows.empty());
        POINTL at{0, 10};
        WindowPs s(80, 30);
        gpi_set_font_name(s.hps, c.font);
        GpiSetColor(s.hps, CLR_RED);
        GpiCharStringAt(s.hps, &at, 4, "rule");
        // s receives the font name alone, neither the logical font nor the drawing flags, so a
        // rule is expected there just for the rows that name the attribute in the font.
        if (!c.selection && !c.flags) {
            EXPECT_FALSE(solid_rows(s, 0, int(width) - 1, 0xFF0000).empty());
        }
    }
    WindowPs w(80, 30);
    gpi_set_font_name(w.hps, "10.Helv.Underscore");
    EXPECT_EQ(gpi_query_font_name(w.hps), "10.Helv.Underscore");
}

TEST(GpiDrawText, ColoursEraseAndHalftone) {
    {
        WindowPs w(80, 30);
        RECTL r{5, 5, 60, 25};
        draw(w, "Go", r, DT_ERASERECT | DT_CENTER | DT_VCENTER, CLR_WHITE, CLR_DARKBLUE);
        EXPECT_EQ(w.at(5, 29 - 5), 0x000080u);
        // The right and top edges are exclusive: x = 59 and window row 24 are the last ones
        // erased, and x = 60 keeps the white of the surface.
        EXPECT_EQ(w.at(59, 29 - 24), 0x000080u);
        EXPECT_EQ(w.at(60, 29 - 24), 0xFFFFFFu);
        bool white_ink = false;
        // Window rows 5 to 24 are surface rows 24 to 5, the same span, so the loop can count
        // surface rows directly. It stays one pel inside the rectangle, where white can come only
        // from the text.
        for (int x = 6; x < 59; ++x)
            for (int y = 6; y < 24; ++y) white_ink |= w.at(x, y) == 0xFFFFFF;
        EXPECT_TRUE(white_ink);
    }
    {
        // DT_TEXTATTRS takes the PS's colours instead of the arguments.
        WindowPs w(80, 30);
        GpiSetColor(w.hps, CLR_GREEN);
        RECTL r{0, 0, 80, 30};
        draw(w, "Go", r, DT_TEXTATTRS, CLR_RED);
        bool green = false, red = false;
        for (uint32_t p : w.surface->image.pixels) green |= p == 0x00FF00, red |= p == 0xFF0000;
        EXPECT_TRUE(green);
        EXPECT_FALSE(red);
    }
    {
        // Halftone leaves every other pel alone: no two neighbours both inked.
        WindowPs w(80, 30);
        RECTL r{0, 0, 80, 30};
        // Bold letters and the underscore have solid runs of pels, which would break the check
        // below at once if the halftone were not applied.
        gpi_set_font_name(w.hps, "14.WarpSans.Bold");
        draw(w, "Mm", r, DT_HALFTONE | DT_UNDERSCORE);
        int inked = 0;
        const auto& img = w.surface->image;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x + 1 < 80; ++x) {
                bool a = img.at(x, y) != 0xFFFFFF, b = img.at(x + 1, y) != 0xFFFFFF;
                inked += a;
                EXPECT_FALSE(a && b) << x << "," << y;
            }
        // A blank surface would also pass the neighbour check, so some ink has to be there.
        EXPECT_GT(inked, 10);
    }
    {
        // An invalid colour draws nothing.
        WindowPs w(40, 20);
        RECTL r{0, 0, 40, 20};
        // No character counts as used when the colour is refused.
        EXPECT_EQ(draw(w, "x", r, 0, 999), 0);
        EXPECT_EQ(w.changed(), 0);
    }
}

}  // namespace
