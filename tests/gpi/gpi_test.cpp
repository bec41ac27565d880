// Coordinates, primitives and colours of presentation spaces.
#include "gpi_support.h"

#include <climits>

namespace {

// Draws through the Gpi calls into small in-memory surfaces, then checks pixels, return codes and
// queried state. Most tests own a WindowPs whose presentation space covers the whole surface; the
// child window test builds its space by hand to get an offset and a clip. Gpi y grows upward while
// surface rows grow downward, so y in a window of height h lands on row h - 1 - y. Colour cases
// run through drawn_rgb, which uses a fresh space each time so that one case's table cannot reach
// the next.
constexpr uint32_t kWhite = 0xFFFFFF;

TEST(GpiCoordinates, OriginIsBottomLeftOfTheWindow) {
    WindowPs w(100, 100);
    POINTL p{0, 0};
    ASSERT_EQ(GpiSetPel(w.hps, &p), GPI_OK);
    EXPECT_EQ(w.at(0, 99), 0x000000u);  // default foreground is black
    EXPECT_EQ(w.changed(), 1);
    POINTL q{99, 99};
    GpiSetPel(w.hps, &q);
    EXPECT_EQ(w.at(99, 0), 0x000000u);
}

TEST(GpiCoordinates, ChildWindowOffsetAndClip) {
    // A 50x30 window whose bottom-left sits at (10, 20) of a 100x100 surface,
    // painting only its left half.
    auto surface = display::create_surface(100, 100, kWhite);
    // The window covers surface y 20 to 50, so its own (0,0) lands on column 10, row 99 - 20 = 79.
    // The clip's top of 1000 is deliberately far above the 30-pel window height.
    HPS hps = gpi_create_window_ps(surface, RECTL{10, 20, 60, 50}, RECTL{0, 0, 25, 1000});
    // Only the first pel is visible: x 30 lies past the clip's right edge of 25, and y 30 is one
    // row above the top row, 29.
    POINTL in{0, 0}, right_half{30, 0}, above{0, 30};
    GpiSetPel(hps, &in);
    GpiSetPel(hps, &right_half);
    GpiSetPel(hps, &above);
    EXPECT_EQ(surface->image.at(10, 79), 0x000000u);
    EXPECT_EQ(surface->image.at(40, 79), kWhite);  // clipped
    EXPECT_EQ(surface->image.at(10, 49), kWhite);  // outside the window
    RECTL clip;
    ASSERT_TRUE(gpi_query_clip(hps, &clip));
    EXPECT_EQ(clip.xRight, 25);
    EXPECT_EQ(clip.yTop, 30);  // cut to the window

    // Moving the PS (as WinBeginPaint reuses one) changes where it draws.
    ASSERT_TRUE(gpi_set_window_ps_area(hps, RECTL{0, 0, 100, 100}, RECTL{0, 0, 100, 100}));
    // With the area now at the surface origin and the clip widened, the same point that was
    // clipped before shows up at column 30, row 99.
    GpiSetPel(hps, &right_half);
    EXPECT_EQ(surface->image.at(30, 99), 0x000000u);
    GpiDestroyPS(hps);
}

// Expected state of three sample pels of the 5 x 5 box, as drawn with one control value.
struct BoxCase {
    LONG control;
    bool corner, edge_middle, interior;
};

TEST(GpiBox, CornersAreInclusive) {
    // gk_draw_rect(x 10, y 10, 5 x 5) on a 100-high window: box (10,89)-(14,85).
    const BoxCase cases[] = {
        {DRO_OUTLINE, true, true, false},
        {DRO_FILL, true, true, true},
        {DRO_OUTLINEFILL, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        WindowPs w(100, 100);
        GpiSetColor(w.hps, CLR_RED);
        POINTL start{10, 89}, corner{14, 85};
        GpiMove(w.hps, &start);
        ASSERT_EQ(GpiBox(w.hps, c.control, &corner, 0, 0), GPI_OK);
        // Surface rows 10..14, columns 10..14.
        int x0, y0, x1, y1;
        ASSERT_TRUE(w.ink_box(x0, y0, x1, y1));
        EXPECT_EQ(x0, 10);
        EXPECT_EQ(y0, 10);
        EXPECT_EQ(x1, 14);
        EXPECT_EQ(y1, 14);
        // Each line compares a pel test with the expected flag, so it fails both for missing ink
        // and for ink that should not be there.
        EXPECT_EQ(w.at(14, 14) == 0xFF0000, c.corner);
        EXPECT_EQ(w.at(12, 10) == 0xFF0000, c.edge_middle);
        EXPECT_EQ(w.at(12, 12) == 0xFF0000, c.interior);
        // A filled box has 5 x 5 = 25 pels; an outline leaves out the 3 x 3 interior, giving 16.
        EXPECT_EQ(w.changed(), c.interior ? 25 : 16);
        // The current position stays at the first corner.
        POINTL pos;
        GpiQueryCurrentPosition(w.hps, &pos);
        EXPECT_EQ(pos.x, 10);
        EXPECT_EQ(pos.y, 89);
    }
}

// The span from INT_MIN to INT_MAX does not fit in an int, so width arithmetic in 32 bits would
// overflow. The box must still succeed and cover the 20 x 20 surface, 400 pels.
TEST(GpiBox, RejectsBadControlAndClipsFarCorners) {
    WindowPs w(20, 20);
    POINTL far{INT_MAX, INT_MAX}, start{INT_MIN, INT_MIN};
    EXPECT_EQ(GpiBox(w.hps, 0, &far, 0, 0), GPI_ERROR);
    EXPECT_EQ(GpiBox(w.hps, 7, &far, 0, 0), GPI_ERROR);
    GpiMove(w.hps, &start);
    EXPECT_EQ(GpiBox(w.hps, DRO_FILL, &far, 0, 0), GPI_OK);
    EXPECT_EQ(w.changed(), 400);
}

TEST(GpiBox, RoundedCornersStayClosedAndSymmetric) {
    struct Case {
        LONG hround, vround;
        bool corner_cut;
    };
    // The cases include rounding larger than the 21 x 11 box, and a zero on one axis alone, which
    // must leave the corner square just as zero on both does.
    const Case cases[] = {{0, 0, false}, {10, 6, true}, {4, 4, true}, {100, 100, true}, {8, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hround) + "x" + std::to_string(c.vround));
        WindowPs outline(40, 30), filled(40, 30);
        for (auto* w : {&outline, &filled}) {
            POINTL a{5, 5}, b{25, 15};
            GpiMove(w->hps, &a);
            ASSERT_EQ(GpiBox(w->hps, w == &outline ? DRO_OUTLINE : DRO_FILL, &b, c.hround, c.vround), GPI_OK);
        }
        // Window (5..25, 5..15) is surface columns 5..25, rows 14..24.
        EXPECT_EQ(outline.at(5, 24) == 0, !c.corner_cut);
        EXPECT_EQ(outline.at(15, 24), 0u);  // bottom edge middle
        EXPECT_EQ(outline.at(5, 19), 0u);   // left edge middle
        // A white centre also matters to the flood below, which would stop at once on an inked
        // start and prove nothing.
        EXPECT_EQ(outline.at(15, 19), 0xFFFFFFu);
        const auto& o = outline.surface->image;
        for (int y = 14; y <= 24; ++y)
            for (int x = 5; x <= 25; ++x) {
                // The box is centred on column 15 and row 19, so x mirrors to 30 - x and y to 38 -
                // y; column 5 pairs with 25 and row 14 with 24.
                EXPECT_EQ(o.at(x, y), o.at(30 - x, y)) << x << "," << y;
                EXPECT_EQ(o.at(x, y), o.at(x, 38 - y)) << x << "," << y;
                // The fill must reach at least as far as the outline drawn with the same rounding;
                // otherwise the two shapes disagree at the corners.
                if (o.at(x, y) == 0) {
                    EXPECT_EQ(filled.at(x, y), 0u);
                }
            }
        // Closed: a flood from the centre never reaches the surface's border.
        std::vector<std::pair<int, int>> todo{{15, 19}};
        std::vector<bool> seen(size_t(o.width) * o.height);
        bool leaked = false;
        while (!todo.empty() && !leaked) {
            auto [x, y] = todo.back();
            todo.pop_back();
            // Testing for the border before indexing keeps every lookup in range, because
            // neighbours are pushed without a bounds check.
            if (x <= 0 || y <= 0 || x >= o.width - 1 || y >= o.height - 1) {
                leaked = true;
                break;
            }
            size_t i = size_t(y) * o.width + x;
            if (seen[i] || o.at(x, y) == 0) continue;
            seen[i] = true;
            // Spreading only to the four direct neighbours means an outline whose pels touch just
            // diagonally still counts as closed.
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        EXPECT_FALSE(leaked);
    }
    WindowPs w(4, 4);
    POINTL p{2, 2};
    EXPECT_EQ(GpiBox(w.hps, DRO_FILL, &p, -2, 2), GPI_ERROR);
}

// Both ends are drawn, so a line has max(|dx|, |dy|) + 1 pels: (9,2) to (0,6) has dx 9 and dy 4,
// hence 10.
TEST(GpiLine, EndpointsInclusiveAndPositionMoves) {
    struct Case {
        POINTL a, b;
        int pixels;
    };
    const Case cases[] = {
        {{2, 5}, {12, 5}, 11},  // horizontal
        {{7, 0}, {7, 9}, 10},   // vertical
        {{0, 0}, {9, 9}, 10},   // diagonal
        {{9, 2}, {0, 6}, 10},   // shallow, right to left
        {{4, 4}, {4, 4}, 1},    // a single point
    };
    for (const auto& c : cases) {
        WindowPs w(20, 20);
        POINTL a = c.a, b = c.b;
        GpiMove(w.hps, &a);
        ASSERT_EQ(GpiLine(w.hps, &b), GPI_OK);
        EXPECT_EQ(w.changed(), c.pixels);
        EXPECT_NE(w.at(c.a.x, 19 - c.a.y), kWhite);
        EXPECT_NE(w.at(c.b.x, 19 - c.b.y), kWhite);
        POINTL pos;
        GpiQueryCurrentPosition(w.hps, &pos);
        EXPECT_EQ(pos.x, c.b.x);
        EXPECT_EQ(pos.y, c.b.y);
    }
}

// The horizontal distance here exceeds the int range, so clipping has to cope with it. Exactly the
// 50 visible pels of row 49 - 20 = 29 must be inked.
TEST(GpiLine, FarEndpointsDrawTheVisiblePart) {
    WindowPs w(50, 50);
    POINTL a{INT_MIN + 1, 20}, b{INT_MAX, 20};
    GpiMove(w.hps, &a);
    ASSERT_EQ(GpiLine(w.hps, &b), GPI_OK);
    EXPECT_EQ(w.changed(), 50);
    for (int x = 0; x < 50; ++x) EXPECT_EQ(w.at(x, 29), 0u) << x;
}

// Colour of a pel drawn with `color` after `setup`.
uint32_t drawn_rgb(const std::function<void(HPS)>& setup, LONG color) {
    WindowPs w(4, 4);
    setup(w.hps);
    // 0xDEAD marks a colour that GpiSetColor refused; no case expects it as a real pel value.
    if (!GpiSetColor(w.hps, color)) return 0xDEAD;
    POINTL p{1, 1};
    GpiSetPel(w.hps, &p);
    return w.at(1, 2);
}

TEST(GpiColor, IndexesRgbModeAndLogicalTables) {
    auto none = [](HPS) {};
    auto rgb_mode = [](HPS h) { GpiCreateLogColorTable(h, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr); };
    auto table18 = [](HPS h) {
        LONG t[18] = {};
        // Asking for 18 entries yields the 16 of the default table. The two added behind them make
        // the table longer while the first 16 keep their values.
        ASSERT_EQ(GpiQueryLogColorTable(h, 0, 0, 18, t), 16);
        t[16] = 0x123456;
        t[17] = 0xABCDEF;
        ASSERT_TRUE(GpiCreateLogColorTable(h, 0, LCOLF_CONSECRGB, 0, 18, t));
    };
    auto indrgb = [](HPS h) {
        // LCOLF_INDRGB data alternates index and RGB value, and the count passed is the number of
        // LONGs, so 4 means two entries.
        LONG t[4] = {CLR_RED, 0x010203, 20, 0x0A0B0C};
        ASSERT_TRUE(GpiCreateLogColorTable(h, 0, LCOLF_INDRGB, 0, 4, t));
    };
    struct Case {
        const char* what;
        std::function<void(HPS)> setup;
        LONG color;
        uint32_t rgb;
    };
    // The last two cases lie one past the limit: index 16 in a table of 0 to 15, and 0x1000000
    // just above the 24-bit RGB range.
    const Case cases[] = {
        {"red", none, CLR_RED, 0xFF0000},
        {"blue", none, CLR_BLUE, 0x0000FF},
        {"pale gray", none, CLR_PALEGRAY, 0xCCCCCC},
        {"dark cyan", none, CLR_DARKCYAN, 0x008080},
        {"white", none, CLR_WHITE, 0xFFFFFF},
        {"black", none, CLR_BLACK, 0x000000},
        {"default foreground", none, CLR_DEFAULT, 0x000000},
        {"background index", none, CLR_BACKGROUND, 0xFFFFFF},
        {"direct red", rgb_mode, 0xFF0000, 0xFF0000},
        {"direct colour", rgb_mode, 0x204060, 0x204060},
        {"white in rgb mode", rgb_mode, CLR_WHITE, 0xFFFFFF},
        {"entry 16", table18, 16, 0x123456},
        {"entry 17", table18, 17, 0xABCDEF},
        {"old entries kept", table18, CLR_RED, 0xFF0000},
        {"indexed entry", indrgb, CLR_RED, 0x010203},
        {"indexed beyond 16", indrgb, 20, 0x0A0B0C},
        {"index past the table", none, 16, 0xDEAD},
        {"rgb out of range", rgb_mode, 0x1000000, 0xDEAD},
    };
    for (const auto& c : cases) EXPECT_EQ(drawn_rgb(c.setup, c.color), c.rgb) << c.what;
}

TEST(GpiColor, QueriesAndResets) {
    WindowPs w(2, 2);
    LONG t[20];
    // Starting at 14, only entries 14 and 15 remain, so 2 is returned although 20 were asked for,
    // and t[1] holds entry 15.
    EXPECT_EQ(GpiQueryLogColorTable(w.hps, 0, 14, 20, t), 2);
    EXPECT_EQ(t[1], 0xCCCCCC);
    // With LCOLOPT_INDEX the result is index and RGB pairs: four LONGs hold entries 0 and 1, so
    // t[2] is the index 1 and t[3] its blue.
    EXPECT_EQ(GpiQueryLogColorTable(w.hps, LCOLOPT_INDEX, 0, 4, t), 4);
    EXPECT_EQ(t[2], 1);
    EXPECT_EQ(t[3], 0x0000FF);
    EXPECT_EQ(GpiQueryRGBColor(w.hps, 0, CLR_GREEN), 0x00FF00);

    // An invalid colour leaves the previous one in force.
    ASSERT_TRUE(GpiSetColor(w.hps, CLR_GREEN));
    EXPECT_FALSE(GpiSetColor(w.hps, 99));
    EXPECT_EQ(GpiQueryColor(w.hps), CLR_GREEN);
    EXPECT_FALSE(GpiSetBackColor(w.hps, -30));  // a system colour with no resolver

    ASSERT_TRUE(GpiCreateLogColorTable(w.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    // In RGB mode there is no table to copy out, and the call answers with QLCT_RGB instead of a
    // count.
    EXPECT_EQ(GpiQueryLogColorTable(w.hps, 0, 0, 16, t), QLCT_RGB);
    EXPECT_FALSE(GpiCreateLogColorTable(w.hps, 0, 99, 0, 0, nullptr));
    EXPECT_FALSE(GpiCreateLogColorTable(w.hps, 0, LCOLF_CONSECRGB, -1, 1, t));
    // The reset has to bring back the 16-entry index table even from RGB mode.
    ASSERT_TRUE(GpiCreateLogColorTable(w.hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
    EXPECT_EQ(GpiQueryLogColorTable(w.hps, 0, 0, 16, t), 16);
}

TEST(GpiColor, SystemColoursComeFromTheResolver) {
    // The resolver is set globally, not per presentation space, so it must be removed again or it
    // would affect other tests, such as the one expecting a system colour to fail.
    gpi_set_syscolor_resolver([](LONG c) -> std::optional<ULONG> {
        if (c == -22) return 0x00CCCCCC;
        return std::nullopt;
    });
    WindowPs w(4, 4);
    RECTL r{0, 0, 2, 4};
    EXPECT_TRUE(gpi_fill_rect(w.hps, &r, -22));
    EXPECT_FALSE(gpi_fill_rect(w.hps, &r, -23));
    gpi_set_syscolor_resolver(nullptr);
    EXPECT_EQ(w.at(1, 0), 0xCCCCCCu);
    EXPECT_EQ(w.at(2, 0), kWhite);  // right edge excluded
    // The rectangle spans columns 0 and 1 over 4 rows, so 8 pels change. The refused -23 fill must
    // add none.
    EXPECT_EQ(w.changed(), 8);
}

TEST(GpiColor, QueryPelGivesIndexOrRgb) {
    WindowPs w(4, 4);
    GpiSetColor(w.hps, CLR_DARKRED);
    POINTL p{2, 2}, outside{9, 9};
    GpiSetPel(w.hps, &p);
    EXPECT_EQ(GpiQueryPel(w.hps, &p), CLR_DARKRED);
    EXPECT_EQ(GpiQueryPel(w.hps, &outside), CLR_NOINDEX);
    // The pel itself stays as it is; only the mode changes, so the same query now reports its RGB
    // value instead of an index.
    GpiCreateLogColorTable(w.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    EXPECT_EQ(GpiQueryPel(w.hps, &p), 0x800000);
}

TEST(GpiPs, BadHandlesFail) {
    POINTL p{0, 0};
    EXPECT_FALSE(GpiSetColor(12345, CLR_RED));
    EXPECT_EQ(GpiSetPel(12345, &p), GPI_ERROR);
    EXPECT_FALSE(GpiDestroyPS(12345));
    EXPECT_FALSE(DevQueryCaps(12345, 0, 1, &p.x));
    WindowPs w(4, 4);
    EXPECT_EQ(GpiSetPel(w.hps, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiLine(w.hps, nullptr), GPI_ERROR);
    // A window's own device belongs to its PS.
    HDC hdc = GpiQueryDevice(w.hps);
    EXPECT_NE(hdc, NULLHANDLE);
    // Closing the device is refused here because it goes away with the presentation space, which
    // the WindowPs destructor destroys.
    EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR);
    EXPECT_EQ(DevCloseDC(12345), DEV_ERROR);
    EXPECT_FALSE(GpiAssociate(w.hps, NULLHANDLE));
}

}  // namespace
