// Memory device contexts, bitmaps and bit-block transfers.
#include "gpi_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "gpi_resfile.h"
#include "pmwin.h"

namespace {

// A memory PS with a bitmap selected, as the toolkit makes pixmaps.
struct Pixmap {
    HDC hdc = NULLHANDLE;
    HPS hps = NULLHANDLE;
    HBITMAP hbm = NULLHANDLE;

    // Builds the chain in the order its parts depend on each other: a memory DC compatible with
    // the window's device, a PS with the window's options joined to that DC, and a bitmap with the
    // planes and bits of the DC. Once the bitmap is selected, drawing into hps lands in it.
    Pixmap(HPS window, USHORT w, USHORT h) {
        hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, GpiQueryDevice(window));
        SIZEL page{0, 0};
        ULONG options = GpiQueryPS(window, &page);
        hps = GpiCreatePS(0, hdc, &page, options | GPIA_ASSOC);
        LONG caps[2];
        // Two neighbouring capabilities are read in one call: the colour planes and, right after
        // them, the bits per pel.
        DevQueryCaps(hdc, CAPS_COLOR_PLANES, 2, caps);
        BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, h, USHORT(caps[0]), USHORT(caps[1])};
        hbm = GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(&bih), 0, nullptr, nullptr);
        GpiSetBitmap(hps, hbm);
    }
    // Takes the chain apart in reverse. The bitmap must be deselected before it can be deleted,
    // and the PS is parted from the DC before either goes. A DC that does not close is reported in
    // whichever test used the pixmap.
    ~Pixmap() {
        GpiSetBitmap(hps, NULLHANDLE);
        GpiDeleteBitmap(hbm);
        GpiAssociate(hps, NULLHANDLE);
        GpiDestroyPS(hps);
        EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
    }
    // Reads the surface directly, where row 0 is the top one. GPI counts y from the bottom, so GPI
    // row y of a pixmap of height h is found at h - 1 - y.
    uint32_t at(int x, int y) { return gpi_bitmap_surface(hbm)->image.at(x, y); }
};

TEST(GpiMemory, DeviceCapsAndPixmapLifecycle) {
    WindowPs w(10, 10);
    HDC window_dc = GpiQueryDevice(w.hps);
    LONG caps[3] = {};
    // The query starts at CAPS_COLORS, so the number of colours comes first and the planes and
    // bits follow at 1 and 2.
    ASSERT_TRUE(DevQueryCaps(window_dc, CAPS_COLORS, 3, caps));
    EXPECT_EQ(caps[1], 1);   // planes
    EXPECT_EQ(caps[2], 24);  // bits per pel
    EXPECT_EQ(GpiQueryPS(w.hps, nullptr) & GPIA_ASSOC, ULONG(GPIA_ASSOC));

    EXPECT_EQ(DevOpenDC(0, OD_QUEUED, "*", 0, nullptr, NULLHANDLE), NULLHANDLE);
    Pixmap p(w.hps, 8, 6);
    ASSERT_NE(p.hdc, NULLHANDLE);
    ASSERT_NE(p.hps, NULLHANDLE);
    ASSERT_NE(p.hbm, NULLHANDLE);
    EXPECT_EQ(GpiQueryDevice(p.hps), p.hdc);
    // The DC has its PS; a second one cannot join it.
    EXPECT_EQ(GpiCreatePS(0, p.hdc, nullptr, PU_PELS | GPIA_ASSOC), NULLHANDLE);

    BITMAPINFOHEADER q{sizeof(BITMAPINFOHEADER), 0, 0, 0, 0};
    ASSERT_TRUE(GpiQueryBitmapParameters(p.hbm, &q));
    EXPECT_EQ(q.cx, 8);
    EXPECT_EQ(q.cy, 6);
    EXPECT_EQ(q.cBitCount, 24);
    BITMAPINFOHEADER2 q2{};
    // cbFix tells how much of the structure the caller wants filled. 16 bytes reach from cbFix
    // through cx and cy, 4 bytes each, to the two 2-byte fields cPlanes and cBitCount.
    q2.cbFix = 16;
    ASSERT_TRUE(GpiQueryBitmapParameters(p.hbm, reinterpret_cast<PBITMAPINFOHEADER>(&q2)));
    EXPECT_EQ(q2.cx, 8u);
    EXPECT_EQ(q2.cy, 6u);

    // Selected bitmaps cannot be deleted or selected elsewhere.
    EXPECT_FALSE(GpiDeleteBitmap(p.hbm));
    // A second pixmap gives a proper memory PS, so the refusal below comes from the bitmap being
    // in use elsewhere and not from the kind of PS.
    Pixmap other(w.hps, 2, 2);
    EXPECT_EQ(GpiSetBitmap(other.hps, p.hbm), HBM_ERROR);
    EXPECT_EQ(GpiSetBitmap(w.hps, p.hbm), HBM_ERROR);  // not a memory PS

    // The pixmap has the PM coordinate system of its own height.
    GpiCreateLogColorTable(p.hps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(p.hps, 0xFF0000);
    POINTL origin{0, 0};
    GpiSetPel(p.hps, &origin);
    // The pixmap is 6 high, so GPI's origin is row 6 - 1 - 0 = 5 of the surface.
    EXPECT_EQ(p.at(0, 5), 0xFF0000u);
}

TEST(GpiBitmap, CreateRejectsBadHeaders) {
    WindowPs w(4, 4);
    Pixmap p(w.hps, 1, 1);
    struct Case {
        ULONG cbFix;
        USHORT cx, cy, planes, bits;
    };
    // Each row spoils one field of a header that is otherwise usable: a header size of 0, no
    // width, no height, no planes, 7 bits per pel, a width of 40000 and a header size of 200.
    const Case bad[] = {{0, 4, 4, 1, 24}, {12, 0, 4, 1, 24}, {12, 4, 0, 1, 24}, {12, 4, 4, 0, 24},
                        {12, 4, 4, 1, 7}, {12, 40000, 4, 1, 24}, {200, 4, 4, 1, 24}};
    for (const auto& c : bad) {
        BITMAPINFOHEADER h{c.cbFix, c.cx, c.cy, c.planes, c.bits};
        EXPECT_EQ(GpiCreateBitmap(p.hps, reinterpret_cast<PBITMAPINFOHEADER2>(&h), 0, nullptr, nullptr), NULLHANDLE)
            << c.cbFix << " " << c.cx << "x" << c.cy << " " << c.bits;
    }
    EXPECT_EQ(GpiCreateBitmap(p.hps, nullptr, 0, nullptr, nullptr), NULLHANDLE);
}

TEST(GpiBitmap, InitialBitsBottomUpWithPalettes) {
    WindowPs w(4, 4);
    Pixmap p(w.hps, 1, 1);
    // 24-bit, 2x2: rows bottom-up, blue-green-red, padded to 4 bytes.
    BYTE bits24[] = {0, 0, 255, 0, 255, 0, 0, 0,      // bottom row: red, green
                     255, 0, 0, 255, 255, 255, 0, 0}; // top row: blue, white
    BITMAPINFOHEADER2 h{};
    // With cbFix at 16 the header ends after cBitCount, and the later fields do not take part.
    h.cbFix = 16;
    h.cx = 2, h.cy = 2, h.cPlanes = 1, h.cBitCount = 24;
    HBITMAP b24 = GpiCreateBitmap(p.hps, &h, CBM_INIT, bits24, nullptr);
    ASSERT_NE(b24, NULLHANDLE);
    auto img = gpi_bitmap_surface(b24)->image;
    // The first row of the data is the bottom one, so it appears at y = 1 of the surface. Its
    // first three bytes 0, 0, 255 are blue, green and red, which gives 0xFF0000.
    EXPECT_EQ(img.at(0, 1), 0xFF0000u);
    EXPECT_EQ(img.at(1, 1), 0x00FF00u);
    EXPECT_EQ(img.at(0, 0), 0x0000FFu);
    EXPECT_EQ(img.at(1, 0), 0xFFFFFFu);

    // 1-bit with a two-entry table after a 16-byte header.
    std::vector<BYTE> info(16 + 2 * sizeof(RGB2));
    // The copied header still says 24 bits, so the count is set to 1 afterwards. The colour table
    // starts right behind the 16 bytes that cbFix announces and not behind the full structure.
    std::memcpy(info.data(), &h, 16);
    auto* hdr = reinterpret_cast<PBITMAPINFO2>(info.data());
    hdr->cBitCount = 1;
    // An RGB2 entry also begins with blue, so 0x30, 0x20, 0x10 is the colour 0x102030.
    RGB2 table[2] = {{0, 0, 0, 0}, {0x30, 0x20, 0x10, 0}};
    std::memcpy(info.data() + 16, table, sizeof table);
    // The highest bit is the leftmost pel: 0x80 gives entries 1 and 0, and 0x40 gives 0 and 1.
    // Even a row of two bits fills 4 bytes.
    BYTE bits1[] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};  // bottom: 1 0, top: 0 1
    h.cBitCount = 1;
    HBITMAP b1 = GpiCreateBitmap(p.hps, &h, CBM_INIT, bits1, hdr);
    ASSERT_NE(b1, NULLHANDLE);
    img = gpi_bitmap_surface(b1)->image;
    EXPECT_EQ(img.at(0, 1), 0x102030u);
    EXPECT_EQ(img.at(1, 1), 0u);
    EXPECT_EQ(img.at(1, 0), 0x102030u);
    // A palette bitmap without its table is refused.
    EXPECT_EQ(GpiCreateBitmap(p.hps, &h, CBM_INIT, bits1, nullptr), NULLHANDLE);
    EXPECT_TRUE(GpiDeleteBitmap(b24));
    EXPECT_TRUE(GpiDeleteBitmap(b1));
    // The handle is gone after the first delete, so a second one has to fail.
    EXPECT_FALSE(GpiDeleteBitmap(b1));
}

TEST(GpiBitBlt, SourceCopyBetweenPixmapAndWindow) {
    WindowPs w(20, 20);
    Pixmap p(w.hps, 6, 4);
    GpiCreateLogColorTable(p.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(p.hps, 0x0000FF);
    POINTL a{0, 0}, b{5, 3};
    GpiMove(p.hps, &a);
    // Both corners belong to the box, so (0, 0) to (5, 3) fills the 6 by 4 pixmap completely.
    GpiBox(p.hps, DRO_FILL, &b, 0, 0);
    GpiSetColor(p.hps, 0xFF0000);
    GpiSetPel(p.hps, &a);  // bottom-left marker

    // Copy the whole pixmap to (3, 5) from the window's top-left (toolkit
    // coordinates): target (3, 20-5-4) to (9, 20-5).
    POINTL pts[3] = {{3, 11}, {9, 15}, {0, 0}};
    ASSERT_EQ(GpiBitBlt(w.hps, p.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    int x0, y0, x1, y1;
    // The target's upper-right corner is exclusive, so columns 3 to 8 are written. Its top edge at
    // 15 becomes surface row 20 - 15 = 5, and four rows end at 8. The red marker from the pixmap's
    // lower-left corner therefore shows at (3, 8).
    ASSERT_TRUE(w.ink_box(x0, y0, x1, y1));
    EXPECT_EQ(x0, 3);
    EXPECT_EQ(y0, 5);
    EXPECT_EQ(x1, 8);
    EXPECT_EQ(y1, 8);
    EXPECT_EQ(w.at(3, 8), 0xFF0000u);
    EXPECT_EQ(w.at(8, 5), 0x0000FFu);

    // Back from the window into the pixmap, shifted: source outside the
    // window leaves the target alone.
    POINTL back[3] = {{0, 0}, {6, 4}, {17, 11}};
    // The source begins at column 17 of a window 20 wide, so only columns 17 to 19 exist. They
    // fill the pixmap's columns 0 to 2, while columns 3 to 5 keep their old blue.
    ASSERT_EQ(GpiBitBlt(p.hps, w.hps, 3, back, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(p.at(0, 3), 0xFFFFFFu);  // window (17, 11) is white
    EXPECT_EQ(p.at(3, 3), 0x0000FFu);  // beyond the window's right edge: kept
    // A single point does not even describe the target rectangle, and 999 in the next call is not
    // a PS, so both calls must fail.
    EXPECT_EQ(GpiBitBlt(w.hps, p.hps, 1, pts, ROP_SRCCOPY, 0), GPI_ERROR);
    EXPECT_EQ(GpiBitBlt(w.hps, 999, 3, pts, ROP_SRCCOPY, 0), GPI_ERROR);
}

TEST(GpiBitBlt, OverlappingCopyAndRasterOperations) {
    WindowPs w(10, 1);
    for (LONG x = 0; x < 10; ++x) {
        GpiCreateLogColorTable(w.hps, 0, LCOLF_RGB, 0, 0, nullptr);
        // Each pel gets its own column number as its colour, so the copy can be traced pel by pel.
        GpiSetColor(w.hps, x);
        POINTL p{x, 0};
        GpiSetPel(w.hps, &p);
    }
    // Shift right by two within the same surface.
    POINTL pts[3] = {{2, 0}, {10, 1}, {0, 0}};
    GpiBitBlt(w.hps, w.hps, 3, pts, ROP_SRCCOPY, 0);
    // Source and target overlap in columns 2 to 7. Copying from left to right in place would read
    // pels that were already overwritten and repeat 0, 1, 0, 1; the expected result is the
    // unbroken row 0 to 7.
    for (int x = 2; x < 10; ++x) EXPECT_EQ(w.at(x, 0), uint32_t(x - 2));

    struct Case {
        LONG rop;
        uint32_t before, pattern, after;
    };
    const Case cases[] = {
        {ROP_DSTINVERT, 0x00FF00, 0, 0xFF00FF},
        {ROP_PATCOPY, 0x00FF00, 0x123456, 0x123456},
        {ROP_ZERO, 0x00FF00, 0, 0x000000},
        {ROP_ONE, 0x00FF00, 0, 0xFFFFFF},
        {ROP_PATINVERT, 0x0F0F0F, 0xFF00FF, 0xF00FF0},
    };
    for (const auto& c : cases) {
        WindowPs t(2, 2, c.before);
        GpiCreateLogColorTable(t.hps, 0, LCOLF_RGB, 0, 0, nullptr);
        GpiSetColor(t.hps, LONG(c.pattern));
        POINTL r[2] = {{0, 0}, {2, 2}};
        // These operations use just the target and the pattern, so there is no source PS and two
        // points are enough. The pattern is solid in the current colour. For ROP_PATINVERT,
        // 0x0F0F0F exclusive-or 0xFF00FF gives 0xF00FF0.
        ASSERT_EQ(GpiBitBlt(t.hps, NULLHANDLE, 2, r, c.rop, 0), GPI_OK);
        EXPECT_EQ(t.at(1, 1), c.after) << std::hex << c.rop;
    }
}

TEST(GpiBitBlt, StretchesWithFourPoints) {
    WindowPs w(8, 8);
    Pixmap p(w.hps, 2, 2);
    GpiCreateLogColorTable(p.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(p.hps, 0x00FF00);
    POINTL o{0, 0};
    GpiSetPel(p.hps, &o);
    // The first two points span the target and the last two the source, so each source pel grows
    // to 4 by 4. The green one in the lower-left corner covers columns 0 to 3 and surface rows 4
    // to 7, which makes (3, 4) its far corner and (4, 4) part of its neighbour.
    POINTL pts[4] = {{0, 0}, {8, 8}, {0, 0}, {2, 2}};
    ASSERT_EQ(GpiBitBlt(w.hps, p.hps, 4, pts, ROP_SRCCOPY, 0), GPI_OK);
    EXPECT_EQ(w.at(0, 7), 0x00FF00u);
    EXPECT_EQ(w.at(3, 4), 0x00FF00u);
    EXPECT_EQ(w.at(4, 4), 0u);
    // The black pels count as changed too, since the window starts out white, so the whole 8 by 8
    // area was written.
    EXPECT_EQ(w.changed(), 64);
}

TEST(GpiDrawBitmap, PlacesStretchesAndHalftones) {
    display::Image img(2, 2, 0x0000AA);
    img.at(0, 1) = 0xAA0000;  // bottom-left
    gpi_add_bitmap_resource(NULLHANDLE, 900, img);
    WindowPs w(10, 10);
    Pixmap p(w.hps, 1, 1);
    HBITMAP hbm = GpiLoadBitmap(p.hps, NULLHANDLE, 900, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    struct Case {
        RECTL dst;
        bool stretch, halftone;
        int changed;
        // The surface row is counted from the top of a window 10 high. In the first case the
        // picture's lower-left pel lies at y = 3, which is row 10 - 1 - 3 = 6.
        int red_x, red_y;  // a surface pel that shows the bottom-left red
    };
    const Case cases[] = {
        {{3, 3, 9, 9}, false, false, 4, 3, 6},   // natural size at the lower-left corner
        {{0, 0, 4, 6}, true, false, 24, 1, 8},   // stretched to 4x6
        {{8, 8, 10, 10}, false, false, 4, 8, 1}, // at the window's top-right edge
        {{0, 0, 4, 4}, true, true, 8, 0, 9},     // every other pel
    };
    for (const auto& c : cases) {
        WindowPs t(10, 10);
        ASSERT_TRUE(gpi_draw_bitmap(t.hps, hbm, nullptr, c.dst, c.stretch, c.halftone));
        // Without stretching the 2 by 2 picture changes 4 pels however large the rectangle is.
        // Stretched to 4 by 6 it changes 24, and the halftone draws half of 16.
        EXPECT_EQ(t.changed(), c.changed) << c.dst.xLeft;
        EXPECT_EQ(t.at(c.red_x, c.red_y), 0xAA0000u) << c.dst.xLeft;
    }
    // A part of the picture: its top-right pel only.
    WindowPs t(10, 10);
    // The part is given in bottom-up coordinates with exclusive upper edges, so it holds just the
    // pel at (1, 1), the top-right one. It is blue and lands in the window's lower-left corner.
    RECTL part{1, 1, 2, 2};
    ASSERT_TRUE(gpi_draw_bitmap(t.hps, hbm, &part, RECTL{0, 0, 1, 1}, false, false));
    EXPECT_EQ(t.changed(), 1);
    EXPECT_EQ(t.at(0, 9), 0x0000AAu);
    EXPECT_FALSE(gpi_draw_bitmap(t.hps, 4242, nullptr, RECTL{0, 0, 1, 1}, false, false));
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
}

TEST(GpiLoadBitmap, FromTheResourceTable) {
    display::Image img(3, 2, 0x111111);
    img.at(0, 0) = 0xAA0000;  // top-left
    gpi_add_bitmap_resource(NULLHANDLE, 3810, img);
    WindowPs w(4, 4);
    Pixmap p(w.hps, 1, 1);
    HBITMAP hbm = GpiLoadBitmap(p.hps, NULLHANDLE, 3810, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER q{sizeof q, 0, 0, 0, 0};
    GpiQueryBitmapParameters(hbm, &q);
    EXPECT_EQ(q.cx, 3);
    EXPECT_EQ(q.cy, 2);
    EXPECT_EQ(gpi_bitmap_surface(hbm)->image.at(0, 0), 0xAA0000u);
    // A size in the last two arguments scales the picture. From 3 by 2 to 6 by 4 each pel doubles,
    // so the red one covers columns and rows 0 to 1 and (2, 1) already shows its neighbour.
    HBITMAP big = GpiLoadBitmap(p.hps, NULLHANDLE, 3810, 6, 4);
    ASSERT_NE(big, NULLHANDLE);
    EXPECT_EQ(gpi_bitmap_surface(big)->image.at(1, 1), 0xAA0000u);
    EXPECT_EQ(gpi_bitmap_surface(big)->image.at(2, 1), 0x111111u);
    EXPECT_EQ(GpiLoadBitmap(p.hps, NULLHANDLE, 3811, 0, 0), NULLHANDLE);
    // The picture was added under NULLHANDLE, so the same number asked of module 77 is not found.
    EXPECT_EQ(GpiLoadBitmap(p.hps, 77, 3810, 0, 0), NULLHANDLE);

    // An installed loader comes first.
    gpi_set_bitmap_loader([](HMODULE, ULONG id, display::Image& out) {
        if (id != 5) return false;
        out = display::Image(1, 1, 0x00ABCD);
        return true;
    });
    HBITMAP five = GpiLoadBitmap(p.hps, NULLHANDLE, 5, 0, 0);
    // The loader applies to the whole process. It is removed before the assertion, because a
    // failing ASSERT leaves the test at once and would otherwise keep it installed for the tests
    // that follow.
    gpi_set_bitmap_loader(nullptr);
    ASSERT_NE(five, NULLHANDLE);
    EXPECT_EQ(gpi_bitmap_surface(five)->image.at(0, 0), 0x00ABCDu);
    for (HBITMAP h : {hbm, big, five}) EXPECT_TRUE(GpiDeleteBitmap(h));
}

// A program file with pictures behind it, as vlpack writes one.
struct ProgramFile {
    std::string path = "/tmp/gpi_resources_" + std::to_string(getpid());
    // Writes 3000 bytes in place of a program and puts the table behind them. The stream is closed
    // before the path is handed over, so the data has reached the file when it is read.
    explicit ProgramFile(const std::vector<uint8_t>& tail) {
        std::ofstream out(path, std::ios::binary);
        out << std::string(3000, 'P');
        out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
        out.close();
        gpi_set_resource_file(path);
    }
    // Points the resource lookup back at the running program before the file disappears, so later
    // tests do not look into a deleted file.
    ~ProgramFile() {
        gpi_set_resource_file("/proc/self/exe");
        std::remove(path.c_str());
    }
};

std::vector<uint8_t> png_of(const display::Image& img) {
    std::string file = "/tmp/gpi_resources_png_" + std::to_string(getpid()) + ".png";
    // save_png writes to a path, so the bytes take a detour through a temporary file that is
    // removed once they have been read. The process id in the name keeps parallel runs apart.
    EXPECT_TRUE(display::save_png(img, file));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    return bytes;
}

TEST(ProgramResources, BitmapsAndIconsFromBehindTheProgram) {
    display::Image pic(5, 3, 0x204060);
    pic.at(0, 0) = 0xFF8000;
    display::Image sign(8, 8, 0x00FF00);
    // The object has to stay alive for the whole test, since its destructor takes the resources
    // away again.
    ProgramFile prog(resfile::build(
        {{resfile::Bitmap, 100, png_of(pic)}, {resfile::Icon, 3810, png_of(sign)}, {resfile::Icon, 7, png_of(sign)}}));
    WindowPs w(4, 4);
    Pixmap p(w.hps, 1, 1);
    HBITMAP hbm = GpiLoadBitmap(p.hps, NULLHANDLE, 100, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER q{sizeof q, 0, 0, 0, 0};
    GpiQueryBitmapParameters(hbm, &q);
    EXPECT_EQ(q.cx, 5);
    EXPECT_EQ(q.cy, 3);
    EXPECT_EQ(gpi_bitmap_surface(hbm)->image.at(0, 0), 0xFF8000u);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    EXPECT_EQ(GpiLoadBitmap(p.hps, NULLHANDLE, 101, 0, 0), NULLHANDLE);
    EXPECT_EQ(GpiLoadBitmap(p.hps, NULLHANDLE, 7, 0, 0), NULLHANDLE) << "icons are not bitmaps";
    // The program's own icon replaces the built-in one of the same number, scaled.
    IconImage icon;
    ASSERT_TRUE(gpi_load_icon_resource(NULLHANDLE, 3810, 16, icon));
    EXPECT_EQ(icon.color.width, 16);
    // The 8 by 8 picture is scaled to the requested 16, so its last pel is now at (15, 15) and
    // still green.
    EXPECT_EQ(icon.color.at(15, 15), 0x00FF00u);
    EXPECT_EQ(icon.alpha[0], 255);
}

TEST(ProgramResources, BuiltInIconsWithoutResourcesAndDamagedTables) {
    // Without a table the stand-in's folder icon answers: yellow inside, clear at the corners.
    ProgramFile none({});
    for (int side : {16, 32}) {
        IconImage folder;
        ASSERT_TRUE(gpi_load_icon_resource(NULLHANDLE, 3810, side, folder));
        ASSERT_EQ(folder.color.width, side);
        EXPECT_EQ(folder.alpha[0], 0) << side;
        // The probe lies in the middle column, two thirds down: (8, 10) for 16 and (16, 21) for
        // 32. Yellow means much red in the top byte and little blue in the lowest one.
        uint32_t mid = folder.color.at(side / 2, side * 2 / 3);
        EXPECT_GT(mid >> 16, 0xC0u) << side;
        EXPECT_LT(mid & 0xFF, 0x80u) << side;
        // The alpha values are stored row by row from the top, so the same point has the index y *
        // side + x, for example 10 * 16 + 8 = 168.
        EXPECT_EQ(folder.alpha[size_t(side * 2 / 3) * side + side / 2], 255);
    }
    IconImage any;
    EXPECT_FALSE(gpi_load_icon_resource(NULLHANDLE, 4000, 32, any));
    EXPECT_FALSE(gpi_load_icon_resource(5, 3810, 32, any)) << "other modules hold none";
    for (LONG sptr : {SPTR_ARROW, SPTR_ICONINFORMATION, SPTR_ICONWARNING, SPTR_ICONERROR, SPTR_ICONQUESTION, SPTR_FILE})
        EXPECT_TRUE(gpi_system_icon(sptr, 32, any)) << sptr;
    EXPECT_FALSE(gpi_system_icon(99, 32, any));

    std::vector<uint8_t> good = resfile::build({{resfile::Bitmap, 1, {1, 2, 3}}, {resfile::Icon, 2, {4}}});
    std::vector<resfile::Entry> out;
    // The unchanged table must parse first. Each case below alters a single byte of it, so a
    // refusal can be put down to that byte.
    ASSERT_TRUE(resfile::parse(good.data(), good.size(), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].data, (std::vector<uint8_t>{1, 2, 3}));
    struct Case {
        const char* what;
        size_t at;   // byte to change, counted from the end
        uint8_t to;
        const char* why;
    } cases[] = {
        {"more entries than bytes", 8, 3, "cut short"},
        {"section longer than the file", 4, 0xF0, "longer than the file"},
        {"an entry runs past", resfile::kTrailer + 1 + 4, 9, "runs past"},
        {"fewer entries than bytes", 8, 1, "more than its entries"},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[bad.size() - c.at] = c.to;
        std::string why;
        EXPECT_FALSE(resfile::parse(bad.data(), bad.size(), out, &why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        // On the first turn out still holds the two entries of the good table, so its being empty
        // shows that a failed parse also drops earlier results.
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // A program file whose table is damaged loads nothing and keeps the built-in icons.
    std::vector<uint8_t> bad = good;
    bad[bad.size() - 8] = 3;
    // This object uses the same path as none, since both take it from the process id, and so
    // overwrites that file. Both destructors run at the end, and removing the file a second time
    // has no effect.
    ProgramFile damaged(bad);
    WindowPs w(4, 4);
    Pixmap p(w.hps, 1, 1);
    // The number 1 is a bitmap entry of the good table, so the lookup fails because of the damage
    // and not because the number is unknown.
    EXPECT_EQ(GpiLoadBitmap(p.hps, NULLHANDLE, 1, 0, 0), NULLHANDLE);
    EXPECT_TRUE(gpi_load_icon_resource(NULLHANDLE, 3810, 32, any));
}

}  // namespace
