// The SDL2 window that shows the screen and turns its input into callbacks.
// Without SDL support built in, every entry reports that no window can be
// opened and the screen stays headless.
#include "display.h"

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#ifdef VELTRA_HAVE_SDL2
#include <SDL.h>
#endif

namespace display {

namespace {
// Runs the SDL window on a thread of its own, which opens it, pumps events, repaints and closes
// it. display_start waits for the outcome of opening; afterwards each pump turns SDL events into
// InputEvents for the callback, takes up a new pointer picture and redraws when the generation has
// moved. Other threads reach the loop through set_pointer_picture, guarded by its lock, and
// through the stop flag. g_sdl has no lock, so the functions that use it must stay on one thread.
struct PointerPicture {
    std::mutex lock;
    int width = 0, height = 0, hot_x = 0, hot_y = 0;
    std::vector<uint32_t> argb;
    uint64_t changes = 0;
};
PointerPicture& pointer_picture() {
    static PointerPicture p;
    return p;
}
}  // namespace

void set_pointer_picture(int width, int height, std::vector<uint32_t> argb, int hot_x, int hot_y) {
    PointerPicture& p = pointer_picture();
    std::lock_guard<std::mutex> lk(p.lock);
    // A size that does not match the pixel count is turned into an empty picture, which
    // update_cursor shows as the system arrow.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) width = height = 0, argb.clear();
    p.width = width, p.height = height, p.hot_x = hot_x, p.hot_y = hot_y;
    p.argb = std::move(argb);
    ++p.changes;
}

#ifdef VELTRA_HAVE_SDL2
namespace {

// Virtual keys as the window manager numbers them.
enum : unsigned {
    VK_BREAK = 0x04, VK_BACKSPACE = 0x05, VK_TAB = 0x06, VK_BACKTAB = 0x07, VK_NEWLINE = 0x08,
    VK_SHIFT = 0x09, VK_CTRL = 0x0A, VK_ALT = 0x0B, VK_ALTGRAF = 0x0C, VK_PAUSE = 0x0D,
    VK_CAPSLOCK = 0x0E, VK_ESC = 0x0F, VK_SPACE = 0x10, VK_PAGEUP = 0x11, VK_PAGEDOWN = 0x12,
    VK_END = 0x13, VK_HOME = 0x14, VK_LEFT = 0x15, VK_UP = 0x16, VK_RIGHT = 0x17, VK_DOWN = 0x18,
    VK_PRINTSCRN = 0x19, VK_INSERT = 0x1A, VK_DELETE = 0x1B, VK_SCRLLOCK = 0x1C, VK_NUMLOCK = 0x1D,
    VK_ENTER = 0x1E, VK_F1 = 0x20,
};

struct SdlState {
    SDL_Window* window = nullptr;
    InputCallback callback;
    uint64_t shown = 0;
    bool expose = false;
    // A key press whose character may still come as text input.
    bool pending = false;
    InputEvent pending_key;
    bool drop_text = false;
    SDL_Cursor* cursor = nullptr;
    uint64_t cursor_changes = 0;
};
SdlState g_sdl;

// Takes up a new pointer picture on the window's thread.
void update_cursor() {
    PointerPicture& p = pointer_picture();
    // The lock is held until the cursor is made, because the SDL surface points into p.argb
    // instead of copying it.
    std::lock_guard<std::mutex> lk(p.lock);
    if (p.changes == g_sdl.cursor_changes) return;
    g_sdl.cursor_changes = p.changes;
    SDL_Cursor* next = nullptr;
    if (p.width > 0) {
        SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(p.argb.data(), p.width, p.height, 32, p.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (pic) {
            next = SDL_CreateColorCursor(pic, p.hot_x, p.hot_y);
            SDL_FreeSurface(pic);
        }
    }
    if (!next) next = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (!next) return;
    // The new cursor is set before the old one is freed, so that SDL is not left showing a freed
    // one.
    SDL_SetCursor(next);
    if (g_sdl.cursor) SDL_FreeCursor(g_sdl.cursor);
    g_sdl.cursor = next;
}

unsigned shift_of(uint16_t mod) {
    unsigned s = 0;
    if (mod & KMOD_SHIFT) s |= SHIFT_SHIFT;
    if (mod & KMOD_CTRL) s |= SHIFT_CTRL;
    if (mod & KMOD_ALT) s |= SHIFT_ALT;
    return s;
}

struct KeyInfo {
    unsigned vk;
    unsigned ch;
    bool makes_text;  // SDL also sends the character as text input
};

KeyInfo key_info(SDL_Keycode sym, unsigned shift) {
    switch (sym) {
    case SDLK_BACKSPACE: return {VK_BACKSPACE, 0x08, false};
    case SDLK_TAB: return {(shift & SHIFT_SHIFT) ? VK_BACKTAB : VK_TAB, 0x09, false};
    case SDLK_RETURN: return {VK_NEWLINE, 0x0D, false};
    case SDLK_KP_ENTER: return {VK_ENTER, 0x0D, false};
    case SDLK_ESCAPE: return {VK_ESC, 0x1B, false};
    case SDLK_SPACE: return {VK_SPACE, ' ', true};
    case SDLK_PAGEUP: return {VK_PAGEUP, 0, false};
    case SDLK_PAGEDOWN: return {VK_PAGEDOWN, 0, false};
    case SDLK_END: return {VK_END, 0, false};
    case SDLK_HOME: return {VK_HOME, 0, false};
    case SDLK_LEFT: return {VK_LEFT, 0, false};
    case SDLK_UP: return {VK_UP, 0, false};
    case SDLK_RIGHT: return {VK_RIGHT, 0, false};
    case SDLK_DOWN: return {VK_DOWN, 0, false};
    case SDLK_INSERT: return {VK_INSERT, 0, false};
    case SDLK_DELETE: return {VK_DELETE, 0, false};
    case SDLK_LSHIFT: case SDLK_RSHIFT: return {VK_SHIFT, 0, false};
    case SDLK_LCTRL: case SDLK_RCTRL: return {VK_CTRL, 0, false};
    case SDLK_LALT: return {VK_ALT, 0, false};
    case SDLK_RALT: return {VK_ALTGRAF, 0, false};
    case SDLK_CAPSLOCK: return {VK_CAPSLOCK, 0, false};
    case SDLK_NUMLOCKCLEAR: return {VK_NUMLOCK, 0, false};
    case SDLK_SCROLLLOCK: return {VK_SCRLLOCK, 0, false};
    case SDLK_PAUSE: return {VK_PAUSE, 0, false};
    case SDLK_PRINTSCREEN: return {VK_PRINTSCRN, 0, false};
    default: break;
    }
    // SDL numbers F1 to F12 in sequence, so F5 gives 0x20 + 4 = 0x24.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return {VK_F1 + unsigned(sym - SDLK_F1), 0, false};
    // A zero vk marks a key known only by its character; handle then holds the press until text
    // input or another event arrives.
    return {0, 0, true};
}

void deliver(const InputEvent& e) {
    if (g_sdl.callback) g_sdl.callback(e);
}

// A key press that got no text (Ctrl+C, Alt+F) still carries its key's character.
void flush_pending() {
    if (!g_sdl.pending) return;
    g_sdl.pending = false;
    deliver(g_sdl.pending_key);
}

// Text input arrives as UTF-8; each character becomes one key event.
void deliver_text(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    InputEvent base;
    base.kind = InputEvent::Key;
    // The held key lends its scan code and shift state to each character of the text. Text without
    // a held key, as from an input method, goes out on a plain key event.
    if (g_sdl.pending) {
        base = g_sdl.pending_key;
        g_sdl.pending = false;
    }
    while (*p) {
        uint32_t cp = *p++;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        // Strips the length bits from the lead byte. For é, bytes C3 A9, extra is 1 and the mask
        // 0x1F leaves 3; the next byte then gives 3 << 6 | 0x29 = 0xE9.
        if (extra) cp &= 0x3F >> extra;
        for (; extra && (*p & 0xC0) == 0x80; --extra) cp = cp << 6 | (*p++ & 0x3F);
        // The loop stopped before a byte that is no continuation, which may be the ending NUL, so
        // reading resumes there and does not run past the end.
        if (extra) continue;  // broken sequence
        InputEvent e = base;
        e.ch = unicode_to_cp850(cp);
        if (e.ch) deliver(e);
    }
}

InputEvent mouse_event(InputEvent::Kind kind, int x, int y) {
    InputEvent e;
    e.kind = kind;
    int h = 0;
    SDL_GetWindowSize(g_sdl.window, nullptr, &h);
    e.x = x;
    // SDL counts rows from the top, events from the bottom, as compose does with a layer's y. In a
    // window 768 high, row 0 becomes 767 and row 767 becomes 0.
    e.y = h - 1 - y;
    e.shift = shift_of(SDL_GetModState());
    return e;
}

void handle(const SDL_Event& ev) {
    // Anything but text shows that the held key makes none, so it is delivered first and a press
    // still comes before its own release.
    if (ev.type != SDL_TEXTINPUT) flush_pending();
    switch (ev.type) {
    case SDL_QUIT: {
        InputEvent e;
        e.kind = InputEvent::Close;
        deliver(e);
        break;
    }
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            g_sdl.expose = true;
        if (ev.window.event == SDL_WINDOWEVENT_LEAVE) {
            InputEvent e;
            e.kind = InputEvent::Leave;
            deliver(e);
        }
        break;
    case SDL_MOUSEMOTION:
        deliver(mouse_event(InputEvent::Motion, ev.motion.x, ev.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        InputEvent e = mouse_event(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::ButtonDown : InputEvent::ButtonUp,
                                   ev.button.x, ev.button.y);
        e.button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_RIGHT ? 2
                 : ev.button.button == SDL_BUTTON_MIDDLE ? 3 : 0;
        if (e.button) deliver(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent e;
        e.kind = InputEvent::Key;
        e.key_up = ev.type == SDL_KEYUP;
        e.repeat = ev.key.repeat != 0;
        e.shift = shift_of(ev.key.keysym.mod);
        e.scan = unsigned(ev.key.keysym.scancode);
        KeyInfo k = key_info(ev.key.keysym.sym, e.shift);
        e.vk = k.vk;
        e.ch = k.ch;
        if (e.key_up) {
            // A release gets no text input, so a key without a vk takes its character from the key
            // code; the A key gives 'a' even with Shift held.
            if (!e.vk && ev.key.keysym.sym < 0x80) e.ch = unsigned(ev.key.keysym.sym);
            deliver(e);
        } else if (k.vk) {
            // Space has both a vk and text. The event sent here already carries ' ', so the text
            // that follows is dropped to avoid a second one.
            g_sdl.drop_text = k.makes_text;
            deliver(e);
        } else {
            // The character follows as text input, unless the key makes none.
            if (ev.key.keysym.sym < 0x80) e.ch = unsigned(ev.key.keysym.sym);
            g_sdl.pending = true;
            g_sdl.pending_key = e;
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (g_sdl.drop_text) {
            g_sdl.drop_text = false;
            break;
        }
        deliver_text(ev.text.text);
        break;
    default:
        break;
    }
}

}  // namespace

bool sdl_open(InputCallback callback, std::string* error) {
    if (g_sdl.window) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The screen is a window among others: no screensaver inhibition over D-Bus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The screen is drawn in software; the window system's own framebuffer
    // needs no OpenGL driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing; those are no window for a person.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
        std::strcmp(driver, "evdev") == 0) {
        if (error) *error = std::string("no display to show the screen on (SDL video driver ") +
                            (driver ? driver : "none") + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return false;
    }
    ScreenSize size = screen_size();
    g_sdl.window = SDL_CreateWindow("Veltra", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width,
                                    size.height, SDL_WINDOW_SHOWN);
    if (!g_sdl.window) {
        if (error) *error = std::string("cannot open the SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return false;
    }
    SDL_StartTextInput();
    g_sdl.callback = std::move(callback);
    g_sdl.shown = 0;
    g_sdl.expose = true;
    return true;
}

bool sdl_is_open() { return g_sdl.window != nullptr; }

void sdl_present() {
    if (!g_sdl.window) return;
    // Read before composing: if the generation goes from 7 to 8 meanwhile, shown becomes 7 and the
    // next pump paints again. Read afterwards, the change could pass as shown without being drawn.
    uint64_t gen = generation();
    Image screen = compose_screen();
    // Fetched for each paint, since SDL invalidates the surface when the window changes size. On
    // failure shown stays as it was, so the next pump tries again.
    SDL_Surface* target = SDL_GetWindowSurface(g_sdl.window);
    if (!target) return;
    int w = std::min(target->w, screen.width), h = std::min(target->h, screen.height);
    if (SDL_LockSurface(target) == 0) {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, screen.pixels.data(), screen.width * 4,
                          target->format->format, target->pixels, target->pitch);
        SDL_UnlockSurface(target);
    }
    SDL_UpdateWindowSurface(g_sdl.window);
    g_sdl.shown = gen;
    g_sdl.expose = false;
}

int sdl_pump(int wait_ms) {
    if (!g_sdl.window) return 0;
    int count = 0;
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, wait_ms > 0 ? wait_ms : 0) || (wait_ms <= 0 && SDL_PollEvent(&ev))) {
        do {
            handle(ev);
            ++count;
        } while (SDL_PollEvent(&ev));
    }
    // With the queue empty, no text is expected for the held key, so Ctrl+C goes out now with 'c'
    // instead of at the next event.
    flush_pending();
    update_cursor();
    if (g_sdl.expose || g_sdl.shown != generation()) sdl_present();
    return count;
}

void sdl_close() {
    if (!g_sdl.window) return;
    SDL_StopTextInput();
    if (g_sdl.cursor) SDL_FreeCursor(g_sdl.cursor);
    g_sdl.cursor = nullptr;
    // Starting over at 0 makes a reopened window take up the last pointer picture again, since its
    // cursor has just been freed.
    g_sdl.cursor_changes = 0;
    SDL_DestroyWindow(g_sdl.window);
    g_sdl.window = nullptr;
    g_sdl.callback = nullptr;
    g_sdl.pending = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

#else

bool sdl_open(InputCallback, std::string* error) {
    if (error) *error = "built without SDL2 support";
    return false;
}
int sdl_pump(int) { return 0; }
void sdl_close() {}
bool sdl_is_open() { return false; }
void sdl_present() {}

#endif

namespace {
std::atomic<bool> g_display_stop{false};
// Stops a display thread still running when the process ends.
struct DisplayThread {
    std::thread thread;
    // Destroying a joinable std::thread ends the program through std::terminate, so the loop is
    // told to stop and joined first. g_sdl is defined earlier and thus outlives the thread.
    ~DisplayThread() {
        if (thread.joinable()) {
            g_display_stop = true;
            thread.join();
        }
    }
};
DisplayThread g_display;
std::thread& g_display_thread = g_display.thread;
}  // namespace

bool display_start(InputCallback callback, std::string* error) {
    if (g_display_thread.joinable()) return true;
    if (requested_mode() != Mode::Sdl) return false;
    std::promise<std::string> opened;
    auto result = opened.get_future();
    // Cleared before the thread starts, as an earlier display_stop leaves it true and the new loop
    // would end at once.
    g_display_stop = false;
    g_display_thread = std::thread([cb = std::move(callback), opened = std::move(opened)]() mutable {
        std::string why;
        if (!sdl_open(std::move(cb), &why)) {
            opened.set_value(why.empty() ? "cannot open the SDL window" : why);
            return;
        }
        // Lets display_start return before the loop begins. Each round waits up to 15 ms for
        // input, which bounds how long a stop or a repaint is delayed when no events come.
        opened.set_value("");
        while (!g_display_stop.load()) sdl_pump(15);
        sdl_close();
    });
    std::string why = result.get();
    if (!why.empty()) {
        // A finished thread stays joinable; without the join a later display_start would take it
        // for a running display and return true.
        g_display_thread.join();
        if (error) *error = why;
        return false;
    }
    return true;
}

// Must not be called from the input callback, which runs on the very thread joined here. Does
// nothing when no display runs, and display_start may be called again afterwards.
void display_stop() {
    if (!g_display_thread.joinable()) return;
    g_display_stop = true;
    g_display_thread.join();
}

}  // namespace display
