// The system queue and its routing, keyboard focus, activation, capture,
// key state and the pointer position.
#include "pminput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pmint.h"

namespace pm {

// Finds the deepest visible window under `p`, which is relative to `w`. Children are kept front to
// back, so the first match wins. Each level subtracts the child's origin: (50, 60) in a child at
// (40, 50) becomes (10, 10). Returns 0 if no child is hit, never `w` itself.
static HWND hit(Window* w, POINTL p) {
    for (HWND c : w->children) {
        Window* cw = find_live(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        // The right and top edges are exclusive, so windows that touch do not both claim a point.
        if (p.x >= cw->x && p.x < cw->x + cw->cx && p.y >= cw->y && p.y < cw->y + cw->cy) {
            // Children come before the transparency test, so a control inside a transparent window
            // can still be hit.
            HWND d = hit(cw, POINTL{p.x - cw->x, p.y - cw->y});
            if (d) return d;
            auto it = state().classes.find(cw->cls);
            if (it != state().classes.end() && it->second.transparent) continue;  // falls through to what lies below
            return c;
        }
    }
    return 0;
}

// Built from the key table, which input_delivered updates, so the flags describe the keys as of
// the last input delivered and not the keyboard at this moment.
static USHORT modifier_flags() {
    auto& s = state();
    USHORT kc = 0;
    if (s.keys[VK_SHIFT]) kc |= KC_SHIFT;
    if (s.keys[VK_CTRL]) kc |= KC_CTRL;
    if (s.keys[VK_ALT]) kc |= KC_ALT;
    return kc;
}

// Chooses the target and builds the message without changing any state; input_delivered records
// the effects. False means that nobody can take the event. The time and the point in the message
// are left at zero here.
bool route_input(const InputEvent& ev, QMSG* out) {
    auto& s = state();
    if (ev.key) {
        HWND t = 0;
        // Keys go to the focus window, or to the active one if the focus is on the desktop, on a
        // dead window or on one without a queue.
        if (Window* f = find_live(s.focus); f && f->hwnd > HWND_OBJECT && f->queue)
            t = f->hwnd;
        else if (Window* a = find_live(s.active); a && a->queue)
            t = a->hwnd;
        if (!t) return false;
        *out = QMSG{t, WM_CHAR, MPFROMSH2CH(ev.fs, ev.repeat, ev.scancode), MPFROM2SHORT(ev.ch, ev.vk), 0, {}, 0};
        return true;
    }
    // Capture goes before the hit test, so a captured window also gets positions outside itself,
    // with negative coordinates if need be.
    Window* t = find_live(s.capture);
    if (!t || !t->queue) {
        Window* d = find(HWND_DESKTOP);
        t = find_live(hit(d, ev.pt));
    }
    // Input over a disabled window is dropped, not handed to the window behind it.
    if (!t || !t->queue || (t->style & WS_DISABLED)) return false;
    ULONG msg = ev.msg;
    // A second press of the same button on the same window, soon enough and
    // close enough to the first, is a double click, whatever fed it in.
    const LastPress& last = s.last_press;
    // The double-click size is the full width of a box centred on the first press, hence the
    // factor of 2: with a size of 8, a distance of 4 passes (8 <= 8) and 5 does not (10). The
    // three buttons number their messages alike, so one offset turns any of the presses into its
    // double click.
    bool press = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN;
    if (press && last.valid && last.msg == msg && last.hwnd == t->hwnd &&
        ev.time - last.time < (ULONG)sysvalue(SV_DBLCLKTIME) &&
        2 * std::labs(ev.pt.x - last.pt.x) <= sysvalue(SV_CXDBLCLK) &&
        2 * std::labs(ev.pt.y - last.pt.y) <= sysvalue(SV_CYDBLCLK))
        msg += WM_BUTTON1DBLCLK - WM_BUTTON1DOWN;
    POINTL o = screen_origin(t);
    *out = QMSG{t->hwnd, msg, MPFROM2SHORT(ev.pt.x - o.x, ev.pt.y - o.y), MPFROM2SHORT(HT_NORMAL, modifier_flags()),
                0, {}, 0};
    return true;
}

// Commits what a delivered event changes: key table, pointer, last press, window under the mouse
// and stacking order. `m` is the message made from `ev` by route_input, so the two can differ in
// their message number.
void input_delivered(const InputEvent& ev, const QMSG& m) {
    auto& s = state();
    if (ev.key) {
        s.keys[VK_SHIFT] = ev.fs & KC_SHIFT;
        s.keys[VK_CTRL] = ev.fs & KC_CTRL;
        s.keys[VK_ALT] = ev.fs & KC_ALT;
        // The lower bound keeps key events off the mouse button entries, which the button messages
        // below maintain; the upper one keeps the index inside the table.
        if ((ev.fs & KC_VIRTUALKEY) && ev.vk < 256 && ev.vk > VK_BUTTON3) s.keys[ev.vk] = !(ev.fs & KC_KEYUP);
        return;
    }
    s.pointer = ev.pt;
    switch (m.msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    // Kept for route_input, which measures the next press against it.
    case WM_BUTTON3DOWN: s.last_press = LastPress{true, m.hwnd, m.msg, ev.time, ev.pt}; break;
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK: s.last_press.valid = false; break;  // a third press starts over
    default: break;
    }
    switch (m.msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: s.keys[VK_BUTTON1] = true; break;
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK: s.keys[VK_BUTTON2] = true; break;
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK: s.keys[VK_BUTTON3] = true; break;
    case WM_BUTTON1UP: s.keys[VK_BUTTON1] = false; break;
    case WM_BUTTON2UP: s.keys[VK_BUTTON2] = false; break;
    case WM_BUTTON3UP: s.keys[VK_BUTTON3] = false; break;
    default: break;
    }
    // The leave message is posted before the enter message, and each names the other window in its
    // second parameter. A window that has died or has no queue is passed over.
    if (m.hwnd != s.mouse_window) {
        HWND old = s.mouse_window;
        s.mouse_window = m.hwnd;
        if (Window* ow = find_live(old); ow && ow->queue)
            ow->queue->posted.push_back(QMSG{old, WM_MOUSELEAVE, MPFROMHWND(old), MPFROMHWND(m.hwnd), now_ms(), ev.pt, 0});
        if (Window* nw = find_live(m.hwnd); nw && nw->queue)
            nw->queue->posted.push_back(QMSG{m.hwnd, WM_MOUSEENTER, MPFROMHWND(m.hwnd), MPFROMHWND(old), now_ms(), ev.pt, 0});
    }
    // Tests the raw event, not `m.msg`, so a press that became a double click raises the window as
    // well.
    if (ev.msg == WM_BUTTON1DOWN || ev.msg == WM_BUTTON2DOWN || ev.msg == WM_BUTTON3DOWN) {
        // A click brings its top-level window to the front.
        HWND top = toplevel_of(m.hwnd);
        if (Window* d = find(HWND_DESKTOP); top && d) {
            std::erase(d->children, top);
            d->children.insert(d->children.begin(), top);
            scene_changed();
        }
    }
}

// Turns a WM_CHAR into a WM_SYSCOMMAND for the top-level frame and returns true if it did;
// otherwise `*m` is untouched. `alt_alone` carries over between calls: it says that Alt went down
// and no other key has come since.
bool translate_accel(const InputEvent& ev, QMSG* m) {
    auto& s = state();
    Window* t = find_live(m->hwnd);
    if (!t || m->msg != WM_CHAR) return false;
    if (is_class(t, "#4")) {  // a menu in menu mode takes its own keys
        s.alt_alone = false;
        return false;
    }
    HWND top = toplevel_of(m->hwnd);
    Window* f = find_live(top);
    if (!f || !is_class(f, "#1")) return false;
    Window* bar = nullptr;
    bool controls = false;
    // Collects the visible menu bar and whether the frame has a system menu, title bar or size
    // buttons. A frame with none of these keeps its keys as plain characters.
    for (HWND c : f->children)
        if (Window* cw = find_live(c)) {
            if (cw->id == FID_MENU && (cw->style & WS_VISIBLE)) bar = cw;
            controls |= cw->id == FID_SYSMENU || cw->id == FID_TITLEBAR || cw->id == FID_MINMAX;
        }
    if (!bar && !controls) return false;
    USHORT fs = ev.fs;
    bool up = fs & KC_KEYUP, virt = fs & KC_VIRTUALKEY;
    bool alt = fs & KC_ALT, ctrl = fs & KC_CTRL, shift = fs & KC_SHIFT;
    USHORT cmd = 0, ch = 0;
    if (virt && (ev.vk == VK_ALT || ev.vk == VK_ALTGRAF)) {
        if (!up) {
            // Auto-repeat of a held Alt must not arm it again. In Alt+F the Alt press arms, F
            // disarms, and the release of Alt then opens nothing.
            if (!(fs & KC_PREVDOWN)) s.alt_alone = true;
            return false;
        }
        if (!s.alt_alone) return false;
        s.alt_alone = false;
        // Only into a menu bar: an Alt that comes back from switching host
        // windows must not drop a system menu.
        if (!bar) return false;
        cmd = SC_APPMENU;
    } else {
        s.alt_alone = false;
        // Commands come from the press, so the release of the same key passes through unchanged.
        if (up) return false;
        static const std::pair<USHORT, USHORT> keys[] = {{VK_F4, SC_CLOSE}, {VK_F5, SC_RESTORE},  {VK_F7, SC_MOVE},
                                                         {VK_F8, SC_SIZE},  {VK_F9, SC_MINIMIZE}, {VK_F10, SC_MAXIMIZE}};
        if (virt && ev.vk == VK_F10 && !alt && !ctrl && !shift) cmd = SC_APPMENU;
        else if (alt && !ctrl) {
            for (auto [vk, sc] : keys)
                if (virt && ev.vk == vk) cmd = sc;
            // Space may arrive as a virtual key or as a character, and both open the system menu.
            // Other characters count if the bar has such a mnemonic; the character then travels in
            // the upper half of the parameter.
            if ((virt && ev.vk == VK_SPACE) || ((fs & KC_CHAR) && ev.ch == ' ')) cmd = SC_SYSMENU;
            else if (!cmd && bar && (fs & KC_CHAR) && ev.ch > ' ' && menu_has_mnemonic(bar, ev.ch)) cmd = SC_APPMENU, ch = ev.ch;
        }
    }
    if (!cmd) return false;
    *m = QMSG{top, WM_SYSCOMMAND, MPFROM2SHORT(cmd, ch), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE), m->time, m->ptl, 0};
    return true;
}

}  // namespace pm

using namespace pm;

// The time is stamped under the lock, so that the order in the queue matches the times. All queues
// are woken because the target is not known until route_input looks at the event.
static void push_event(InputEvent ev) {
    auto& s = state();
    Lock lk(s.m);
    ev.time = now_ms();
    s.sysq.push_back(ev);
    notify_all_queues();
}

void pm_input_mouse(LONG x, LONG y, ULONG msg) {
    InputEvent ev;
    ev.msg = msg;
    ev.pt = POINTL{x, y};
    push_event(ev);
}

void pm_input_char(USHORT fs, USHORT ch, USHORT vk, UCHAR scancode) {
    InputEvent ev;
    ev.key = true;
    ev.fs = fs;
    ev.ch = ch;
    ev.vk = vk;
    ev.scancode = scancode;
    push_event(ev);
}

bool pm_input_pending() {
    auto& s = state();
    Lock lk(s.m);
    return !s.sysq.empty();
}

bool pm_headless() { return !display::sdl_is_open(); }

// ---- Focus and activation -------------------------------------------------

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
    // State changes under the lock and messages go out after it. Focus and activation are already
    // the new ones when the first handler runs, so a handler that asks sees the result and not the
    // change in progress.
    auto& s = state();
    Lock lk(s.m);
    // Zero puts the focus on the desktop, which gets no focus messages.
    HWND nf = hwndSetFocus ? hwndSetFocus : HWND_DESKTOP;
    if (nf != HWND_DESKTOP && !find_live(nf)) return FALSE;
    HWND old = s.focus;
    if (nf == old) return TRUE;
    s.focus = nf;
    // A pop-up menu takes the keys without taking the activation from the
    // window it serves.
    auto frame_of = [&](HWND h) {
        HWND t = toplevel_of(h);
        Window* tw = find(t);
        return tw && is_class(tw, "#4") ? s.active : t;
    };
    // Both frames are worked out before `s.active` changes, because for a pop-up menu frame_of
    // answers with that very value.
    HWND oldframe = frame_of(old), newframe = frame_of(nf);
    bool activate = oldframe != newframe;
    if (activate) {
        s.active = newframe;
        if (Window* d = find(HWND_DESKTOP); newframe && d) {
            std::erase(d->children, newframe);
            d->children.insert(d->children.begin(), newframe);
            scene_changed();
        }
    }
    // Sending runs window procedures, which must not happen with the lock held. The order is: old
    // window loses focus, old frame is deactivated, new frame is activated, new window gains
    // focus.
    lk.unlock();
    if (old > HWND_OBJECT) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(nf), MPFROMLONG(FALSE));
    if (activate) {
        if (oldframe) WinSendMsg(oldframe, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(newframe));
        if (newframe) WinSendMsg(newframe, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(oldframe));
    }
    if (nf > HWND_OBJECT) WinSendMsg(nf, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    auto& s = state();
    Lock lk(s.m);
    // A handle whose window has died is reported as none.
    return find_live(s.focus) ? s.focus : 0;
}

HWND WinQueryActiveWindow(HWND) {
    auto& s = state();
    Lock lk(s.m);
    return find_live(s.active) ? s.active : 0;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    HWND frame;
    {
        auto& s = state();
        Lock lk(s.m);
        frame = toplevel_of(hwnd);
        if (!frame) return FALSE;
        // If the focus is already inside this frame it stays on the control that has it, instead
        // of moving to the frame.
        if (toplevel_of(s.focus) == frame) return TRUE;
    }
    return WinSetFocus(HWND_DESKTOP, frame);
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    if (!hwnd) {
        s.capture = 0;
        return TRUE;
    }
    // The desktop and object handles cannot capture. A failed call leaves the present capture in
    // place.
    if (hwnd <= HWND_OBJECT || !find_live(hwnd)) return FALSE;
    s.capture = hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND) {
    auto& s = state();
    Lock lk(s.m);
    return find_live(s.capture) ? s.capture : 0;
}

LONG WinGetKeyState(HWND, LONG vkey) {
    auto& s = state();
    Lock lk(s.m);
    // The high bit of a 16-bit value means down; a key outside the table reads as up.
    return vkey >= 0 && vkey < 256 && s.keys[vkey] ? 0x8000 : 0;
}

LONG WinGetPhysKeyState(HWND hwnd, LONG sc) { return WinGetKeyState(hwnd, sc); }

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
    auto& s = state();
    Lock lk(s.m);
    if (!pptl) return FALSE;
    *pptl = s.pointer;
    return TRUE;
}

BOOL WinSetPointerPos(HWND, LONG x, LONG y) {
    {
        // The position is stored at once so that a query right after sees it, while the move
        // itself goes through the system queue. The block ends the lock first, since push_event
        // takes it again.
        auto& s = state();
        Lock lk(s.m);
        s.pointer = POINTL{x, y};
    }
    pm_input_mouse(x, y, WM_MOUSEMOVE);
    return TRUE;
}
