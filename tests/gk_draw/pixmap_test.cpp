// Pixmaps: their make-up, drawing into them in toolkit coordinates, loading
// them from the program's bitmaps, and copies between them and windows.
#include "drawtest.h"
#include "gpi_window.h"

using namespace drawtest;

namespace {

// Pixel of a pixmap in toolkit coordinates (its surface's row 0 is the top).
uint32_t px(HPIXMAP pm, int x, int y) {
    // Takes a new snapshot at each call, so pixmap checks need no snap() after drawing, unlike
    // those on a Canvas.
    display::SurfacePtr s = gpi_bitmap_surface(pm->hbm);
    // The stand-by value has a non-zero top byte, so it equals none of the 24-bit colours that the
    // tests expect.
    return s ? s->snapshot().at(x, y) : 0xDEADBEEF;
}

// Drawing into a pixmap uses the same current colours as drawing on a window, and they are not
// part of the pixmap, so they are set afresh before each test.
class GkPixmap : public ::testing::Test {
protected:
    void SetUp() override {
        gk_color_foreground_set(kBlack);
        gk_color_background_set(kWhite);
    }
};

TEST_F(GkPixmap, DepthZeroTakesTheDisplaysAndDirectColour) {
    Canvas c(80, 60);
    HPIXMAP pm = gk_pixmap_new(c.hwnd, 40, 30, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->width, 40u);
    EXPECT_EQ(pm->height, 30u);
    // The pixmap keeps the window it was made for; one loaded with gk_pixmap_grab has 0 here
    // instead.
    EXPECT_EQ(pm->handle, c.hwnd);
    ASSERT_NE(pm->hdc, NULLHANDLE);
    ASSERT_NE(pm->hps, NULLHANDLE);
    ASSERT_NE(pm->hbm, NULLHANDLE);
    BITMAPINFOHEADER bmih{};
    // The query reads cbFix to learn how much of the header it may fill, so it has to be set
    // before the call.
    bmih.cbFix = sizeof bmih;
    ASSERT_TRUE(GpiQueryBitmapParameters(pm->hbm, &bmih));
    EXPECT_EQ(bmih.cx, 40);
    EXPECT_EQ(bmih.cy, 30);
    EXPECT_EQ(bmih.cBitCount, 24) << "the display is 24-bit";
    LONG table[1];
    // The returned code alone tells the mode; in RGB mode there are no table entries to look at.
    EXPECT_EQ(GpiQueryLogColorTable(pm->hps, 0, 0, 1, table), QLCT_RGB) << "direct RGB mode";
    // The handle is saved first because pm must not be read once it has been destroyed.
    HBITMAP hbm = pm->hbm;
    gk_pixmap_destroy(pm);
    EXPECT_FALSE(GpiQueryBitmapParameters(hbm, &bmih)) << "the bitmap goes with the pixmap";

    HPIXMAP small = gk_pixmap_new(c.hwnd, 8, 8, 8);
    ASSERT_NE(small, nullptr);
    bmih.cbFix = sizeof bmih;
    ASSERT_TRUE(GpiQueryBitmapParameters(small->hbm, &bmih));
    EXPECT_EQ(bmih.cBitCount, 8);
    EXPECT_NE(GpiQueryLogColorTable(small->hps, 0, 0, 1, table), QLCT_RGB) << "8 bits stay indexed";
    gk_pixmap_destroy(small);
    gk_pixmap_destroy(nullptr);
}

// The canvas is 100 high and the pixmap 30. Mirroring y by the window's height would turn y 0 into
// row 99, outside the pixmap.
TEST_F(GkPixmap, DrawingUsesThePixmapsOwnHeight) {
    Canvas c(80, 100);
    HPIXMAP pm = gk_pixmap_new(c.hwnd, 20, 30, 0);
    ASSERT_NE(pm, nullptr);
    gk_color_foreground_set(kWhite);
    // The white fill has to come first, as it covers the whole 20 by 30 pixmap and the later
    // checks take white as the untouched colour.
    gk_draw_rect(0, pm, 1, 0, 0, 20, 30);
    gk_color_foreground_set(kRed);  // an index in a pixmap that is in RGB mode
    gk_draw_point(0, pm, 0, 0);
    gk_color_foreground_set(0xF0FF0000);  // direct blue
    // Four wide and five high from (2, 3) puts the corners at x 2 and 5 and y 3 and 7; (3, 5) is
    // inside the outline and stays white.
    gk_draw_rect(0, pm, 0, 2, 3, 4, 5);
    gk_color_foreground_set(kBlack);
    gk_draw_text(0, pm, 0, 12, "Ab");
    EXPECT_EQ(px(pm, 0, 0), 0xFF0000u) << "(0, 0) is the pixmap's top-left pel";
    EXPECT_EQ(px(pm, 19, 29), 0xFFFFFFu);
    for (auto [x, y] : {std::pair{2, 3}, {5, 3}, {2, 7}, {5, 7}}) EXPECT_EQ(px(pm, x, y), 0x0000FFu) << x << "," << y;
    EXPECT_EQ(px(pm, 3, 5), 0xFFFFFFu);
    // Counts whatever is not pure white, so the blended edges of the letters count as well as
    // their black parts.
    int black = 0;
    for (int y = 12; y < 30; ++y)
        for (int x = 0; x < 20; ++x) black += px(pm, x, y) != 0xFFFFFF;
    EXPECT_GT(black, 5) << "the text is drawn below y 12";
    for (int y = 8; y < 12; ++y)  // below the rectangle, above the text
        for (int x = 0; x < 20; ++x) ASSERT_EQ(px(pm, x, y), 0xFFFFFFu) << "and not above it: " << x << "," << y;
    c.snap();
    EXPECT_EQ(c.at(0, 0), c.fill) << "the window is untouched";
    gk_pixmap_destroy(pm);
}

// The copy takes the target first, as a window or a pixmap, with its x, y, width and height, then
// the source and the source's x and y.
TEST_F(GkPixmap, BitbltCopiesBetweenWindowsAndPixmaps) {
    Canvas c(120, 100);
    HPIXMAP pm = gk_pixmap_new(c.hwnd, 40, 30, 0);
    ASSERT_NE(pm, nullptr);
    gk_color_foreground_set(kWhite);
    gk_draw_rect(0, pm, 1, 0, 0, 40, 30);
    gk_color_foreground_set(kRed);
    // One mark off centre and two in opposite corners make a shift, a flip or a lost edge row
    // visible.
    gk_draw_point(0, pm, 3, 4);
    gk_draw_point(0, pm, 0, 0);
    gk_draw_point(0, pm, 39, 29);

    EXPECT_NE(gk_pixmap_bitblt(c.hwnd, nullptr, 20, 10, 40, 30, 0, pm, 0, 0), GPI_ERROR);
    c.snap();
    // The target offset is added to the source point: (3, 4) goes to (20 + 3, 10 + 4), and the far
    // corner (39, 29) to (59, 39).
    EXPECT_EQ(c.at(23, 14), 0xFF0000u);
    EXPECT_EQ(c.at(20, 10), 0xFF0000u) << "top-left corner";
    EXPECT_EQ(c.at(59, 39), 0xFF0000u) << "bottom-right corner";
    EXPECT_EQ(c.at(21, 10), 0xFFFFFFu);
    EXPECT_EQ(c.at(19, 10), c.fill);
    EXPECT_EQ(c.at(60, 39), c.fill);
    EXPECT_EQ(c.at(20, 40), c.fill);

    // Back: a part of the window into another spot of a fresh pixmap.
    HPIXMAP back = gk_pixmap_new(c.hwnd, 10, 10, 0);
    ASSERT_NE(back, nullptr);
    gk_color_foreground_set(kBlack);
    // The black fill tells pels the copy left alone from the white ones it brings over.
    gk_draw_rect(0, back, 1, 0, 0, 10, 10);
    EXPECT_NE(gk_pixmap_bitblt(0, back, 1, 2, 5, 5, c.hwnd, nullptr, 22, 12), GPI_ERROR);
    EXPECT_EQ(px(back, 2, 4), 0xFF0000u) << "window (23, 14) lands at (1 + 1, 2 + 2)";
    EXPECT_EQ(px(back, 1, 2), 0xFFFFFFu);
    EXPECT_EQ(px(back, 0, 0), 0u) << "outside the target rectangle";
    // The copied area covers x 1 to 5 and y 2 to 6, so (6, 7) is just past its far corner.
    EXPECT_EQ(px(back, 6, 7), 0u);

    // Without a source nothing is copied.
    EXPECT_EQ(gk_pixmap_bitblt(0, back, 0, 0, 10, 10, 0, nullptr, 0, 0), GPI_ERROR);
    EXPECT_EQ(px(back, 0, 0), 0u);
    gk_pixmap_destroy(back);
    gk_pixmap_destroy(pm);
}

TEST_F(GkPixmap, GrabLoadsTheProgramsBitmap) {
    Canvas c(40, 40);
    // The single blue pel marks the top-left corner: a bitmap loaded upside down would have it in
    // row 4.
    display::Image img(7, 5, 0x00FF00);
    img.at(0, 0) = 0x0000FF;
    gpi_add_bitmap_resource(NULLHANDLE, 4711, img);
    HPIXMAP pm = gk_pixmap_grab(c.hwnd, 4711);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->width, 7u);
    EXPECT_EQ(pm->height, 5u);
    // The window passed to the grab is not kept in the record.
    EXPECT_EQ(pm->handle, HWND(0));
    EXPECT_EQ(px(pm, 0, 0), 0x0000FFu);
    EXPECT_EQ(px(pm, 6, 4), 0x00FF00u);
    EXPECT_NE(gk_pixmap_bitblt(c.hwnd, nullptr, 0, 0, 7, 5, 0, pm, 0, 0), GPI_ERROR);
    c.snap();
    EXPECT_EQ(c.at(0, 0), 0x0000FFu);
    EXPECT_EQ(c.at(6, 4), 0x00FF00u);
    gk_pixmap_destroy(pm);

    HPIXMAP none = gk_pixmap_grab(c.hwnd, 4712);
    ASSERT_NE(none, nullptr) << "a missing bitmap still gives a record";
    // A caller has to look at hbm, not at the pointer, to learn whether the bitmap was found.
    // Drawing into such a record and destroying it must still return.
    EXPECT_EQ(none->hbm, NULLHANDLE);
    EXPECT_EQ(none->width, 0u);
    gk_draw_point(0, none, 0, 0);
    gk_pixmap_destroy(none);
}

}  // namespace
