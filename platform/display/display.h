// The stand-in's screen: pixel surfaces for top-level windows, their
// composition into one screen image, PNG files and the SDL2 window that shows
// the screen and feeds mouse and keyboard back. Only the stand-in (window
// manager, graphics engine, scripted user) and tests use this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace display {

// Pixels are 0x00RRGGBB; row 0 is the top row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0);
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const uint32_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
    uint32_t* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// A drawing target shared between the threads that paint into it and the one
// that composes the screen; hold `lock` while touching `image`.
struct Surface {
    std::mutex lock;
    Image image;

    Surface(int w, int h, uint32_t fill = 0) : image(w, h, fill) {}
    // Copy taken under the lock.
    Image snapshot();
    // Keeps the overlapping top-left part; new area gets `fill`.
    void resize(int w, int h, uint32_t fill = 0);
};
using SurfacePtr = std::shared_ptr<Surface>;

// One surface per top-level window; its size is the window's size.
SurfacePtr create_surface(int width, int height, uint32_t fill = 0);

// Something on the screen changed (drawing bumps it); the SDL window presents
// again when it differs from what it last showed.
void mark_dirty();
uint64_t generation();

// Screen size: OS2EMU_SCREEN=WxH, else 1024x768. Read once; reload_screen_settings()
// reads the environment again.
struct ScreenSize {
    int width;
    int height;
};
ScreenSize screen_size();
void reload_screen_settings();
// Parses "WxH" (1..16384 each); false leaves `out` alone.
bool parse_screen_size(const std::string& text, ScreenSize& out);

// A window on the screen. x, y are the window's bottom-left corner in screen
// coordinates with the origin at the bottom-left, as the window manager keeps
// them; the surface gives the size.
struct Layer {
    SurfacePtr surface;
    int x = 0;
    int y = 0;
};

void set_desktop_color(uint32_t rgb);
uint32_t desktop_color();
// The scene the screen shows, frontmost window first (the order in which
// the window manager enumerates the desktop's children).
void set_scene(std::vector<Layer> front_first);
std::vector<Layer> scene();
// Composes `front_first` over the desktop background into a screen-sized image.
Image compose(const std::vector<Layer>& front_first);
// Composes the current scene.
Image compose_screen();

// PNG files. On failure `error` says which file and what went wrong.
bool save_png(const Image& image, const std::string& path, std::string* error = nullptr);
bool load_png(const std::string& path, Image& out, std::string* error = nullptr);
// `alpha` (optional) receives one opacity byte per pel, 255 where the file has none.
bool decode_png(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr,
                std::vector<uint8_t>* alpha = nullptr);
// BMP files as OS/2 and Windows write them: the 12-byte OS/2 1.x header, the
// 40-byte Windows and the 64-byte OS/2 2.x headers; uncompressed 1, 4, 8, 24
// and 32 bits per pel.
bool decode_bmp(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// A PNG or BMP picture, told apart by its first bytes.
bool decode_picture(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr,
                    std::vector<uint8_t>* alpha = nullptr);
bool save_screenshot(const std::string& path, std::string* error = nullptr);
// One window's surface as it is now.
bool save_surface(Surface& surface, const std::string& path, std::string* error = nullptr);

// Input from the SDL window. Positions are screen coordinates, origin
// bottom-left. Virtual keys use the VK_* numbers of the window manager.
enum : unsigned {
    SHIFT_SHIFT = 1,
    SHIFT_CTRL = 2,
    SHIFT_ALT = 4,
};
struct InputEvent {
    // Leave: the pointer left the window; Close: the user closed it.
    enum Kind { ButtonDown, ButtonUp, Motion, Key, Leave, Close } kind = Motion;
    int x = 0;
    int y = 0;
    int button = 0;         // 1 left, 2 right, 3 middle; double clicks are the window manager's
    bool key_up = false;    // Key: release instead of press
    bool repeat = false;    // Key: held down, repeating
    unsigned vk = 0;        // Key: virtual key, 0 when the key has none
    unsigned ch = 0;        // Key: character in the process code page, 0 when none
    unsigned scan = 0;      // Key: hardware scan code
    unsigned shift = 0;     // SHIFT_* held during the event
};
using InputCallback = std::function<void(const InputEvent&)>;

enum class Mode { Headless, Sdl };
// OS2EMU_DISPLAY=sdl|headless; default sdl when DISPLAY or WAYLAND_DISPLAY is set.
Mode requested_mode();

// The SDL window, on the calling thread. sdl_open() returns false (with a
// reason) when SDL support is not built in or no display can be opened; the
// screen then stays headless and everything else works as before.
// sdl_pump() waits up to `wait_ms` for events, hands them to the callback and
// presents the screen when it changed; it returns the number of events handled.
bool sdl_open(InputCallback callback, std::string* error = nullptr);
int sdl_pump(int wait_ms);
void sdl_close();
bool sdl_is_open();
// Presents the current screen now.
void sdl_present();
// The mouse pointer the window shows: pels 0xAARRGGBB, top row first, with
// the hot spot from the top-left. Any thread may set it; the window takes it
// up on its next round. An empty picture is the system's own arrow.
void set_pointer_picture(int width, int height, std::vector<uint32_t> argb, int hot_x, int hot_y);

// Starts the screen as requested_mode() says: for sdl, a display thread owns
// the SDL window and pumps it until display_stop(). Returns true when a
// window is shown. The callback runs on the display thread.
bool display_start(InputCallback callback, std::string* error = nullptr);
void display_stop();

}  // namespace display

namespace display {
// Code page 850, the process code page of the stand-in. unicode_to_cp850
// gives 0 for characters the code page lacks.
uint32_t cp850_to_unicode(uint8_t c);
uint8_t unicode_to_cp850(uint32_t codepoint);
}  // namespace display
