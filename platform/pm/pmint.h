// Inner state of the window manager, shared by its units. One lock guards all
// of it; window procedures always run with the lock released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "display.h"
#include "gpi_window.h"
#include "pmwin.h"

namespace pm {

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;

// Per-window state that a predefined class keeps for itself (the window
// words stay free for the application).
struct CtlData {
    virtual ~CtlData() = default;
};

struct Queue;

struct Window {
    HWND hwnd = 0;
    std::string cls;
    PFNWP proc = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    std::string text;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // z-order, topmost first
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::vector<unsigned char> words;
    std::vector<std::pair<ULONG, std::vector<unsigned char>>> pres;
    std::vector<RECTL> invalid;  // update region as rectangles
    Queue* queue = nullptr;
    bool has_restore = false;
    SWP restore{};
    bool destroying = false;
    std::unique_ptr<CtlData> ctl;
    display::SurfacePtr surface;  // top-level windows: what they paint into
};

struct Class {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cb = 0;
    bool transparent = false;  // mouse input falls through to what lies below
};

struct SentMsg {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr, mp2 = nullptr;
    std::function<MRESULT()> fn;  // runs instead of the window procedure
    MRESULT result = nullptr;
    bool done = false;
    std::condition_variable* wake = nullptr;
};

struct Queue {
    HMQ hmq = 0;
    HAB hab = 0;
    std::deque<QMSG> posted;
    std::deque<SentMsg*> sent;
    std::condition_variable cv;
    int in_send = 0;  // messages from other threads being handled
    int waiting = 0;  // its thread waits in WinGetMsg with nothing to do
};

struct Timer {
    Queue* queue = nullptr;
    HWND hwnd = 0;
    ULONG id = 0;
    ULONG interval = 0;
    Clock::time_point due;
};

struct InputEvent {
    bool key = false;
    ULONG msg = 0;
    POINTL pt{};
    USHORT fs = 0;
    USHORT ch = 0;
    USHORT vk = 0;
    UCHAR scancode = 0;
    UCHAR repeat = 1;
    ULONG time = 0;  // now_ms() when it entered the system queue
};

// The last button press the system queue delivered, from which a second
// press becomes a double click.
struct LastPress {
    bool valid = false;
    HWND hwnd = 0;
    ULONG msg = 0;
    ULONG time = 0;
    POINTL pt{};
};

struct SwitchEntry {
    HSWITCH hsw = 0;
    SWCNTRL ctl{};
};

struct State {
    std::mutex m;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    HWND next_hwnd = 0x80000001u;
    std::map<std::string, Class> classes;
    std::map<HMQ, std::unique_ptr<Queue>> queues;
    std::map<HAB, Queue*> hab_queue;
    ULONG next_hmq = 0x00010001u;
    ULONG next_hab = 0x00020001u;
    std::vector<Timer> timers;
    ULONG next_timer = 0x8000;
    std::deque<InputEvent> sysq;
    std::map<HENUM, std::pair<std::vector<HWND>, size_t>> enums;
    ULONG next_enum = 1;
    std::vector<SwitchEntry> switches;
    ULONG next_switch = 1;
    std::map<HPOINTER, std::pair<HMODULE, ULONG>> pointers;
    ULONG next_pointer = 0x00040001u;
    HPOINTER current_pointer = 0;
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    HWND mouse_window = 0;
    POINTL pointer{};
    LastPress last_press;
    bool keys[256] = {};
    bool alt_alone = false;  // Alt is down and no other key came since
    std::vector<LONG> sysvalues;
    Clock::time_point start = Clock::now();
};

// The process-wide state, made on first use (desktop, object window, the
// predefined classes, system values).
State& state();

// Current thread's queue, or null.
Queue* my_queue();

// Lookups under the lock.
Window* find(HWND hwnd);
Window* find_live(HWND hwnd);  // also refuses windows being destroyed
std::string class_name_of(PCSZ pszClass);  // resolves "#n" atoms
bool is_class(const Window* w, const char* name);
HWND toplevel_of(HWND hwnd);  // ancestor whose parent is the desktop, or 0
bool visible_on_screen(const Window* w);
POINTL screen_origin(const Window* w);
void invalidate_all(Window* w, bool children);
// Adds r (window coordinates) to the update region; children too when asked
// or when w does not clip them.
void invalidate_rect(Window* w, RECTL r, bool children);
void notify_queue(Queue* q);
void notify_all_queues();

// Calls a window's procedure on the calling thread; takes the lock only to
// look the procedure up. Returns 0 for a gone window.
MRESULT call_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// When `hwnd` belongs to another thread's queue, runs fn there (as a sent
// message) and returns true with its result.
bool run_on_owner(HWND hwnd, const std::function<MRESULT()>& fn, MRESULT* result);

// Hands out sent messages to the current thread while waiting; used by every
// wait of a thread that has a queue.
bool process_one_sent(Lock& lk, Queue* q);

// Routing of the system queue (pminput.cpp): target window and message for the
// event at the head, or false when it goes nowhere.
bool route_input(const InputEvent& ev, QMSG* out);
void input_delivered(const InputEvent& ev, const QMSG& qmsg);
// The frame's accelerators, as PM translates them before a key reaches the
// focus window: Alt+F4 to Alt+F10, Alt+Space, F10, Alt alone and Alt with a
// menu bar mnemonic become WM_SYSCOMMAND to the focus window's frame. Under
// the lock, for an event being taken from the system queue.
bool translate_accel(const InputEvent& ev, QMSG* qmsg);
// Under the lock: whether a menu window has an enabled item with mnemonic ch.
bool menu_has_mnemonic(Window* menu, USHORT ch);

// Predefined classes (pmclasses.cpp).
void register_system_classes(State& s);
MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void format_frame(HWND frame);

// Painting (pmpaint.cpp): gives shown top-level windows their surfaces and
// hands the screen the current stack of them. Called under the lock after
// anything that changes the top-level windows.
void scene_changed();

// System values.
void init_sysvalues(State& s);
LONG sysvalue(LONG index);

ULONG now_ms();

// Modal windows (message boxes, the file dialog): the owner's top-level
// window is disabled while one is up (0 when there was none to disable), and
// this thread's messages run until `done`; false when WM_QUIT came first.
HWND modal_disable_owner(HWND owner);
bool modal_run(HAB hab, const bool& done);

// The picture behind an icon or pointer handle, `size` pels square.
bool pointer_image(HPOINTER hptr, int size, IconImage& out);

}  // namespace pm
