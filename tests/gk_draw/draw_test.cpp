// Drawing on a window: the top-left coordinate rules, the rectangle's
// corners, the current colours (indexes, white, black, direct colours), and
// text placed and measured.
#include <algorithm>
#include <cstdlib>

#include "drawtest.h"

using namespace drawtest;

namespace {

// The two colour calls take no window, so what they set outlives a test. Resetting both here keeps
// a colour chosen in one test from showing up in the next.
class GkDraw : public ::testing::Test {
protected:
    void SetUp() override {
        gk_color_foreground_set(kBlack);
        gk_color_background_set(kWhite);
    }
};

TEST_F(GkDraw, PointsLandOnTheMirroredPlatformRow) {
    Canvas c(200, 100);
    // The platform row is height - 1 - y: in a window 100 high, y 10 becomes 99 - 10 = 89 and y 99
    // becomes 0. The x value passes through unchanged.
    struct Case {
        int x, y, px, py;
    } cases[] = {{0, 0, 0, 99}, {5, 10, 5, 89}, {199, 99, 199, 0}, {100, 50, 100, 49}};
    for (const Case& k : cases) gk_draw_point(c.hwnd, nullptr, k.x, k.y);
    // pel() and at() read the copy kept by snap(), not the live screen, so the snapshot has to
    // follow the drawing it is meant to show.
    c.snap();
    for (const Case& k : cases) {
        EXPECT_EQ(c.pel(k.px, k.py), 0x000000u) << k.x << "," << k.y;
        EXPECT_EQ(c.at(k.x, k.y), 0x000000u);
    }
    EXPECT_EQ(c.pel(0, 0), c.fill) << "(0, 0) is the top row, not the bottom one";
    // Off the window: nothing happens, nothing breaks.
    gk_draw_point(c.hwnd, nullptr, -1, 100);
    // With neither a window nor a pixmap there is no target; the test asks that the call simply
    // returns.
    gk_draw_point(0, nullptr, 1, 1);
}

TEST_F(GkDraw, RectangleCornersOutlinedAndFilled) {
    Canvas c(200, 100);
    // The third argument chooses an outline (0) or a filled rectangle (1). Five pels from 10 cover
    // x 10 to 14 and y 10 to 14, which are platform rows 99 - 10 = 89 down to 99 - 14 = 85.
    gk_draw_rect(c.hwnd, nullptr, 0, 10, 10, 5, 5);
    c.snap();
    for (int px = 10; px <= 14; ++px) {
        EXPECT_EQ(c.pel(px, 89), 0u) << "top edge " << px;
        EXPECT_EQ(c.pel(px, 85), 0u) << "bottom edge " << px;
    }
    for (int py = 85; py <= 89; ++py) {
        EXPECT_EQ(c.pel(10, py), 0u) << "left edge " << py;
        EXPECT_EQ(c.pel(14, py), 0u) << "right edge " << py;
    }
    EXPECT_EQ(c.pel(12, 87), c.fill) << "an outline leaves the inside";
    // These four lie one pel beyond each side, so a width or height treated as an inclusive end
    // would be caught.
    for (auto [px, py] : {std::pair{9, 87}, {15, 87}, {12, 90}, {12, 84}})
        EXPECT_EQ(c.pel(px, py), c.fill) << "outside " << px << "," << py;

    gk_draw_rect(c.hwnd, nullptr, 1, 50, 0, 3, 2);
    c.snap();
    for (int x = 50; x < 53; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(c.at(x, y), 0u) << x << "," << y;
    // From x 50 and y 0, a 3 by 2 fill ends at x 52 and y 1; this pel and the next are the first
    // ones past it.
    EXPECT_EQ(c.at(53, 0), c.fill);
    EXPECT_EQ(c.at(50, 2), c.fill);
}

TEST_F(GkDraw, ForegroundColoursResolve) {
    Canvas c(60, 20);
    // A direct colour has its bytes in the reverse order of the platform's: direct(0x123456) is
    // 0xF0563412, and it must come out on screen as 0x123456 again.
    struct Case {
        ULONG color;
        uint32_t rgb;
    } cases[] = {
        {0xF00000FF, 0xFF0000},        // direct colours keep red in the low byte
        {direct(0x00FF00), 0x00FF00},  // ...
        {direct(0x123456), 0x123456},
        {kRed, 0xFF0000},  // an index of the colour table
        {1, 0x0000FF},
        {kWhite, 0xFFFFFF},
        {kBlack, 0x000000},
    };
    // The lines stand two columns apart, leaving an untouched column between neighbours. The
    // checking loop has to step through x in the same way to meet the right colour.
    int x = 0;
    for (const Case& k : cases) {
        gk_color_foreground_set(k.color);
        gk_draw_line(c.hwnd, nullptr, x, 0, x, 5);
        x += 2;
    }
    c.snap();
    x = 0;
    for (const Case& k : cases) {
        EXPECT_EQ(c.at(x, 0), k.rgb) << std::hex << k.color;
        EXPECT_EQ(c.at(x, 5), k.rgb) << "both ends of the line";
        // Both end points belong to the line, so y 0 to 5 is six pels and y 6 is the first one
        // left alone.
        EXPECT_EQ(c.at(x, 6), c.fill);
        x += 2;
    }
}

TEST_F(GkDraw, LinesRunBetweenToolkitPoints) {
    Canvas c(50, 40);
    gk_draw_line(c.hwnd, nullptr, 0, 0, 9, 0);
    gk_draw_line(c.hwnd, nullptr, 20, 5, 29, 14);
    c.snap();
    for (int x = 0; x <= 9; ++x) EXPECT_EQ(c.at(x, 0), 0u) << x;
    EXPECT_EQ(c.at(10, 0), c.fill);
    for (int i = 0; i <= 9; ++i) EXPECT_EQ(c.at(20 + i, 5 + i), 0u) << "diagonal " << i;
    // Had the diagonal been mirrored within its own box, it would have started here instead of at
    // (20, 5).
    EXPECT_EQ(c.at(20, 14), c.fill);
}

// Compares the three colour bytes one by one and allows a difference of up to 0x70 in each. Blue
// text over the canvas's 0x00FFFF fill stays distinct, since the green bytes differ by 0xFF.
bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 0x70) return false;
    return true;
}

// Bounds, in toolkit coordinates, of the pels that differ from the fill;
// `solid` counts those near `color` (text is antialiased over the fill).
bool ink(const Canvas& c, uint32_t color, int& x0, int& y0, int& x1, int& y1, int& solid) {
    // The bounds start inside out, so the first differing pel sets all four; if none is found, x1
    // stays -1 and the result is false.
    x0 = c.width, y0 = c.height, x1 = -1, y1 = -1, solid = 0;
    // The comma in the condition counts a pel near the colour first, whatever follows; the
    // comparison with the fill alone decides whether the bounds grow.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (solid += near(c.at(x, y), color), c.at(x, y) != c.fill) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return x1 >= 0;
}

TEST_F(GkDraw, TextSitsInItsBoxInTheCurrentColours) {
    Canvas c(200, 60);
    gk_color_foreground_set(direct(0x0000FF));
    gk_color_background_set(direct(0xFFFF00));
    gk_draw_text(c.hwnd, nullptr, 10, 20, "Hello");
    c.snap();
    int x0, y0, x1, y1, solid;
    // Without ink the bounds keep their inside-out start values, so the checks below would mean
    // nothing; hence the assertion.
    ASSERT_TRUE(ink(c, 0x0000FF, x0, y0, x1, y1, solid));
    EXPECT_GT(solid, 3) << "text in the foreground colour " << std::hex << c.at(x0, y0) << " " << c.at(x0+1,y0+3) << " " << std::dec << x0 << "," << y0 << "-" << x1 << "," << y1;
    // The box: 9 points per character wide, twice the point size high.
    EXPECT_GE(x0, 10);
    // Five characters of 9 from x 10 end before 55, and a height of 18 from y 20 ends before 38.
    EXPECT_LT(x1, 10 + 9 * 5);
    EXPECT_GE(y0, 20);
    EXPECT_LT(y1, 20 + 18);
    EXPECT_EQ(c.at(5, 5), c.fill) << "nothing outside the box";
    gk_draw_text(c.hwnd, nullptr, 10, 20, nullptr);
    gk_draw_text(0, nullptr, 10, 20, "x");
}

TEST_F(GkDraw, TextExtentsGrowWithTheText) {
    Canvas c(100, 40);
    // The -1 values show whether a call wrote its result, as no measured size is negative.
    int w1 = -1, h1 = -1, w2 = -1, h2 = -1;
    gk_font_text_extents(c.hwnd, nullptr, "Wi", &w1, &h1);
    gk_font_text_extents(c.hwnd, nullptr, "WiWiWi", &w2, &h2);
    EXPECT_GT(w1, 0);
    EXPECT_GT(h1, 0);
    EXPECT_NEAR(w2, 3 * w1, 2) << "three times the text, three times as wide";
    EXPECT_EQ(h2, h1);
    int only = -1;
    gk_font_text_extents(c.hwnd, nullptr, "Wi", nullptr, &only);
    EXPECT_EQ(only, h1) << "either out-value may be left out";
    int empty = -1;
    gk_font_text_extents(c.hwnd, nullptr, "", &empty, nullptr);
    EXPECT_EQ(empty, 0);

    // A pixmap measures in the font of the window it was made for.
    HPIXMAP pm = gk_pixmap_new(c.hwnd, 50, 20, 0);
    ASSERT_NE(pm, nullptr);
    int pw = -1, ph = -1;
    // The window argument is 0 here, so the font can come only from the pixmap, and the sizes must
    // equal those measured for the window.
    gk_font_text_extents(0, pm, "WiWiWi", &pw, &ph);
    EXPECT_EQ(pw, w2);
    EXPECT_EQ(ph, h2);
    gk_pixmap_destroy(pm);
}

}  // namespace
