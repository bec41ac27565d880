// A shown top-level window to draw on, read back from the screen in the
// toolkit's coordinates (y down from the window's top edge).
#pragma once

#include "display.h"
#include "gktest.h"

namespace drawtest {

// Colour values of the toolkit.
inline constexpr ULONG kRed = 2, kWhite = 16, kBlack = 17;
inline ULONG direct(uint32_t rgb) {  // platform RGB -> toolkit direct colour
    return 0xF0000000 | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

struct Canvas {
    HWND hwnd = 0;
    int x0 = 30, y0 = 40, width, height;

    Canvas(int w = 200, int h = 100) : width(w), height(h) {
        gktest::init();
        gktest::need_class("gkdrawcanvas");
        hwnd = WinCreateWindow(HWND_DESKTOP, "gkdrawcanvas", "", 0, x0, y0, w, h, 0, HWND_TOP, 0, nullptr, nullptr);
        WinShowWindow(hwnd, TRUE);
        gktest::pump();
        clear(0x00FFFF);
    }
    ~Canvas() {
        WinDestroyWindow(hwnd);
        gktest::pump();
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Fills the window through the platform, not through the code under test.
    void clear(uint32_t rgb) {
        HPS hps = WinGetPS(hwnd);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL r{0, 0, width, height};
        WinFillRect(hps, &r, LONG(rgb));
        WinReleasePS(hps);
        fill = rgb;
    }
    // Toolkit coordinates.
    uint32_t at(int x, int y) const { return screen().at(x0 + x, screen().height - (y0 + height) + y); }
    // Platform coordinates (origin bottom-left).
    uint32_t pel(int px, int py) const { return screen().at(x0 + px, screen().height - 1 - (y0 + py)); }
    void snap() { shot = display::compose_screen(); }
    const display::Image& screen() const { return shot; }

    uint32_t fill = 0;
    display::Image shot;
};

}  // namespace drawtest
