// Shared pieces of the widget tests: a shown top-level window on the
// screen, input through the system queue, and recording handlers.
#pragma once

#include <string>
#include <vector>

#include "gktest.h"

namespace widgettest {

using namespace gktest;

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        init();
        frame = gk_window_new(HWND_DESKTOP, "widgets", FCF_TITLEBAR);
        ASSERT_NE(frame, 0u);
        pump();
    }
    void TearDown() override {
        gk_window_destroy(frame);
        pump();
    }
    void show(LONG w = 400, LONG h = 300) {
        gk_window_set_pos_size(frame, 100, 100, w, h);
        gk_window_show(frame);
        pump();
    }
    // Takes a point relative to w, counted from its lower-left corner. The system queue expects
    // screen positions, so the point is mapped to the desktop first.
    void mouse(HWND w, LONG x, LONG y, ULONG msg) {
        POINTL p{x, y};
        WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
        pm_input_mouse(p.x, p.y, msg);
        pump();
    }
    void click(HWND w, LONG x = 5, LONG y = 5) {
        mouse(w, x, y, WM_BUTTON1DOWN);
        mouse(w, x, y, WM_BUTTON1UP);
    }
    void type(const std::string& s) {
        // The cast through unsigned char keeps characters above 127 from turning into large codes
        // by sign extension.
        for (char c : s) pm_input_char(KC_CHAR, (USHORT)(unsigned char)c, 0);
        pump();
    }
    void key(USHORT vk, USHORT fs = 0) {
        // Enter, Tab and Space carry a character besides their virtual key. For other keys ch
        // stays 0 and KC_CHAR is left out.
        USHORT ch = vk == VK_NEWLINE ? '\r' : vk == VK_TAB ? '\t' : vk == VK_SPACE ? ' ' : 0;
        pm_input_char(KC_VIRTUALKEY | fs | (ch ? KC_CHAR : 0), ch, vk);
        pump();
    }
    HWND focus() { return WinQueryFocus(HWND_DESKTOP); }
    HWND frame = 0;
};

inline std::string text(HWND w) {
    // The toolkit's string is copied and then released with gk_free; a null result gives an empty
    // string.
    char* t = gk_window_get_text(w);
    std::string s = t ? t : "";
    gk_free(t);
    return s;
}

}  // namespace widgettest
