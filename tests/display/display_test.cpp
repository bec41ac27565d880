// Screen settings, composition, PNG files and the code page.
#include "display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Checks the display code without opening a window: settings read from the environment, surfaces
// composed into an image, picture files and code page conversion. Two helper types undo their
// effects in their destructors, one removing a temporary directory and the other putting an
// environment variable back. Settings, scene and desktop colour are shared by the whole process,
// so a test reloads the settings after changing the variable and empties the scene when it is
// done. Surfaces are placed from the bottom left, while image rows count from the top.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps parallel runs apart, and the object's address keeps apart
        // directories alive at once in one process.
        path = fs::temp_directory_path() / ("veltra-display-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Restores an environment variable when the test ends.
struct EnvVar {
    std::string name;
    // Empty means the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> old;
    // A null value removes the variable for the lifetime of the object. The old text is copied
    // first, because setenv may invalidate the pointer from getenv.
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~EnvVar() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
        // Must follow the restore, or the next test would start with the size this one set.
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
        // The 7s are markers: a text that is refused must leave the caller's size as it was.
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
        // The environment is read on reload, so the new value counts only after this call.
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
        // A text that cannot be parsed gives the default size, not the 640 set just before.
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
    // An explicit mode wins over the detected one. An empty DISPLAY counts as not set, and an
    // unknown mode name falls back to detection.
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
    // Not put back at the end, so later tests should ask for the desktop colour instead of
    // assuming one.
    display::set_desktop_color(0x102030);
    auto back = display::create_surface(20, 10, 0xAA0000);
    auto front = display::create_surface(10, 10, 0x00BB00);
    auto edge = display::create_surface(10, 10, 0x0000CC);
    // Bottom-left positions: back at (0,0), front overlapping it at (15,5),
    // edge hanging off the top-right corner.
    display::Image img = display::compose({{front, 15, 5}, {back, 0, 0}, {edge, 35, 25}});
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 30);
    // A point y above the bottom is in row 29 - y. The back surface covers rows 20 to 29, and the
    // front one, 5 higher, covers rows 15 to 24.
    EXPECT_EQ(img.at(0, 29), 0xAA0000u);   // back's bottom-left
    EXPECT_EQ(img.at(0, 19), 0x102030u);   // just above back
    // The list runs from front to back, so the first entry covering a pixel decides its colour.
    EXPECT_EQ(img.at(16, 24), 0x00BB00u);  // front wins where they overlap
    EXPECT_EQ(img.at(24, 15), 0x00BB00u);  // front's top-right
    EXPECT_EQ(img.at(25, 15), 0x102030u);
    // Only x 35 to 39 and rows 0 to 4 of this surface are on the screen; the rest is clipped.
    EXPECT_EQ(img.at(39, 0), 0x0000CCu);
    EXPECT_EQ(img.at(34, 0), 0x102030u);

    // The scene is what screenshots show.
    display::set_scene({{back, 0, 0}});
    EXPECT_EQ(display::compose_screen().at(0, 29), 0xAA0000u);
    uint64_t gen = display::generation();
    back->resize(5, 5, 0x0F0F0F);
    // A change to a surface must move the generation on, even though the scene list itself stayed
    // the same.
    EXPECT_NE(display::generation(), gen);
    display::Image after = display::compose_screen();
    EXPECT_EQ(after.at(0, 29), 0xAA0000u);  // kept part
    // Row 24 is 5 above the bottom, just outside the surface's new height.
    EXPECT_EQ(after.at(0, 24), 0x102030u);  // shrunk
    display::set_scene({});
}

TEST(Png, RoundTripAndErrors) {
    TempDir dir;
    // Unequal sides and one odd pixel in the last corner would reveal swapped axes or a lost final
    // row.
    display::Image img(7, 3, 0x123456);
    img.at(6, 2) = 0xFEDCBA;
    std::string file = (dir.path / "shot.png").string(), error;
    ASSERT_TRUE(display::save_png(img, file, &error)) << error;
    // No partial file may remain beside the picture after a successful save.
    EXPECT_FALSE(fs::exists(file + ".part"));
    display::Image back;
    ASSERT_TRUE(display::load_png(file, back, &error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, img.pixels);

    // Missing directories are not created, and the message must name the file.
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
    // The cuts fall inside the 8-byte signature, inside the header chunk, and one byte before the
    // 12-byte end chunk.
    for (size_t cut : {size_t(4), size_t(20), bytes.size() - 13}) {
        EXPECT_FALSE(display::decode_png(reinterpret_cast<const uint8_t*>(bytes.data()), cut, keep, &error)) << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(keep.width, 1);
    }
}

namespace {
// Writes the low n bytes of v, lowest first: 0x0102 with n = 2 gives 02 01. A negative height
// passes through the cast with its bits unchanged.
void le(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// A BMP file: OS/2 1.x header (12 bytes) or the 40-byte one, a colour table, rows as given.
std::vector<uint8_t> bmp(int header, int32_t w, int32_t h, int bpp, std::vector<uint32_t> palette, std::vector<uint8_t> rows) {
    size_t entry = header == 12 ? 3 : 4;
    std::vector<uint8_t> b{'B', 'M'};
    // Pels start after the 14-byte file header, the info header and the colour table: with 40
    // bytes and 3 colours that is 14 + 40 + 12 = 66.
    uint32_t off = uint32_t(14 + header + palette.size() * entry);
    le(b, off + uint32_t(rows.size()), 4), le(b, 0, 4), le(b, off, 4);
    le(b, uint32_t(header), 4);
    if (header == 12) {
        // The short header stores width and height in 16 bits each, the longer ones in 32.
        le(b, uint32_t(w), 2), le(b, uint32_t(h), 2), le(b, 1, 2), le(b, uint32_t(bpp), 2);
    } else {
        le(b, uint32_t(w), 4), le(b, uint32_t(h), 4), le(b, 1, 2), le(b, uint32_t(bpp), 2);
        le(b, 0, 4), le(b, uint32_t(rows.size()), 4), le(b, 0, 4), le(b, 0, 4), le(b, uint32_t(palette.size()), 4), le(b, 0, 4);
        // Fills a 64-byte header with zeros; for 40 bytes the fields above already reach this
        // size.
        b.resize(14 + size_t(header), 0);
    }
    // Low byte first turns 0xRRGGBB into blue, green, red, plus a zero where entries have 4 bytes.
    for (uint32_t c : palette) le(b, c, int(entry));
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}
}  // namespace

TEST(Bmp, HeadersDepthsAndRowOrder) {
    // In the 4-bit case the first row stored, 0x02, is the bottom one with indexes 0 and 2, so the
    // bottom right is 0x778899. The second, 0x10, is the top one and starts with index 1,
    // 0x445566.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t top_left, bottom_right;
    } cases[] = {
        // Rows are stored bottom-up unless the height is negative; each row fills 4 bytes.
        {"OS/2 1.x, 1 bit", bmp(12, 2, 2, 1, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), 0xFFFFFF, 0xFFFFFF},
        {"Windows, 4 bits", bmp(40, 2, 2, 4, {0x112233, 0x445566, 0x778899}, {0x02, 0, 0, 0, 0x10, 0, 0, 0}), 0x445566, 0x778899},
        {"OS/2 2.x header, 8 bits", bmp(64, 1, 2, 8, {0xAA0000, 0x00BB00}, {1, 0, 0, 0, 0, 0, 0, 0}), 0xAA0000, 0x00BB00},
        {"top-down, 24 bits", bmp(40, 1, -2, 24, {}, {0x30, 0x20, 0x10, 0, 0x03, 0x02, 0x01, 0}), 0x102030, 0x010203},
        {"32 bits", bmp(40, 1, 1, 32, {}, {0x0C, 0x0B, 0x0A, 0xFF}), 0x0A0B0C, 0x0A0B0C},
    };
    for (auto& c : cases) {
        display::Image img;
        std::string err;
        ASSERT_TRUE(display::decode_bmp(c.file.data(), c.file.size(), img, &err)) << c.what << ": " << err;
        EXPECT_EQ(img.at(0, 0), c.top_left) << c.what;
        EXPECT_EQ(img.at(img.width - 1, img.height - 1), c.bottom_right) << c.what;
    }
    // Two pixels of 3 bytes make 6, padded to 8, so two rows need 16 bytes.
    std::vector<uint8_t> good = bmp(40, 2, 2, 24, {}, std::vector<uint8_t>(16, 7));
    // Each entry spoils one thing. Offset 14 skips the file header; within the info header, byte
    // 16 starts the compression field and byte 14 the depth.
    struct Bad {
        const char* what;
        std::vector<uint8_t> file;
        const char* why;
    } bad[] = {
        {"cut pels", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated BMP pels"},
        {"compressed", [&] { auto f = good; f[14 + 16] = 1; return f; }(), "compressed"},
        {"depth 16", [&] { auto f = good; f[14 + 14] = 16; return f; }(), "pel depth"},
        {"zero width", bmp(40, 0, 2, 24, {}, {}), "size out of range"},
        {"huge", bmp(40, 100000, 100000, 24, {}, {}), "size out of range"},
        {"cut colour table", std::vector<uint8_t>(good.begin(), good.begin() + 14 + 40) , "truncated BMP pels"},
        {"not a BMP", {'P', 'K', 3, 4}, "not a BMP file"},
    };
    for (auto& c : bad) {
        display::Image img;
        std::string err;
        EXPECT_FALSE(display::decode_bmp(c.file.data(), c.file.size(), img, &err)) << c.what;
        // The reason is searched for as a part of the message, so its wording around that may
        // vary.
        EXPECT_NE(err.find(c.why), std::string::npos) << c.what << ": " << err;
    }
    std::vector<uint8_t> alpha;
    display::Image img;
    ASSERT_TRUE(display::decode_picture(good.data(), good.size(), img, nullptr, &alpha));
    // One byte per pixel, all opaque, because a 24-bit picture carries no alpha.
    EXPECT_EQ(alpha, std::vector<uint8_t>(4, 0xFF));
    EXPECT_FALSE(display::decode_picture(good.data(), 1, img));
}

TEST(Screen, ScreenshotOfTheScene) {
    EnvVar v("OS2EMU_SCREEN", "16x8");
    display::reload_screen_settings();
    TempDir dir;
    auto s = display::create_surface(4, 4, 0x00FF00);
    // Four pixels high at y = 4 on a screen of 8, the surface fills rows 0 to 3, and row 4 shows
    // the desktop.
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
    // Saves the surface alone, so the picture is 4 pixels wide and not the screen's 16.
    ASSERT_TRUE(display::save_surface(*s, one));
    ASSERT_TRUE(display::load_png(one, img));
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.pixels, s->image.pixels);
}

TEST(CodePage, RoundTrip) {
    // An int counter is needed, since a uint8_t would wrap at 255 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        uint32_t u = display::cp850_to_unicode(uint8_t(c));
        // Getting every code back means that no two codes share a Unicode character.
        EXPECT_EQ(display::unicode_to_cp850(u), c) << c;
    }
    EXPECT_EQ(display::cp850_to_unicode(0x84), 0xE4u);  // a umlaut
    EXPECT_EQ(display::cp850_to_unicode(0xE1), 0xDFu);  // sharp s
    // Code 0 also maps to 0, so a caller cannot tell a missing character from that one by the
    // result alone.
    EXPECT_EQ(display::unicode_to_cp850(0x4E2D), 0);    // not in the code page
}

}  // namespace
