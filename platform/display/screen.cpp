// Surfaces and the composed screen.
#include "display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace display {

// Keeps pixel surfaces and the layers shown on screen, and copies them into one picture on
// request. Each surface guards its image with its own lock; screen size, desktop color and scene
// share the lock in ScreenState. Resizing a surface or setting the scene or color raises the
// generation number, so a viewer that remembers the number it last drew can tell that it must
// compose again.
Image::Image(int w, int h, uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(size_t(width) * size_t(height), fill) {}

Image Surface::snapshot() {
    std::lock_guard<std::mutex> g(lock);
    return image;
}

void Surface::resize(int w, int h, uint32_t fill) {
    std::lock_guard<std::mutex> g(lock);
    Image next(w, h, fill);
    // Only the overlap is copied, anchored at the top left; the rest keeps the fill. Going from
    // 100x50 to 80x60 copies 80 pixels in each of 50 rows and leaves 10 filled rows below.
    int cw = std::min(next.width, image.width), ch = std::min(next.height, image.height);
    for (int y = 0; y < ch; ++y)
        std::memcpy(&next.at(0, y), &image.at(0, y), size_t(cw) * sizeof(uint32_t));
    image = std::move(next);
    mark_dirty();
}

SurfacePtr create_surface(int width, int height, uint32_t fill) {
    return std::make_shared<Surface>(width, height, fill);
}

namespace {
std::atomic<uint64_t> g_generation{1};

struct ScreenState {
    std::mutex lock;
    bool size_read = false;
    ScreenSize size{1024, 768};
    uint32_t desktop = 0x5A7FA5;  // the Warp 4 desktop's blue-gray
    std::vector<Layer> scene;
};
ScreenState& state() {
    static ScreenState s;
    return s;
}
}  // namespace

void mark_dirty() { g_generation.fetch_add(1, std::memory_order_relaxed); }
uint64_t generation() { return g_generation.load(std::memory_order_relaxed); }

bool parse_screen_size(const std::string& text, ScreenSize& out) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& s, int& v) {
        // Five digits at most keep v far below int overflow before the range test.
        if (s.empty() || s.size() > 5) return false;
        v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        return v >= 1 && v <= 16384;
    };
    int w, h;
    // out is written only when both halves pass, so screen_size keeps its default on bad text.
    // "800x600x2" fails because its second half, "600x2", holds a non-digit.
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    out = {w, h};
    return true;
}

ScreenSize screen_size() {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.size_read) {
        // Set afresh so that a reload with the variable unset does not leave the earlier size in
        // place.
        s.size = {1024, 768};
        const char* v = std::getenv("OS2EMU_SCREEN");
        if (v && *v && !parse_screen_size(v, s.size))
            std::fprintf(stderr, "OS2EMU_SCREEN=%s is not WIDTHxHEIGHT (1..16384 each); using 1024x768\n", v);
        s.size_read = true;
    }
    return s.size;
}

void reload_screen_settings() {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.size_read = false;
}

void set_desktop_color(uint32_t rgb) {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.desktop = rgb & 0xFFFFFF;
    mark_dirty();
}

uint32_t desktop_color() {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.desktop;
}

void set_scene(std::vector<Layer> front_first) {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.scene = std::move(front_first);
    mark_dirty();
}

std::vector<Layer> scene() {
    auto& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.scene;
}

Image compose(const std::vector<Layer>& front_first) {
    ScreenSize size = screen_size();
    Image out(size.width, size.height, desktop_color());
    // Painter's order: the backmost window first.
    for (auto it = front_first.rbegin(); it != front_first.rend(); ++it) {
        if (!it->surface) continue;
        std::lock_guard<std::mutex> g(it->surface->lock);
        const Image& src = it->surface->image;
        // Screen row of the surface's top row.
        int top = out.height - (it->y + src.height);
        // Clips to the screen. The layer's y counts from the bottom: on a 768-row screen a 100-row
        // surface at y 700 has top -32, so its first 32 rows are cut and 68 are drawn.
        int x0 = std::max(0, it->x), x1 = std::min(out.width, it->x + src.width);
        int y0 = std::max(0, top), y1 = std::min(out.height, top + src.height);
        // Without this a surface wholly beside the screen would give a negative width, which
        // becomes huge as a size_t.
        if (x0 >= x1) continue;
        for (int y = y0; y < y1; ++y)
            std::memcpy(out.row(y) + x0, src.row(y - top) + (x0 - it->x), size_t(x1 - x0) * sizeof(uint32_t));
    }
    return out;
}

Image compose_screen() { return compose(scene()); }

bool save_surface(Surface& surface, const std::string& path, std::string* error) {
    return save_png(surface.snapshot(), path, error);
}

bool save_screenshot(const std::string& path, std::string* error) {
    return save_png(compose_screen(), path, error);
}

Mode requested_mode() {
    // An unknown value falls through to the test for a display server below.
    if (const char* v = std::getenv("OS2EMU_DISPLAY")) {
        if (std::strcmp(v, "sdl") == 0) return Mode::Sdl;
        if (std::strcmp(v, "headless") == 0) return Mode::Headless;
    }
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return ((x && *x) || (w && *w)) ? Mode::Sdl : Mode::Headless;
}

}  // namespace display
