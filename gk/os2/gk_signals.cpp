// The signal registry: names, connecting and disconnecting handlers, timers
// and the dispatcher that calls them.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "gk_internal.h"

// Keeps one linked list of handlers, shared by all windows and timers, and calls them when
// messages arrive. Connecting turns an event name into a message number and appends a node, so
// list order is connection order; disconnecting unlinks nodes by window, name, data or timer id.
// _run_event works on a copy of the list, matches nodes to the message and window, and converts
// the message parameters into the arguments the handler expects. Every access to the list holds
// the recursive lock from gk_lists_lock, but handlers are called without it.
_sighandler* Root = nullptr;

SignalList SignalTranslate[15] = {
    {WM_SIZE, "configure_event"},
    {WM_CHAR, "key_press_event"},
    {WM_BUTTON1DOWN, "button_press_event"},
    {WM_BUTTON1UP, "button_release_event"},
    {WM_MOUSEMOVE, "motion_notify_event"},
    {WM_CLOSE, "delete_event"},
    {WM_PAINT, "expose_event"},
    {WM_COMMAND, "clicked"},
    {0x6A, "container-select"},
    {0x77, "container-context"},
    {1, "item-select"},
    {0x6C, "tree-select"},
    {WM_SETFOCUS, "set-focus"},
    {WM_USER + 1, "lose-focus"},
    {2, "value_changed"},
};

// No focus message of this number is dispatched: it only marks nodes that _run_event serves when
// WM_SETFOCUS reports a loss.
static constexpr ULONG kLoseFocus = WM_USER + 1;

static ULONG signal_key(const char* name) {
    for (auto& s : SignalTranslate)
        if (strcasecmp(s.name, name) == 0) return s.message;
    // 0 stands for an unknown name; callers then leave the list alone.
    return 0;
}

template <class Pred>
static void remove_handlers(Pred match) {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    // pp points at the link that leads to the current node, so removing the head needs no special
    // case. After a removal pp stays put, because the link already leads to the next node to test.
    for (_sighandler** pp = &Root; *pp;) {
        _sighandler* n = *pp;
        if (match(n)) {
            *pp = n->next;
            std::free(n);
        } else {
            pp = &n->next;
        }
    }
}

void gk_signal_disconnect_by_window(HWND window) {
    remove_handlers([&](_sighandler* n) { return n->window == window; });
}

// Connecting the same function again for the same message and window replaces its data and keeps
// its place: f with data A, then f with data B, leaves one node holding B. The lock is recursive
// because the disconnect below takes it again.
void _new_signal(ULONG message, HWND window, int id, void* signalfunction, void* data) {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    // A window has at most one "clicked" handler and nothing else beside it.
    if (message == WM_COMMAND) gk_signal_disconnect_by_window(window);
    // The tail is looked for only after the disconnect above, which may have freed the node that
    // was last.
    _sighandler** tail = &Root;
    for (_sighandler* n = Root; n; n = n->next) {
        // Timers all have window 0: their id tells them apart, or a second
        // timer with the same handler would take over the first one's node.
        if (n->message == message && n->window == window && n->signalfunction == signalfunction &&
            (message != WM_TIMER || n->id == id)) {
            n->data = data;
            return;
        }
        tail = &n->next;
    }
    auto* node = (_sighandler*)std::calloc(1, sizeof(_sighandler));
    if (!node) return;
    *node = _sighandler{nullptr, message, window, id, signalfunction, data};
    *tail = node;
}

void gk_signal_connect(HWND window, const char* signame, void* sigfunc, void* data) {
    // For a combobox the node is stored under the handle of its topmost child, if it has one, and
    // not under the combobox's own.
    if (window && signame && std::strcmp(signame, "lose-focus") == 0 && gk_class_is(window, "#2")) {
        if (HWND entry = WinQueryWindow(window, QW_TOP)) window = entry;
    }
    if (!window || !signame || !sigfunc) return;
    ULONG key = signal_key(signame);
    if (!key) return;
    _new_signal(key, window, 0, sigfunc, data);
}

void gk_signal_disconnect_by_name(HWND window, const char* signame) {
    if (!window || !signame) return;
    ULONG key = signal_key(signame);
    if (!key) return;
    remove_handlers([&](_sighandler* n) { return n->window == window && n->message == key; });
}

void gk_signal_disconnect_by_data(HWND window, void* data) {
    remove_handlers([&](_sighandler* n) { return n->window == window && n->data == data; });
}

int gk_timer_connect(int interval, void* sigfunc, void* data) {
    if (!sigfunc) return 0;
    // With no window, PM ignores the id passed in, chooses one itself and later queues WM_TIMER
    // with a null window handle.
    int id = (int)WinStartTimer(gkhab, 0, 0, (ULONG)interval);
    if (!id) return 0;
    _new_signal(WM_TIMER, 0, id, sigfunc, data);
    return id;
}

void gk_timer_disconnect(int id) {
    // gk_signal_connect stores its nodes with id 0, so letting 0 through would remove those
    // handlers for every window.
    if (!id) return;
    WinStopTimer(gkhab, 0, (ULONG)id);
    remove_handlers([&](_sighandler* n) { return n->id == id; });
}

// ---- The dispatcher -------------------------------------------------------

namespace {

struct Match {
    ULONG message;
    HWND window;
    int id;
    void* func;
    void* data;
};

// Handlers run with the list unlocked, on a copy: they may connect and
// disconnect freely.
std::vector<Match> snapshot() {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    std::vector<Match> v;
    for (_sighandler* n = Root; n; n = n->next) v.push_back({n->message, n->window, n->id, n->signalfunction, n->data});
    return v;
}

// Compares everything but the data, so a handler whose data was replaced since the snapshot still
// counts as connected.
bool still_connected(const Match& m) {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    for (_sighandler* n = Root; n; n = n->next)
        if (n->message == m.message && n->window == m.window && n->id == m.id && n->signalfunction == m.func)
            return true;
    return false;
}

bool is_or_client(HWND node, HWND window) {
    // Values up to HWND_OBJECT are 0 or the desktop and object pseudo-handles, so they are not
    // asked for a client. A handler connected to a frame thus also gets messages that arrive at
    // its client.
    return node == window || (node > HWND_OBJECT && WinWindowFromID(node, FID_CLIENT) == window);
}

LONG height_of(HWND w) {
    SWP swp;
    return WinQueryWindowPos(w, &swp) ? swp.cy : 0;
}

}  // namespace

// Returns -1 when no handler took the message. Otherwise the result is the handler's own, except
// for close and timer messages, which give 0. For most messages the first match in list order ends
// the search; paint goes on through the list.
int _run_event(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ULONG origmsg = msg;
    // Handlers are connected under the button 1 messages alone, so buttons 2 and 3 are folded into
    // them; origmsg keeps the real button for later.
    if (msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN) msg = WM_BUTTON1DOWN;
    if (msg == WM_BUTTON2UP || msg == WM_BUTTON3UP) msg = WM_BUTTON1UP;
    // Control notifications have their own rules.
    if (msg == WM_CONTROL) return _run_control_event(hWnd, msg, mp1, mp2);
    auto list = snapshot();
    if (list.empty()) return -1;
    int result = -1;
    // The area to repaint, as the first paint of this message took it; the
    // later handlers' paints find the window already valid.
    bool have_update = false;
    RECTL update{0, 0, 0, 0};
    for (const Match& n : list) {
        bool lose = n.message == kLoseFocus;
        // A lose-focus node passes only for WM_SETFOCUS; other nodes must carry the message
        // itself.
        if (lose ? msg != WM_SETFOCUS : (n.message != msg && msg != WM_CONTROL)) continue;
        switch (msg) {
        case WM_SIZE:
            if (n.message != WM_SIZE || !is_or_client(n.window, hWnd)) continue;
            return ((int (*)(HWND, int, int, void*))n.func)(n.window, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), n.data);
        case WM_CHAR:
            if (n.message != WM_CHAR || n.window != hWnd) continue;
            return ((int (*)(HWND, int, void*))n.func)(n.window, SHORT1FROMMP(mp2), n.data);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_MOUSEMOVE: {
            if (n.message != msg) continue;
            bool via_client = n.window != hWnd && n.window > HWND_OBJECT && WinWindowFromID(n.window, FID_CLIENT) == hWnd;
            // A node matches if its window got the message, if its client did, or if it holds the
            // mouse capture, so a drag is still reported after the pointer leaves the window.
            if (n.window != hWnd && !via_client && WinQueryCapture(HWND_DESKTOP) != n.window) continue;
            // The casts to SHORT keep the sign: 0xFFFB becomes -5, which occurs when a captured
            // pointer is left of or below the window.
            int x = (SHORT)SHORT1FROMMP(mp1), py = (SHORT)SHORT2FROMMP(mp1);
            if (msg == WM_MOUSEMOVE) {
                // One bit for each button: 1, 2 and 4, so buttons 1 and 3 held together give 5.
                int held = 0;
                if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000) held |= 1;
                if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON2) & 0x8000) held |= 2;
                if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON3) & 0x8000) held |= 4;
                // PM counts y from the bottom and handlers count from the top: in a window 100
                // high, 30 becomes 70.
                return ((int (*)(HWND, int, int, int, void*))n.func)(n.window, x, height_of(n.window) - py, held,
                                                                     n.data);
            }
            HWND matched = via_client ? n.window : hWnd;
            LONG h = WinQueryWindow(matched, QW_PARENT) == desktop ? WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)
                                                                  : height_of(n.window);
            int button = 1;
            if (origmsg == WM_BUTTON2DOWN || origmsg == WM_BUTTON2UP) button = 2;
            if (origmsg == WM_BUTTON3DOWN || origmsg == WM_BUTTON3UP) button = 3;
            return ((int (*)(HWND, int, int, int, void*))n.func)(n.window, x, h - py, button, n.data);
        }
        case WM_CLOSE:
            if (n.message != WM_CLOSE || !is_or_client(n.window, hWnd)) continue;
            ((int (*)(HWND, void*))n.func)(n.window, n.data);
            // The close handler's own result is dropped; 0 tells the caller that the message was
            // taken.
            return 0;
        case WM_PAINT: {
            // Every expose handler of the window runs, each within its own paint.
            if (n.message != WM_PAINT || n.window != hWnd) continue;
            RECTL rc;
            HPS hps = WinBeginPaint(hWnd, 0, &rc);
            if (!have_update) update = rc, have_update = true;
            rc = update;
            _gkexpose exp{(int)rc.xLeft, (int)(height_of(hWnd) - rc.yTop - 1), (int)(rc.xRight - rc.xLeft),
                          (int)(rc.yTop - rc.yBottom)};
            // With several expose handlers, the result of the last one is returned.
            result = ((int (*)(HWND, _gkexpose*, void*))n.func)(hWnd, &exp, n.data);
            WinEndPaint(hps);
            continue;
        }
        case WM_COMMAND: {
            // WM_COMMAND carries a 16-bit id in mp1, so here the node's window field is compared
            // as an id, and larger values cannot match.
            if (n.message != WM_COMMAND || n.window > 0xFFFF || n.window != SHORT1FROMMP(mp1)) continue;
            return ((int (*)(HWND, void*))n.func)(n.window, n.data);
        }
        case WM_TIMER:
            if (n.message != WM_TIMER) continue;
            // A tick that belongs to another timer still turns the result from -1 into 0.
            if ((ULONG)n.id != LONGFROMMP(mp1)) {
                result = 0;
                continue;
            }
            // The timer may have been disconnected after the snapshot was taken.
            if (!still_connected(n)) return 0;
            // A handler that returns 0 ends its own timer; any other value keeps it running.
            if (((int (*)(void*))n.func)(n.data) == 0) gk_timer_disconnect(n.id);
            return 0;
        case WM_SETFOCUS: {
            // The second parameter is nonzero when the window gains the focus; a loss goes to the
            // lose-focus nodes instead.
            bool gaining = LONGFROMMP(mp2) != 0;
            if ((gaining ? n.message != WM_SETFOCUS : !lose) || !is_or_client(n.window, hWnd)) continue;
            return ((int (*)(HWND, void*))n.func)(n.window, n.data);
        }
        default: continue;
        }
    }
    return result;
}
