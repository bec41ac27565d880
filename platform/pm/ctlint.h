// What the standard control classes share: their per-window state, the
// owner notification, key decoding, the clipboard and text editing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pmint.h"

namespace pm {

// Adds the control classes to the class table (called by
// register_system_classes, which runs before any window exists).
void register_control_classes(State& s);

// WinTrackRect, telling `moved` (when given) where the rectangle is after
// each step, and once more with the first rectangle when cancelled: how a
// frame follows the pointer while it is dragged.
BOOL track_rect(HWND hwnd, PTRACKINFO pti, const std::function<void(const RECTL&)>& moved);

// An automatic radio button was chosen: the others of its group (its
// siblings up to the next WS_GROUP window) lose their check.
void uncheck_radio_group(HWND hwnd);

struct Key;
// An arrow key on a button moves the focus through the button's group
// (wrapping, in reading order); onto an automatic radio button it also
// chooses it. False for other keys.
bool button_arrow(HWND hwnd, const Key& k);

// The control's own state, or null for a gone window or another class. A
// window being destroyed still answers, so that its owner can take back
// what it stored in it.
template <class T>
T* ctl_data(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    return w ? dynamic_cast<T*>(w->ctl.get()) : nullptr;
}

// Gives the window a fresh state of type T (at WM_CREATE) and returns it.
template <class T>
T* ctl_attach(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w) return nullptr;
    w->ctl = std::make_unique<T>();
    return static_cast<T*>(w->ctl.get());
}

// WM_CONTROL (id, code) with mp2 sent to the window's owner.
MRESULT ctl_notify(HWND hwnd, USHORT code, MPARAM mp2);

// Window size and style without a round trip through messages.
LONG ctl_cx(HWND hwnd);
LONG ctl_cy(HWND hwnd);
ULONG ctl_style(HWND hwnd);
void ctl_invalidate(HWND hwnd);
// Replaces the window's text without sending WM_SETWINDOWPARAMS (the
// control's own edits).
void ctl_set_text_silently(HWND hwnd, const std::string& text);

// A decoded WM_CHAR.
struct Key {
    USHORT fs = 0, ch = 0, vk = 0;
    bool up() const { return fs & KC_KEYUP; }
    bool shift() const { return fs & KC_SHIFT; }
    bool ctrl() const { return fs & KC_CTRL; }
    bool alt() const { return fs & KC_ALT; }
    bool virt(USHORT v) const { return (fs & KC_VIRTUALKEY) && vk == v; }
    // A character to insert: a plain character key without Ctrl or Alt.
    bool printable() const { return (fs & KC_CHAR) && !ctrl() && !alt() && !up() && ch >= 32 && ch != 127; }
    bool enter() const { return virt(VK_NEWLINE) || virt(VK_ENTER) || ((fs & KC_CHAR) && ch == '\r'); }
    bool tab() const { return virt(VK_TAB) || virt(VK_BACKTAB) || ((fs & KC_CHAR) && ch == '\t'); }
    bool is_char(char c) const { return (fs & KC_CHAR) && (ch == (USHORT)c || ch == (USHORT)(c ^ 0x20)); }
};
Key key_of(MPARAM mp1, MPARAM mp2);

// The process-wide clipboard text.
std::string clipboard_text();
void clipboard_set(const std::string& text);

// Text with a selection (anchor and cursor), shared by the entry field and
// the multi-line entry field. Positions count characters.
struct EditText {
    std::string text;
    LONG anchor = 0, cursor = 0;
    LONG limit = -1;  // characters the user may type; -1 none
    bool readonly = false;
    bool changed = false;
    LONG selmin() const { return std::min(anchor, cursor); }
    LONG selmax() const { return std::max(anchor, cursor); }
    void clamp();
    void select(LONG a, LONG c);
    std::string selection() const { return text.substr(selmin(), selmax() - selmin()); }
    // Replaces the selection with s (cut to the limit); false when nothing
    // changed.
    bool replace(const std::string& s);
    bool erase_back();
    bool erase_forward();
    void move(LONG to, bool extend);
};

// ---- What the painters read (paint_controls.cpp) ----------------------------

struct MleView {
    std::string text;
    LONG firstline = 0, selmin = 0, selmax = 0, cursor = 0;
    bool wrap = false;
};
bool mle_view(HWND hwnd, MleView& v);
struct SliderView {
    LONG arm = 0, range = 0, inset = 0;
    bool vertical = false;
    LONG incs = 0;
};
bool slider_view(HWND hwnd, SliderView& v);
struct ScrollView {
    LONG pos = 0, first = 0, last = 0, visible = 0, total = 0;
    bool vertical = false;
    LONG arrow = 0;
};
bool scrollbar_view(HWND hwnd, ScrollView& v);
struct NotebookView {
    std::vector<std::string> tabs;
    int top = -1;
    LONG tabw = 0, tabh = 0;
};
bool notebook_view(HWND hwnd, NotebookView& v);
// The container's rows as the user sees them (through expanded parents, from
// the first, with the scroll offset in pels) and its columns. Row i covers
// window y from top - (i + 1) * row_height to top - i * row_height, where
// top = window height - header_height + scroll.
struct CnrRowView {
    PRECORDCORE rec = nullptr;
    int depth = 0;
    bool parent = false;  // has children (a tree shows its expand marker)
    bool last = false;    // last among its siblings (tree lines stop there)
};
struct CnrView {
    CNRINFO info{};
    bool mini = false;  // MINIRECORDCORE records
    std::vector<CnrRowView> rows;
    std::vector<PFIELDINFO> fields;
    LONG scroll = 0, row_height = 0, header_height = 0;
};
bool container_view(HWND hwnd, CnrView& v);
struct MenuView {
    struct Item {
        std::string text;
        USHORT style = 0, attr = 0;
        RECTL rc{};
        bool sub = false;  // opens a submenu
    };
    std::vector<Item> items;
    LONG hilite = -1;
    bool bar = false;
};
bool menu_view(HWND hwnd, MenuView& v);
LONG listbox_item_height(HWND hwnd);
// The window whose click opened a pop-up menu: a double click on it goes
// through to it (the system-menu button closes the window so).
void menu_set_anchor(HWND menu, HWND anchor);

}  // namespace pm
