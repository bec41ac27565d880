// Windows paint from their own threads while the screen is composed.
#include "gpi_support.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(GpiThreads, PaintingAndComposingInParallel) {
    auto surface = display::create_surface(80, 40, 0xFFFFFF);
    display::set_scene({{surface, 0, 0}});
    std::atomic<bool> stop{false};
    std::thread composer([&] {
        while (!stop) display::compose_screen();
    });
    // Four child windows side by side, each painted by its own thread.
    std::vector<std::thread> painters;
    for (int i = 0; i < 4; ++i)
        painters.emplace_back([&, i] {
            HPS hps = gpi_create_window_ps(surface, RECTL{i * 20, 0, i * 20 + 20, 40}, RECTL{0, 0, 20, 40});
            for (int round = 0; round < 50; ++round) {
                GpiSetColor(hps, CLR_BLUE + i);
                POINTL a{0, 0}, b{19, 39};
                GpiMove(hps, &a);
                GpiBox(hps, DRO_FILL, &b, 0, 0);
                RECTL r{0, 0, 20, 40};
                gpi_draw_text(hps, 1, "W", &r, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER);
            }
            GpiDestroyPS(hps);
        });
    for (auto& t : painters) t.join();
    stop = true;
    composer.join();
    display::set_scene({});
    // Each window kept to its own part.
    EXPECT_EQ(surface->image.at(0, 0), 0x0000FFu);
    EXPECT_EQ(surface->image.at(20, 0), 0xFF0000u);
    EXPECT_EQ(surface->image.at(79, 39), 0x00FF00u);
}

TEST(GpiThreads, BlitsBetweenTwoWindowsBothWays) {
    // Each thread copies from the other's surface into its own: the two
    // surface locks must never be taken in opposite orders.
    auto a = display::create_surface(16, 16, 0xAA0000), b = display::create_surface(16, 16, 0x0000BB);
    std::thread ta([&] {
        HPS to = gpi_create_window_ps(a, RECTL{0, 0, 16, 16}, RECTL{0, 0, 16, 16});
        HPS from = gpi_create_window_ps(b, RECTL{0, 0, 16, 16}, RECTL{0, 0, 16, 16});
        POINTL pts[3] = {{0, 0}, {8, 16}, {8, 0}};  // b's right half to a's left half
        for (int i = 0; i < 200; ++i) GpiBitBlt(to, from, 3, pts, ROP_SRCCOPY, 0);
        GpiDestroyPS(to);
        GpiDestroyPS(from);
    });
    std::thread tb([&] {
        HPS to = gpi_create_window_ps(b, RECTL{0, 0, 16, 16}, RECTL{0, 0, 16, 16});
        HPS from = gpi_create_window_ps(a, RECTL{0, 0, 16, 16}, RECTL{0, 0, 16, 16});
        POINTL pts[3] = {{0, 0}, {8, 16}, {8, 0}};  // a's right half to b's left half
        for (int i = 0; i < 200; ++i) GpiBitBlt(to, from, 3, pts, ROP_SRCCOPY, 0);
        GpiDestroyPS(to);
        GpiDestroyPS(from);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(a->image.at(0, 0), 0x0000BBu);
    EXPECT_EQ(b->image.at(0, 0), 0xAA0000u);
}

}  // namespace
