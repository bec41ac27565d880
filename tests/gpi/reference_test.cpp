// A drawn scene against a reference picture, with a small tolerance for
// font rendering differences.
#include "gpi_support.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Paints a small dialog-like scene with every primitive the toolkit uses.
display::Image paint_scene() {
    WindowPs w(220, 90, 0xCCCCCC);
    GpiSetColor(w.hps, CLR_WHITE);
    POINTL a{0, 0}, b{219, 89};
    GpiMove(w.hps, &a);
    GpiBox(w.hps, DRO_OUTLINE, &b, 0, 0);
    GpiSetColor(w.hps, CLR_DARKGRAY);
    POINTL c{1, 1}, d{218, 1}, e{218, 88};
    GpiMove(w.hps, &c);
    GpiLine(w.hps, &d);
    // Continues from (218,1), where the previous line left the current position, so the two lines
    // form one corner along the bottom and right.
    GpiLine(w.hps, &e);
    RECTL title{2, 70, 218, 88};
    gpi_fill_rect(w.hps, &title, CLR_DARKBLUE);
    RECTL tr = title;
    gpi_draw_text(w.hps, -1, "Veltra Setup", &tr, CLR_WHITE, CLR_DARKBLUE, DT_CENTER | DT_VCENTER);
    RECTL body{10, 30, 210, 66};
    gpi_draw_text(w.hps, -1, "Install ~now into C:\\APPS", &body, CLR_BLACK, CLR_PALEGRAY, DT_LEFT | DT_TOP | DT_MNEMONIC);
    // Overlaps the lower part of the body rectangle; the body text is aligned to the top, at y 66,
    // and this line is centred between 30 and 50.
    RECTL gray{10, 30, 210, 50};
    gpi_draw_text(w.hps, -1, "Disabled choice", &gray, CLR_BLACK, CLR_PALEGRAY, DT_LEFT | DT_VCENTER | DT_HALFTONE);
    // From here on colours are direct RGB values, so this must come before the 0x208020 below,
    // which is no valid index in the default table.
    GpiCreateLogColorTable(w.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(w.hps, 0x208020);
    POINTL f{10, 8}, g{110, 22};
    GpiMove(w.hps, &f);
    GpiBox(w.hps, DRO_OUTLINEFILL, &g, 0, 0);
    gpi_set_font_name(w.hps, "10.Tms Rmn");
    POINTL at{120, 12};
    GpiSetColor(w.hps, 0x800000);
    GpiCharStringAt(w.hps, &at, 6, "Serif!");
    return w.surface->snapshot();
}

// Every face name the stand-in maps, in the sizes dialogs use, and a
// pixmap copied in beside them.
display::Image paint_fonts() {
    WindowPs w(260, 150, 0xFFFFFF);
    const char* fonts[] = {"9.WarpSans", "9.WarpSans.Bold", "10.Helv", "8.Helv",  "10.System VIO",
                           "12.Courier", "10.Tms Rmn",      "12.Times New Roman.Italic"};
    LONG top = 148;
    for (const char* f : fonts) {
        gpi_set_font_name(w.hps, f);
        FONTMETRICS fm{};
        // The metrics depend on the font just set, so the query has to follow gpi_set_font_name.
        // Each line's height comes from them: with an extent of 16 the first rectangle spans 132
        // to 148 and the next one starts at 131.
        GpiQueryFontMetrics(w.hps, sizeof fm, &fm);
        RECTL r{4, top - fm.lMaxBaselineExt, 200, top};
        gpi_draw_text(w.hps, -1, f, &r, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP);
        top -= fm.lMaxBaselineExt + 1;
    }
    HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, GpiQueryDevice(w.hps));
    SIZEL page{0, 0};
    HPS mem = GpiCreatePS(0, hdc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER bih{sizeof bih, 40, 40, 1, 24};
    HBITMAP hbm = GpiCreateBitmap(mem, reinterpret_cast<PBITMAPINFOHEADER2>(&bih), 0, nullptr, nullptr);
    // The memory space needs the bitmap selected before it is drawn on, since its pels are what
    // the drawing changes.
    GpiSetBitmap(mem, hbm);
    GpiSetColor(mem, CLR_YELLOW);
    POINTL a{0, 0}, b{39, 39};
    GpiMove(mem, &a);
    GpiBox(mem, DRO_FILL, &b, 0, 0);
    GpiSetColor(mem, CLR_DARKRED);
    GpiMove(mem, &a);
    GpiLine(mem, &b);
    POINTL c{0, 39}, d{39, 0};
    GpiMove(mem, &c);
    GpiLine(mem, &d);
    // The points are the target's lower left, its exclusive upper right and the source's lower
    // left. 250 - 210 = 40 matches the bitmap, so nothing is stretched.
    POINTL pts[3] = {{210, 100}, {250, 140}, {0, 0}};
    GpiBitBlt(w.hps, mem, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    // Teardown runs in reverse: the bitmap is deselected before it is deleted, and the space is
    // destroyed before its device closes.
    GpiSetBitmap(mem, NULLHANDLE);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(mem);
    DevCloseDC(hdc);
    return w.surface->snapshot();
}

// With VELTRA_UPDATE_REFERENCE set, the scene is written to that directory and the test is
// skipped, so nothing is compared in such a run.
void compare_with_reference(const display::Image& scene, const char* name) {
    std::string ref = std::string(VELTRA_SOURCE_DIR) + "/tests/gpi/reference/" + name;
    if (const char* dir = std::getenv("VELTRA_UPDATE_REFERENCE")) {
        ASSERT_TRUE(display::save_png(scene, std::string(dir) + "/" + name));
        GTEST_SKIP() << "wrote " << dir << "/" << name;
    }
    display::Image want;
    std::string error;
    ASSERT_TRUE(display::load_png(ref, want, &error)) << error;
    // Equal sizes must be asserted first, because the loop below indexes the scene's pixels by the
    // reference's length.
    ASSERT_EQ(want.width, scene.width);
    ASSERT_EQ(want.height, scene.height);
    int off = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        uint32_t p = want.pixels[i], q = scene.pixels[i];
        int worst = 0;
        for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)));
        // A pel counts as off once its worst channel differs by more than 48: 0xCC against 0x9C is
        // exactly 48 and passes.
        off += worst > 48;
    }
    // Glyph edges may shift with another FreeType; shapes and colours may not.
    EXPECT_LT(off, int(want.pixels.size() / 100)) << off << " pels differ";
}

TEST(GpiReference, SceneMatchesThePicture) { compare_with_reference(paint_scene(), "scene.png"); }
TEST(GpiReference, FontsAndPixmapMatchThePicture) { compare_with_reference(paint_fonts(), "fonts.png"); }

}  // namespace
