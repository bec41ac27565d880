// Screen settings, composition, PNG files and the code page.
#include "display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("veltra-display-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Restores an environment variable when the test ends.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~EnvVar() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
        display::reload_screen_settings();
    }
};

TEST(Screen, SizeFromTheEnvironment) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    const Case cases[] = {
        {"800x600", true, 800, 600}, {"1280X1024", true, 1280, 1024}, {"1x1", true, 1, 1},
        {"x600", false, 0, 0},       {"800x", false, 0, 0},           {"800*600", false, 0, 0},
        {"0x600", false, 0, 0},      {"800x99999", false, 0, 0},      {"-800x600", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        display::ScreenSize s{7, 7};
        EXPECT_EQ(display::parse_screen_size(c.text, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.width, c.w);
            EXPECT_EQ(s.height, c.h);
        } else {
            EXPECT_EQ(s.width, 7);
        }
    }
    {
        EnvVar v("OS2EMU_SCREEN", nullptr);
        display::reload_screen_settings();
        EXPECT_EQ(display::screen_size().width, 1024);
        EXPECT_EQ(display::screen_size().height, 768);
    }
    {
        EnvVar v("OS2EMU_SCREEN", "640x480");
        display::reload_screen_settings();
        EXPECT_EQ(display::screen_size().width, 640);
        EXPECT_EQ(display::screen_size().height, 480);
    }
    {
        EnvVar v("OS2EMU_SCREEN", "huge");
        display::reload_screen_settings();
        EXPECT_EQ(display::screen_size().width, 1024);
    }
}

TEST(Screen, ModeFromTheEnvironment) {
    struct Case {
        const char* mode;
        const char* x;
        const char* wayland;
        display::Mode want;
    };
    using display::Mode;
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Mode::Headless}, {nullptr, ":0", nullptr, Mode::Sdl},
        {nullptr, nullptr, "wayland-0", Mode::Sdl},  {nullptr, "", nullptr, Mode::Headless},
        {"headless", ":0", nullptr, Mode::Headless}, {"sdl", nullptr, nullptr, Mode::Sdl},
        {"bogus", ":0", nullptr, Mode::Sdl},
    };
    for (const auto& c : cases) {
        EnvVar m("OS2EMU_DISPLAY", c.mode), x("DISPLAY", c.x), w("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(display::requested_mode(), c.want) << (c.mode ? c.mode : "-") << " " << (c.x ? c.x : "-");
    }
}

TEST(Screen, ComposesFrontToBackOverTheDesktop) {
    EnvVar v("OS2EMU_SCREEN", "40x30");
    display::reload_screen_settings();
    display::set_desktop_color(0x102030);
    auto back = display::create_surface(20, 10, 0xAA0000);
    auto front = display::create_surface(10, 10, 0x00BB00);
    auto edge = display::create_surface(10, 10, 0x0000CC);
    // Bottom-left positions: back at (0,0), front overlapping it at (15,5),
    // edge hanging off the top-right corner.
    display::Image img = display::compose({{front, 15, 5}, {back, 0, 0}, {edge, 35, 25}});
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 30);
    EXPECT_EQ(img.at(0, 29), 0xAA0000u);   // back's bottom-left
    EXPECT_EQ(img.at(0, 19), 0x102030u);   // just above back
    EXPECT_EQ(img.at(16, 24), 0x00BB00u);  // front wins where they overlap
    EXPECT_EQ(img.at(24, 15), 0x00BB00u);  // front's top-right
    EXPECT_EQ(img.at(25, 15), 0x102030u);
    EXPECT_EQ(img.at(39, 0), 0x0000CCu);
    EXPECT_EQ(img.at(34, 0), 0x102030u);

    // The scene is what screenshots show.
    display::set_scene({{back, 0, 0}});
    EXPECT_EQ(display::compose_screen().at(0, 29), 0xAA0000u);
    uint64_t gen = display::generation();
    back->resize(5, 5, 0x0F0F0F);
    EXPECT_NE(display::generation(), gen);
    display::Image after = display::compose_screen();
    EXPECT_EQ(after.at(0, 29), 0xAA0000u);  // kept part
    EXPECT_EQ(after.at(0, 24), 0x102030u);  // shrunk
    display::set_scene({});
}

TEST(Png, RoundTripAndErrors) {
    TempDir dir;
    display::Image img(7, 3, 0x123456);
    img.at(6, 2) = 0xFEDCBA;
    std::string file = (dir.path / "shot.png").string(), error;
    ASSERT_TRUE(display::save_png(img, file, &error)) << error;
    EXPECT_FALSE(fs::exists(file + ".part"));
    display::Image back;
    ASSERT_TRUE(display::load_png(file, back, &error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, img.pixels);

    EXPECT_FALSE(display::save_png(img, (dir.path / "no" / "such" / "dir.png").string(), &error));
    EXPECT_NE(error.find("dir.png"), std::string::npos);
    EXPECT_FALSE(display::save_png(display::Image(), (dir.path / "empty.png").string(), &error));
    EXPECT_FALSE(display::load_png((dir.path / "missing.png").string(), back, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);

    // A damaged file fails with a reason and leaves the image alone.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    display::Image keep(1, 1, 0x42);
    for (size_t cut : {size_t(4), size_t(20), bytes.size() - 13}) {
        EXPECT_FALSE(display::decode_png(reinterpret_cast<const uint8_t*>(bytes.data()), cut, keep, &error)) << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(keep.width, 1);
    }
}

TEST(Screen, ScreenshotOfTheScene) {
    EnvVar v("OS2EMU_SCREEN", "16x8");
    display::reload_screen_settings();
    TempDir dir;
    auto s = display::create_surface(4, 4, 0x00FF00);
    display::set_scene({{s, 0, 4}});
    std::string file = (dir.path / "screen.png").string();
    ASSERT_TRUE(display::save_screenshot(file));
    display::set_scene({});
    display::Image img;
    ASSERT_TRUE(display::load_png(file, img));
    EXPECT_EQ(img.width, 16);
    EXPECT_EQ(img.at(0, 0), 0x00FF00u);
    EXPECT_EQ(img.at(0, 4), display::desktop_color());

    std::string one = (dir.path / "window.png").string();
    ASSERT_TRUE(display::save_surface(*s, one));
    ASSERT_TRUE(display::load_png(one, img));
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.pixels, s->image.pixels);
}

TEST(CodePage, RoundTrip) {
    for (int c = 0; c < 256; ++c) {
        uint32_t u = display::cp850_to_unicode(uint8_t(c));
        EXPECT_EQ(display::unicode_to_cp850(u), c) << c;
    }
    EXPECT_EQ(display::cp850_to_unicode(0x84), 0xE4u);  // a umlaut
    EXPECT_EQ(display::cp850_to_unicode(0xE1), 0xDFu);  // sharp s
    EXPECT_EQ(display::unicode_to_cp850(0x4E2D), 0);    // not in the code page
}

}  // namespace
