// A window-sized surface with a presentation space over it, for pixel tests.
#pragma once

#include "gpi_window.h"

#include <gtest/gtest.h>

struct WindowPs {
    display::SurfacePtr surface;
    HPS hps = NULLHANDLE;

    WindowPs(int w, int h, uint32_t fill = 0xFFFFFF) : surface(display::create_surface(w, h, fill)) {
        hps = gpi_create_window_ps(surface, RECTL{0, 0, w, h}, RECTL{0, 0, w, h});
    }
    ~WindowPs() { GpiDestroyPS(hps); }
    WindowPs(const WindowPs&) = delete;
    WindowPs& operator=(const WindowPs&) = delete;

    // Pixel at surface column x, row y from the top.
    uint32_t at(int x, int y) const { return surface->image.at(x, y); }
    // Number of pixels that differ from `fill`.
    int changed(uint32_t fill = 0xFFFFFF) const {
        int n = 0;
        for (uint32_t p : surface->image.pixels) n += p != fill;
        return n;
    }
    // Bounding box (surface columns/rows, inclusive) of pixels differing from `fill`.
    bool ink_box(int& x0, int& y0, int& x1, int& y1, uint32_t fill = 0xFFFFFF) const {
        const auto& img = surface->image;
        x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y) != fill) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return x1 >= 0;
    }
};
