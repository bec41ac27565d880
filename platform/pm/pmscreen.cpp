// The window manager and the screen: the system colours that drawing
// resolves, the SDL window's mouse and keyboard turned into PM input, and
// the start of the scripted user.
#include "pmscreen.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "automation.h"
#include "display.h"
#include "gpi_window.h"
#include "pminput.h"
#include "pmint.h"

namespace pm {

namespace {

// The Warp 4 scheme: pale gray faces, white fields, dark blue title and
// selection, dark gray shadows.
std::array<ULONG, SYSCLR_CSYSCOLORS> warp4_colors() {
    std::array<ULONG, SYSCLR_CSYSCOLORS> c{};
    auto set = [&](LONG i, ULONG rgb) { c[size_t(i - SYSCLR_SHADOWHILITEBGND)] = rgb; };
    set(SYSCLR_SHADOWHILITEBGND, 0x808080);
    set(SYSCLR_SHADOWHILITEFGND, 0xFFFFFF);
    set(SYSCLR_SHADOWTEXT, 0x808080);
    set(SYSCLR_ENTRYFIELD, 0xFFFFFF);
    set(SYSCLR_MENUDISABLEDTEXT, 0x808080);
    set(SYSCLR_MENUHILITE, 0xFFFFFF);
    set(SYSCLR_MENUHILITEBGND, 0x808080);
    set(SYSCLR_PAGEBACKGROUND, 0xFFFFFF);
    set(SYSCLR_FIELDBACKGROUND, 0xFFFFFF);
    set(SYSCLR_BUTTONLIGHT, 0xFFFFFF);
    set(SYSCLR_BUTTONMIDDLE, 0xCCCCCC);
    set(SYSCLR_BUTTONDARK, 0x808080);
    set(SYSCLR_BUTTONDEFAULT, 0x000000);
    set(SYSCLR_TITLEBOTTOM, 0x808080);
    set(SYSCLR_SHADOW, 0x808080);
    set(SYSCLR_ICONTEXT, 0xFFFFFF);
    set(SYSCLR_DIALOGBACKGROUND, 0xCCCCCC);
    set(SYSCLR_HILITEFOREGROUND, 0xFFFFFF);
    set(SYSCLR_HILITEBACKGROUND, 0x000080);
    set(SYSCLR_INACTIVETITLETEXTBGND, 0xCCCCCC);
    set(SYSCLR_ACTIVETITLETEXTBGND, 0x000080);
    set(SYSCLR_INACTIVETITLETEXT, 0x000000);
    set(SYSCLR_ACTIVETITLETEXT, 0xFFFFFF);
    set(SYSCLR_OUTPUTTEXT, 0x000000);
    set(SYSCLR_WINDOWSTATICTEXT, 0x000000);
    set(SYSCLR_SCROLLBAR, 0xCCCCCC);
    set(SYSCLR_BACKGROUND, 0x008080);
    set(SYSCLR_ACTIVETITLE, 0x000080);
    set(SYSCLR_INACTIVETITLE, 0xCCCCCC);
    set(SYSCLR_MENU, 0xCCCCCC);
    set(SYSCLR_WINDOW, 0xFFFFFF);
    set(SYSCLR_WINDOWFRAME, 0x000000);
    set(SYSCLR_MENUTEXT, 0x000000);
    set(SYSCLR_WINDOWTEXT, 0x000000);
    set(SYSCLR_TITLETEXT, 0xFFFFFF);
    set(SYSCLR_ACTIVEBORDER, 0xCCCCCC);
    set(SYSCLR_INACTIVEBORDER, 0xCCCCCC);
    set(SYSCLR_APPWORKSPACE, 0xCCCCCC);
    set(SYSCLR_HELPBACKGROUND, 0xFFFFFF);
    set(SYSCLR_HELPTEXT, 0x000080);
    set(SYSCLR_HELPHILITE, 0x008080);
    return c;
}

std::mutex& colors_lock() {
    static std::mutex m;
    return m;
}
std::array<ULONG, SYSCLR_CSYSCOLORS>& colors() {
    static auto c = warp4_colors();
    return c;
}

bool sysclr_index(LONG clr, size_t& i) {
    if (clr < SYSCLR_SHADOWHILITEBGND || clr > SYSCLR_HELPHILITE) return false;
    i = size_t(clr - SYSCLR_SHADOWHILITEBGND);
    return true;
}

void install_resolver() {
    gpi_set_syscolor_resolver([](LONG clr) -> std::optional<ULONG> {
        size_t i;
        if (!sysclr_index(clr, i)) return std::nullopt;
        std::lock_guard<std::mutex> g(colors_lock());
        return colors()[i];
    });
    std::lock_guard<std::mutex> g(colors_lock());
    display::set_desktop_color(colors()[size_t(SYSCLR_BACKGROUND - SYSCLR_SHADOWHILITEBGND)]);
}

}  // namespace

}  // namespace pm

using namespace pm;

// The SDL window's events as the system queue's.
void pm_display_event(const display::InputEvent& e) {
    static const ULONG down[] = {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
    static const ULONG up[] = {WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
    switch (e.kind) {
    case display::InputEvent::Motion: pm_input_mouse(e.x, e.y, WM_MOUSEMOVE); break;
    case display::InputEvent::ButtonDown:
        if (e.button >= 1 && e.button <= 3) pm_input_mouse(e.x, e.y, down[e.button - 1]);
        break;
    case display::InputEvent::ButtonUp:
        if (e.button >= 1 && e.button <= 3) pm_input_mouse(e.x, e.y, up[e.button - 1]);
        break;
    case display::InputEvent::Key: {
        bool shift = e.shift & display::SHIFT_SHIFT;
        PmKey k = e.vk ? pm_virtual_key((USHORT)e.vk, shift) : PmKey{0, 0, 0, 0};
        USHORT fs = k.fs;
        USHORT ch = e.ch ? (USHORT)e.ch : k.ch;
        if (e.ch) fs |= KC_CHAR;
        if (e.scan) fs |= KC_SCANCODE;
        if (shift) fs |= KC_SHIFT;
        if (e.shift & display::SHIFT_CTRL) fs |= KC_CTRL;
        if (e.shift & display::SHIFT_ALT) fs |= KC_ALT;
        if (e.key_up) fs |= KC_KEYUP;
        if (e.repeat) fs |= KC_PREVDOWN;
        if (!fs) break;
        pm_input_char(fs, ch, k.vk, (UCHAR)(e.scan ? e.scan : k.scan));
        break;
    }
    case display::InputEvent::Close: {
        // Closing the screen's window asks the active window to close.
        HWND a = WinQueryActiveWindow(HWND_DESKTOP);
        if (a) WinPostMsg(a, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        break;
    }
    case display::InputEvent::Leave: break;
    }
}

PmKey pm_virtual_key(USHORT vk, bool shift) {
    struct Row {
        USHORT vk, ch;
        UCHAR scan;
    };
    static const Row table[] = {
        {VK_TAB, '\t', 0x0F},   {VK_BACKTAB, 0, 0x0F},   {VK_NEWLINE, '\r', 0x1C}, {VK_ENTER, '\r', 0x5A},
        {VK_ESC, 0x1B, 0x01},   {VK_SPACE, ' ', 0x39},   {VK_BACKSPACE, 8, 0x0E},  {VK_UP, 0, 0x48},
        {VK_DOWN, 0, 0x50},     {VK_LEFT, 0, 0x4B},      {VK_RIGHT, 0, 0x4D},      {VK_HOME, 0, 0x47},
        {VK_END, 0, 0x4F},      {VK_PAGEUP, 0, 0x49},    {VK_PAGEDOWN, 0, 0x51},   {VK_INSERT, 0, 0x52},
        {VK_DELETE, 0, 0x53},   {VK_F1, 0, 0x3B},        {VK_F4, 0, 0x3E},         {VK_F10, 0, 0x44},
    };
    // Shift+Tab is the back-tab key.
    if (vk == VK_TAB && shift) vk = VK_BACKTAB;
    for (const Row& r : table)
        if (r.vk == vk) {
            USHORT fs = KC_VIRTUALKEY | KC_SCANCODE;
            if (r.ch) fs |= KC_CHAR;
            if (shift) fs |= KC_SHIFT;
            return PmKey{fs, r.ch, vk, r.scan};
        }
    return PmKey{(USHORT)(KC_VIRTUALKEY | (shift ? KC_SHIFT : 0)), 0, vk, 0};
}

bool pm_screen_settled() {
    auto& s = state();
    Lock lk(s.m);
    if (!s.sysq.empty()) return false;
    for (auto& [h, q] : s.queues)
        if (!q->posted.empty() || !q->sent.empty() || q->in_send) return false;
    // The threads of the windows on the screen must be waiting for input:
    // one that is still busy may yet change what they show.
    for (auto& [h, w] : s.windows) {
        if (w->destroying || !w->queue || h <= HWND_OBJECT || !visible_on_screen(w.get())) continue;
        if (!w->invalid.empty() || !w->queue->waiting) return false;
    }
    return true;
}

void pm_screen_start() {
    static std::once_flag once;
    std::call_once(once, [] {
        install_resolver();
        if (display::requested_mode() == display::Mode::Sdl) {
            std::string why;
            if (!display::display_start(pm_display_event, &why))
                std::fprintf(stderr, "No SDL window (%s); the screen stays headless.\n", why.c_str());
        }
        automation::start_from_env();
    });
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
    size_t i;
    if (!sysclr_index(clr, i)) return -1;
    std::lock_guard<std::mutex> g(colors_lock());
    return (LONG)colors()[i];
}

BOOL WinSetSysColors(HWND, ULONG, ULONG, LONG, ULONG cClr, const LONG* pClr) {
    if (cClr && !pClr) return FALSE;
    {
        std::lock_guard<std::mutex> g(colors_lock());
        for (ULONG n = 0; n + 1 < cClr * 2; n += 2) {
            size_t i;
            if (!sysclr_index(pClr[n], i)) return FALSE;
            colors()[i] = (ULONG)pClr[n + 1] & 0xFFFFFF;
        }
        display::set_desktop_color(colors()[size_t(SYSCLR_BACKGROUND - SYSCLR_SHADOWHILITEBGND)]);
    }
    auto& s = state();
    Lock lk(s.m);
    for (auto& [h, w] : s.windows)
        if (h > HWND_OBJECT && !w->destroying && visible_on_screen(w.get())) invalidate_all(w.get(), false);
    return TRUE;
}
