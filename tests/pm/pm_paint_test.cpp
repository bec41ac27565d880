// Painting: presentation spaces over the top-level window's surface, the
// update region, parents before children, and the screen's stacking.
#include <vector>

#include "display.h"
#include "pmgpi.h"
#include "pmtest.h"

using namespace pmtest;

namespace {

// One entry per WM_PAINT that fill_proc handled, in handling order, so the index shows who painted
// first. update is the rectangle WinBeginPaint reported, in the window's own coordinates.
struct Painted {
    HWND hwnd;
    RECTL update;
};
std::vector<Painted> g_painted;

// Fills whatever it is asked to paint with the colour in its window word.
MRESULT fill_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        // r receives the part that needs painting, and the fill below covers just that part.
        // WinBeginPaint also validates it, so the same WM_PAINT does not come back.
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        g_painted.push_back({hwnd, r});
        WinFillRect(hps, &r, (LONG)WinQueryWindowULong(hwnd, 0));
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The colour goes into the window word only after creation. That works because WM_PAINT waits for
// a message loop: the caller's later pump() paints with the colour already stored.
HWND filled(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG color, ULONG style = 0) {
    WinRegisterClass(hab(), "fill", fill_proc, 0, 8);
    HWND h = WinCreateWindow(parent, "fill", "", style, x, y, cx, cy, 0, HWND_TOP, 0, nullptr, nullptr);
    WinSetWindowULong(h, 0, (ULONG)color);
    return h;
}

uint32_t screen_at(LONG x, LONG y) {
    display::Image img = display::compose_screen();
    // Window coordinates count y up from the bottom, image rows count down from the top. With a
    // height of 480, y = 305 reads row 174.
    return img.at((int)x, img.height - 1 - (int)y);
}

class PmPaint : public ::testing::Test {
protected:
    void SetUp() override {
        hab();
        g_painted.clear();
    }
    void TearDown() override {
        // Destroying a window takes its children along, so tests put just their top-level windows
        // in made.
        for (HWND h : made) WinDestroyWindow(h);
        pump();
    }
    std::vector<HWND> made;
};

TEST_F(PmPaint, WindowsPaintIntoTheirPlaceOnTheScreenParentsFirst) {
    // Created without WS_VISIBLE, so nothing paints until the child exists and WinShowWindow
    // reveals both.
    HWND top = filled(HWND_DESKTOP, 200, 300, 100, 50, CLR_RED, WS_CLIPCHILDREN);
    HWND child = filled(top, 10, 10, 20, 20, CLR_BLUE, WS_VISIBLE);
    made.push_back(top);
    WinShowWindow(top, TRUE);
    pump();
    ASSERT_GE(g_painted.size(), 2u);
    EXPECT_EQ(g_painted[0].hwnd, top) << "the parent paints first";
    EXPECT_EQ(g_painted.back().hwnd, child) << "and the child last, over it";
    // The child covers 210 to 230 across and 310 to 330 up. (205, 305) therefore hits the parent
    // alone, and (215, 315) hits the child.
    EXPECT_EQ(screen_at(205, 305), 0xFF0000u);
    EXPECT_EQ(screen_at(215, 315), 0x0000FFu);
    EXPECT_NE(screen_at(150, 305), 0xFF0000u) << "nothing outside the window";

    // Only the invalidated part is repainted, and it is validated by the paint.
    g_painted.clear();
    // Left, bottom, right, top. The strip starts at x = 50, right of the child's 10 to 30, so the
    // parent alone repaints and one entry is expected.
    RECTL part{50, 5, 60, 25};
    WinInvalidateRect(top, &part, FALSE);
    pump();
    ASSERT_EQ(g_painted.size(), 1u);
    EXPECT_EQ(g_painted[0].update.xLeft, 50);
    EXPECT_EQ(g_painted[0].update.yTop, 25);
    QMSG m;
    EXPECT_FALSE(WinPeekMsg(hab(), &m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(PmPaint, TheScreenStacksTopLevelWindowsByZOrder) {
    HWND a = filled(HWND_DESKTOP, 100, 100, 60, 60, CLR_RED, WS_VISIBLE);
    HWND b = filled(HWND_DESKTOP, 130, 130, 60, 60, CLR_GREEN, WS_VISIBLE);
    made = {a, b};
    pump();
    // a spans 100 to 160 and b 130 to 190 on both axes, so (140, 140) lies in both and shows
    // whichever is on top.
    EXPECT_EQ(screen_at(140, 140), 0x00FF00u) << "b was made last, on top";
    // There is no pump() from here on: stacking, hiding and moving must show on the screen without
    // any window repainting.
    WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(screen_at(140, 140), 0xFF0000u);
    WinShowWindow(a, FALSE);
    EXPECT_EQ(screen_at(140, 140), 0x00FF00u) << "a hidden window leaves the screen";
    WinSetWindowPos(b, 0, 300, 300, 0, 0, SWP_MOVE);
    EXPECT_NE(screen_at(140, 140), 0x00FF00u);
    EXPECT_EQ(screen_at(310, 310), 0x00FF00u) << "the surface moves with its window";
}

TEST_F(PmPaint, GetPSDrawsTextAnywhereInTheWindow) {
    HWND w = filled(HWND_DESKTOP, 400, 400, 120, 30, CLR_WHITE, WS_VISIBLE);
    made.push_back(w);
    pump();
    HPS hps = WinGetPS(w);
    ASSERT_NE(hps, 0u);
    RECTL r{0, 0, 120, 30};
    EXPECT_GT(WinDrawText(hps, -1, "Install", &r, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_VCENTER), 0);
    EXPECT_TRUE(WinReleasePS(hps));
    // The first release ended the handle, so neither a second release nor WinEndPaint may accept
    // it.
    EXPECT_FALSE(WinReleasePS(hps));
    EXPECT_FALSE(WinEndPaint(hps));
    display::Image img = display::compose_screen();
    int dark = 0;
    // Scans the window's 120 by 30 pixels and tests the low byte, which is 0xFF on the white
    // ground and falls below 0x80 where black text lies.
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 120; x++)
            if ((img.at(400 + x, img.height - 1 - (400 + y)) & 0xFF) < 0x80) dark++;
    EXPECT_GT(dark, 10) << "the text's pixels";
}

}  // namespace
