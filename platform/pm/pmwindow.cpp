// Windows: classes, creation and destruction, the tree, window words, texts
// and presentation parameters.
#include <algorithm>
#include <cstring>

#include "pmint.h"

namespace pm {

// Builds the window table on first use and hands the same State to later callers; the Win calls
// below lock its m and then work on windows looked up by handle. The desktop and object windows
// are entered by hand, because WinCreateWindow needs an existing parent. A Window pointer is good
// only while the lock is held: code that unlocks to send a message or run a window procedure must
// look the handle up again, since the window may have been destroyed meanwhile.
State& state() {
    static State* s = [] {
        auto* st = new State;  // lives for the whole process; threads may outlive static destruction
        for (HWND h : {HWND_DESKTOP, HWND_OBJECT}) {
            auto w = std::make_unique<Window>();
            w->hwnd = h;
            w->cls = h == HWND_DESKTOP ? "#32766" : "#32767";
            w->style = h == HWND_DESKTOP ? WS_VISIBLE : 0;
            st->windows[h] = std::move(w);
        }
        // The half-built State is passed in because calling state() before this initialiser
        // returns would re-enter it, which is undefined. The system values come first, as the
        // desktop takes its size from them.
        init_sysvalues(*st);
        st->windows[HWND_DESKTOP]->cx = st->sysvalues[SV_CXSCREEN];
        st->windows[HWND_DESKTOP]->cy = st->sysvalues[SV_CYSCREEN];
        register_system_classes(*st);
        return st;
    }();
    return *s;
}

ULONG now_ms() {
    return (ULONG)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - state().start).count();
}

// Takes no lock, so the caller must hold s.m for as long as it uses the pointer. Windows already
// marked destroying are still found.
Window* find(HWND hwnd) {
    auto& s = state();
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

// For calls that must refuse a window whose destruction has begun. find() goes on answering until
// WinDestroyWindow erases the entry, so a procedure can still read its words and text during
// WM_DESTROY.
Window* find_live(HWND hwnd) {
    Window* w = find(hwnd);
    return w && !w->destroying ? w : nullptr;
}

std::string class_name_of(PCSZ pszClass) {
    uintptr_t v = (uintptr_t)pszClass;
    // A class may be given as a number packed into the pointer: the upper bits equal 0xFFFF0000
    // and the low 16 hold the number, so 0xFFFF0003 becomes "#3". This test must come before the
    // pointer is read as a string, as such a value points at nothing.
    if ((v & ~(uintptr_t)0xFFFF) == 0xFFFF0000u) return "#" + std::to_string(v & 0xFFFF);
    return pszClass ? std::string(pszClass) : std::string();
}

bool is_class(const Window* w, const char* name) { return w && w->cls == name; }

// Climbs the parent links until it meets a window directly under the desktop. The desktop and
// object windows themselves, and whatever hangs under the object window, give 0.
HWND toplevel_of(HWND hwnd) {
    Window* w = find(hwnd);
    while (w && w->hwnd > HWND_OBJECT) {
        if (w->parent == HWND_DESKTOP) return w->hwnd;
        w = find(w->parent);
    }
    return 0;
}

// A window shows only if it and its ancestors up to the desktop have WS_VISIBLE. A chain that ends
// at the object window or at a missing parent counts as hidden.
bool visible_on_screen(const Window* w) {
    while (w) {
        if (w->hwnd == HWND_DESKTOP) return true;
        if (w->hwnd == HWND_OBJECT || !(w->style & WS_VISIBLE)) return false;
        w = find(w->parent);
    }
    return false;
}

// Positions are stored relative to the parent, so the offsets are summed up the chain: a child at
// (5,7) in a top-level window at (100,50) lies at (105,57).
POINTL screen_origin(const Window* w) {
    POINTL p{0, 0};
    while (w && w->hwnd > HWND_OBJECT) {
        p.x += w->x;
        p.y += w->y;
        w = find(w->parent);
    }
    return p;
}

static void add_invalid(Window* w, RECTL r) {
    // Clip to the window, whose own coordinates start at 0,0 in the bottom left corner. What is
    // empty after clipping, such as an area wholly outside or a window of zero size, is dropped
    // without waking the queue.
    r.xLeft = std::max<LONG>(r.xLeft, 0);
    r.yBottom = std::max<LONG>(r.yBottom, 0);
    r.xRight = std::min(r.xRight, w->cx);
    r.yTop = std::min(r.yTop, w->cy);
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return;
    // Keeps the list free of rectangles that lie inside another: a new one already covered is
    // dropped, and older ones it covers are removed before it is added. Partly overlapping ones
    // stay separate.
    for (auto& o : w->invalid)
        if (o.xLeft <= r.xLeft && o.yBottom <= r.yBottom && o.xRight >= r.xRight && o.yTop >= r.yTop) return;
    std::erase_if(w->invalid, [&](const RECTL& o) {
        return r.xLeft <= o.xLeft && r.yBottom <= o.yBottom && r.xRight >= o.xRight && r.yTop >= o.yTop;
    });
    w->invalid.push_back(r);
    notify_queue(w->queue);
}

void invalidate_rect(Window* w, RECTL r, bool children) {
    add_invalid(w, r);
    // Without the children flag, a WS_CLIPCHILDREN window keeps the damage to itself. A window
    // lacking that style passes it on even then.
    if (!children && (w->style & WS_CLIPCHILDREN)) return;
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        // Shift the rectangle into the child's coordinates: xLeft 30 in the parent is 20 for a
        // child at x 10. It may now be negative or too large, which add_invalid clips for each
        // window on its own copy.
        invalidate_rect(cw, RECTL{r.xLeft - cw->x, r.yBottom - cw->y, r.xRight - cw->x, r.yTop - cw->y}, children);
    }
}

void invalidate_all(Window* w, bool children) { invalidate_rect(w, RECTL{0, 0, w->cx, w->cy}, children); }

}  // namespace pm

using namespace pm;

// ---- Classes --------------------------------------------------------------

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    std::string name = class_name_of(pszClassName);
    if (name.empty()) return FALSE;
    auto& s = state();
    Lock lk(s.m);
    // Registering a known name overwrites its entry. Windows that already exist are unaffected,
    // because WinCreateWindow copied the procedure, style bits and word size into them.
    Class& c = s.classes[name];
    c.name = name;
    c.proc = pfnWndProc ? pfnWndProc : WinDefWindowProc;
    c.style = flStyle;
    c.cb = cbWindowData;
    return TRUE;
}

BOOL WinQueryClassInfo(HAB, PCSZ pszClassName, PCLASSINFO pClassInfo) {
    auto& s = state();
    Lock lk(s.m);
    auto it = s.classes.find(class_name_of(pszClassName));
    if (it == s.classes.end() || !pClassInfo) return FALSE;
    pClassInfo->flClassStyle = it->second.style;
    pClassInfo->pfnWindowProc = it->second.proc;
    pClassInfo->cbWindowData = it->second.cb;
    return TRUE;
}

static LONG copy_text(const std::string& t, LONG cchMax, PCH pch) {
    if (!pch || cchMax <= 0) return 0;
    // One place is kept for the terminator, so "Hello" with cchMax 4 is stored as "Hel" and 3 is
    // returned. The count leaves out the terminating zero.
    LONG n = std::min<LONG>((LONG)t.size(), cchMax - 1);
    std::memcpy(pch, t.data(), n);
    pch[n] = 0;
    return n;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    return w ? copy_text(w->cls, cchMax, pch) : 0;
}

// ---- Creation -------------------------------------------------------------

static void insert_child(Window* parent, HWND hwnd, HWND behind) {
    // The child list runs from topmost at the front to bottommost at the back, and WinQueryWindow
    // relies on that order.
    auto& ch = parent->children;
    if (behind == HWND_BOTTOM) {
        ch.push_back(hwnd);
        return;
    }
    // HWND_TOP is turned into end() on purpose, so that it shares the branch for a sibling that is
    // not in the list; both put the window at the front. Otherwise it goes right after, that is
    // below, the named sibling.
    auto it = behind == HWND_TOP ? ch.end() : std::find(ch.begin(), ch.end(), behind);
    if (it == ch.end())
        ch.insert(ch.begin(), hwnd);
    else
        ch.insert(it + 1, hwnd);
}

static void unlink_child(Window* w) {
    if (Window* p = find(w->parent)) std::erase(p->children, w->hwnd);
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams) {
    auto& s = state();
    Lock lk(s.m);
    // The window is tied to the calling thread's message queue, so a thread without one cannot
    // create windows.
    Queue* q = my_queue();
    auto cit = s.classes.find(class_name_of(pszClass));
    Window* parent = find_live(hwndParent);
    if (!q || cit == s.classes.end() || !parent) return 0;
    if (hwndOwner && !find_live(hwndOwner)) return 0;
    const Class& c = cit->second;
    auto w = std::make_unique<Window>();
    HWND hwnd = s.next_hwnd++;
    w->hwnd = hwnd;
    w->cls = c.name;
    w->proc = c.proc;
    w->style = flStyle | (c.style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT));
    // Ids are kept in 16 bits, so 0x10005 is stored as 5. WinWindowFromID cuts its argument the
    // same way, which keeps the two matching.
    w->id = (USHORT)id;
    w->text = pszName ? pszName : "";
    w->parent = hwndParent;
    w->owner = hwndOwner;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    // There is room for at least one pointer even when the class asked for no window words, so
    // WinSetWindowPtr at index 0 works for windows of such a class.
    w->words.assign(std::max<size_t>(c.cb, sizeof(void*)), 0);
    w->queue = q;
    if (auto* pp = (PPRESPARAMS)pPresParams) {
        const unsigned char* p = (const unsigned char*)pp->aparam;
        const unsigned char* end = p + pp->cb;
        // The parameters are packed one after another: an id, a byte count, then that many bytes.
        // A 4-byte value thus takes 2 * sizeof(ULONG) + 4 bytes. A count larger than what is left
        // ends the loop, and the entries read so far are kept.
        while (p + 2 * sizeof(ULONG) <= end) {
            ULONG pid, pcb;
            std::memcpy(&pid, p, sizeof pid);
            std::memcpy(&pcb, p + sizeof(ULONG), sizeof pcb);
            p += 2 * sizeof(ULONG);
            if (pcb > (ULONG)(end - p)) break;
            w->pres.emplace_back(pid, std::vector<unsigned char>(p, p + pcb));
            p += pcb;
        }
    }
    // Linked and entered in the table before WM_CREATE is sent, so the procedure can already use
    // its own handle in other calls. The lock is dropped first because the procedure runs
    // arbitrary code.
    insert_child(parent, hwnd, hwndInsertBehind);
    s.windows[hwnd] = std::move(w);
    lk.unlock();

    // Holds the caller's arguments unchanged: cx and cy are not raised to zero here, and the style
    // lacks the bits taken from the class.
    CREATESTRUCT cs{pPresParams, pCtlData,  id, hwndInsertBehind, hwndOwner, cy, cx, y, x, flStyle, pszName,
                    pszClass,    hwndParent};
    // A non-zero answer to WM_CREATE refuses the creation, and the half-made window goes through
    // the normal destruction, WM_DESTROY included.
    if (call_proc(hwnd, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs))) {
        WinDestroyWindow(hwnd);
        return 0;
    }
    if (cx > 0 || cy > 0) call_proc(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
    lk.lock();
    // The handle is looked up again, as the procedure may have destroyed the window during
    // WM_CREATE or WM_SIZE. For the same reason the return value is 0 if it is no longer live.
    if (Window* nw = find_live(hwnd); nw && visible_on_screen(nw)) invalidate_all(nw, true);
    if (hwndParent == HWND_DESKTOP) scene_changed();
    return find_live(hwnd) ? hwnd : 0;
}

// ---- Destruction ----------------------------------------------------------

static void collect_subtree(Window* w, std::vector<HWND>& out) {
    // Parent before children: WinDestroyWindow sends WM_DESTROY in the order of this list.
    out.push_back(w->hwnd);
    for (HWND c : w->children)
        if (Window* cw = find(c)) collect_subtree(cw, out);
}

static bool in_list(const std::vector<HWND>& v, HWND h) { return std::find(v.begin(), v.end(), h) != v.end(); }

BOOL WinDestroyWindow(HWND hwnd) {
    MRESULT r;
    // When run_on_owner returns true, the destruction has been carried out through the lambda and
    // r holds its result. Otherwise the work goes on here.
    if (run_on_owner(hwnd, [=] { return MRFROMLONG(WinDestroyWindow(hwnd)); }, &r)) return (BOOL)LONGFROMMR(r);
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w || hwnd <= HWND_OBJECT) return FALSE;
    std::vector<HWND> tree;
    collect_subtree(w, tree);
    HWND parent = w->parent;
    // Capture and the mouse window are simply cleared, but focus has to be handed on through
    // WinSetFocus, which is called without the lock. It goes to the parent, or to the desktop if
    // the parent is one of the two root windows.
    bool had_focus = in_list(tree, s.focus);
    if (in_list(tree, s.capture)) s.capture = 0;
    if (in_list(tree, s.mouse_window)) s.mouse_window = 0;
    lk.unlock();
    if (had_focus) WinSetFocus(HWND_DESKTOP, parent > HWND_OBJECT ? parent : HWND_DESKTOP);
    lk.lock();
    // The window may have gone while the lock was released, so the old pointer must not be used.
    if ((w = find_live(hwnd)) == nullptr) return FALSE;
    // The area to repaint in the parent is worked out now, while the window is still linked and
    // its visibility can be tested.
    if (Window* p = find(parent); p && visible_on_screen(w) && p->hwnd != HWND_OBJECT)
        invalidate_rect(p, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, false);
    // From here find_live() refuses the whole tree, so a WinDestroyWindow on one of these handles
    // from within a handler returns FALSE instead of starting a second teardown.
    for (HWND h : tree)
        if (Window* t = find(h)) t->destroying = true;
    if (s.active == hwnd || in_list(tree, s.active)) s.active = 0;
    // Windows owned by the tree (dialogs, pop-up menus) go first, each with
    // what it owns in turn; marking the tree first ends owner cycles.
    std::vector<HWND> owned;
    // Only handles are collected here, because destroying a window erases entries from the map
    // being walked. Sorting puts them in order of creation, as handles are given out in rising
    // order.
    for (auto& [h, o] : s.windows)
        if (!o->destroying && o->owner > HWND_OBJECT && in_list(tree, o->owner)) owned.push_back(h);
    std::sort(owned.begin(), owned.end());
    lk.unlock();
    for (HWND h : owned) WinDestroyWindow(h);
    // Parents hear of their end before their children do.
    for (HWND h : tree) WinSendMsg(h, WM_DESTROY, 0, 0);
    lk.lock();
    // Cleanup waits until the WM_DESTROY messages have been handled, so timers and switch entries
    // added by a handler for these windows are caught too. Timers without a window are left alone.
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd && in_list(tree, t.hwnd); });
    std::erase_if(s.switches, [&](const SwitchEntry& e) { return in_list(tree, e.ctl.hwnd); });
    // Only the root has to be unlinked, since the child lists below it vanish with their windows.
    // It must happen before the erase, which frees the Window objects.
    if ((w = find(hwnd)) != nullptr) unlink_child(w);
    for (HWND h : tree) s.windows.erase(h);
    if (parent == HWND_DESKTOP) scene_changed();
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    return find_live(hwnd) != nullptr;
}

// Returns the former procedure so that the new one can pass messages on to it. Null means failure,
// and nothing was changed.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w || hwnd <= HWND_OBJECT || !pfnwp) return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

// ---- Window words ---------------------------------------------------------

template <class T>
static bool word_get(HWND hwnd, LONG index, T* out) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w) return false;
    // Negative indexes name fixed fields of the window; from zero up they are byte offsets into
    // its window words.
    if (index < 0) {
        switch (index) {
        case QWS_ID: *out = (T)w->id; return true;
        case QWL_STYLE: *out = (T)w->style; return true;
        case QWL_HMQ: *out = (T)(w->queue ? w->queue->hmq : 0); return true;
        case QWP_PFNWP: *out = (T)(uintptr_t)w->proc; return true;
        default: return false;
        }
    }
    // The whole value must fit: with 8 bytes of words, a 4-byte value may start at 4 but not at 6.
    // The copy is made with memcpy because the offset need not be aligned.
    if ((size_t)index + sizeof(T) > w->words.size()) return false;
    std::memcpy(out, w->words.data() + index, sizeof(T));
    return true;
}

template <class T>
static bool word_set(HWND hwnd, LONG index, T v) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    // The desktop and object windows can be read through word_get but not altered. QWL_HMQ is
    // missing from the cases below, so the queue of a window cannot be changed this way.
    if (!w || hwnd <= HWND_OBJECT) return false;
    if (index < 0) {
        switch (index) {
        case QWS_ID: w->id = (USHORT)v; return true;
        // Only the stored bits change; no repaint is triggered and no message is sent.
        case QWL_STYLE: w->style = (ULONG)v; return true;
        case QWP_PFNWP:
            if (!v) return false;
            w->proc = (PFNWP)(uintptr_t)v;
            return true;
        default: return false;
        }
    }
    if ((size_t)index + sizeof(T) > w->words.size()) return false;
    std::memcpy(w->words.data() + index, &v, sizeof(T));
    return true;
}

// Zero comes back both for a stored zero and for a bad handle or index, so the caller cannot tell
// them apart from the result.
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    ULONG v = 0;
    return word_get(hwnd, index, &v) ? v : 0;
}
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) { return word_set(hwnd, index, ul); }
USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    USHORT v = 0;
    return word_get(hwnd, index, &v) ? v : 0;
}
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) { return word_set(hwnd, index, us); }
PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    uintptr_t v = 0;
    return word_get(hwnd, index, &v) ? (PVOID)v : nullptr;
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) { return word_set(hwnd, index, (uintptr_t)p); }

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w || hwnd <= HWND_OBJECT) return FALSE;
    if (index == QWL_STYLE) {
        // Only bits set in flMask change, and they take their value from flData: 0x0F with data
        // 0x30 and mask 0x3C becomes 0x33. Doing it under one lock keeps another thread's change
        // from slipping in between read and write.
        w->style = (w->style & ~flMask) | (flData & flMask);
        return TRUE;
    }
    if (index < 0 || (size_t)index + sizeof(ULONG) > w->words.size()) return FALSE;
    ULONG v;
    std::memcpy(&v, w->words.data() + index, sizeof v);
    v = (v & ~flMask) | (flData & flMask);
    std::memcpy(w->words.data() + index, &v, sizeof v);
    return TRUE;
}

// ---- The tree -------------------------------------------------------------

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w) return 0;
    // Steps through the parent's child list: +1 is the next window down, -1 the next one up. Past
    // either end the result is 0.
    auto sibling = [&](int step) -> HWND {
        Window* p = find(w->parent);
        if (!p) return 0;
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        if (it == p->children.end()) return 0;
        long i = (it - p->children.begin()) + step;
        return i >= 0 && i < (long)p->children.size() ? p->children[i] : 0;
    };
    switch (cmd) {
    case QW_NEXT: return sibling(1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back();
    case QW_OWNER:
    case QW_FRAMEOWNER: return w->owner;
    case QW_PARENT: return w->parent;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
        // Starts from the top-level window that contains hwnd, so any descendant may be passed in.
        // With desktop children A, B, C, QW_NEXTTOP from a control inside B gives C, and
        // QW_PREVTOP gives A.
        HWND top = toplevel_of(hwnd);
        if (!top) return 0;
        auto& ch = s.windows[HWND_DESKTOP]->children;
        auto it = std::find(ch.begin(), ch.end(), top);
        long i = (it - ch.begin()) + (cmd == QW_NEXTTOP ? 1 : -1);
        return i >= 0 && i < (long)ch.size() ? ch[i] : 0;
    }
    default: return 0;
    }
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    Window* np = find_live(hwndNewParent);
    if (!w || !np || hwnd <= HWND_OBJECT) return FALSE;
    for (Window* a = np; a; a = find(a->parent))
        if (a->hwnd == hwnd) return FALSE;  // would make a cycle
    if (w->parent == hwndNewParent) return TRUE;
    // The old area is invalidated before the links change, since afterwards visible_on_screen
    // would follow the new parent.
    if (Window* op = find(w->parent); op && visible_on_screen(w) && op->hwnd != HWND_OBJECT)
        invalidate_rect(op, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, false);
    unlink_child(w);
    w->parent = hwndNewParent;
    // The window becomes the topmost child. Its x and y are left as they are and now count from
    // the new parent's corner.
    np->children.insert(np->children.begin(), hwnd);
    if (visible_on_screen(w)) invalidate_all(w, true);
    scene_changed();
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    // A new owner of 0 is allowed and leaves the window unowned; another value must name a live
    // window. Ownership matters at the end: WinDestroyWindow also destroys what the dying tree
    // owns.
    if (!w || hwnd <= HWND_OBJECT || (hwndNewOwner && !find_live(hwndNewOwner))) return FALSE;
    w->owner = hwndNewOwner;
    return TRUE;
}

BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
    auto& s = state();
    Lock lk(s.m);
    // Descendants at any depth count, as each step compares the next parent up. A window is not
    // its own child.
    for (Window* w = find(hwnd); w && w->hwnd > HWND_OBJECT; w = find(w->parent))
        if (w->parent == hwndParent) return TRUE;
    return FALSE;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    auto& s = state();
    Lock lk(s.m);
    Window* p = find(hwndParent);
    if (!p) return 0;
    // Windows being destroyed still answer: their WM_DESTROY handling looks them up.
    for (HWND c : p->children)
        if (Window* cw = find(c); cw && cw->id == (USHORT)id) return c;
    return 0;
}

HENUM WinBeginEnumWindows(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w) return 0;
    HENUM h = s.next_enum++;
    // The child list is copied, so windows may be created, destroyed or reordered while the caller
    // walks it. The entry stays in s.enums until WinEndEnumWindows removes it.
    s.enums[h] = {w->children, 0};
    return h;
}

HWND WinGetNextWindow(HENUM henum) {
    auto& s = state();
    Lock lk(s.m);
    auto it = s.enums.find(henum);
    if (it == s.enums.end()) return 0;
    auto& [list, pos] = it->second;
    while (pos < list.size()) {
        HWND h = list[pos++];
        // Windows destroyed since the snapshot are skipped, so 0 means the list is used up or the
        // handle is unknown.
        if (find(h)) return h;
    }
    return 0;
}

BOOL WinEndEnumWindows(HENUM henum) {
    auto& s = state();
    Lock lk(s.m);
    return s.enums.erase(henum) ? TRUE : FALSE;
}

HWND WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }
HWND WinQueryObjectWindow(HWND) { return HWND_OBJECT; }

// ---- Text -----------------------------------------------------------------

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    MRESULT r;
    if (run_on_owner(hwnd, [=] { return MRFROMLONG(WinSetWindowText(hwnd, pszText)); }, &r))
        return (BOOL)LONGFROMMR(r);
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w || hwnd <= HWND_OBJECT) return FALSE;
    w->text = pszText ? pszText : "";
    // The message carries a private copy, because the lock is released before sending and the
    // window's own text may be replaced or freed by then.
    std::string copy = w->text;
    if (visible_on_screen(w)) invalidate_all(w, false);
    lk.unlock();
    WNDPARAMS wp{WPM_TEXT | WPM_CCHTEXT, (ULONG)copy.size(), copy.data(), 0, nullptr, 0, nullptr};
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), 0);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w) {
        // The buffer is emptied even for an unknown window, so a caller that ignores the result
        // still reads a valid string.
        if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
        return 0;
    }
    return copy_text(w->text, cchBufferMax, pchBuffer);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    return w ? (LONG)w->text.size() : 0;
}

// ---- Presentation parameters ----------------------------------------------

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    // Id 0 is refused because WinQueryPresParam takes a 0 as "no id asked for". An empty value is
    // allowed, and then pbParam may be null.
    if (!w || hwnd <= HWND_OBJECT || !id || (cbParam && !pbParam)) return FALSE;
    std::vector<unsigned char> v((unsigned char*)pbParam, (unsigned char*)pbParam + cbParam);
    auto it = std::find_if(w->pres.begin(), w->pres.end(), [&](auto& p) { return p.first == id; });
    if (it != w->pres.end())
        it->second = std::move(v);
    else
        w->pres.emplace_back(id, std::move(v));
    if (visible_on_screen(w)) invalidate_all(w, true);
    lk.unlock();
    // Sent after the value is stored and the lock released, so the handler can query the new
    // value.
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
    return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
    auto& s = state();
    Lock lk(s.m);
    // Both ids are tried on one window before its parent is asked, id1 first. A window's own id2
    // therefore wins over an id1 set on its parent. Inheritance follows parents, not owners, and
    // QPF_NOINHERIT stops after the first window.
    for (Window* w = find(hwnd); w && w->hwnd > HWND_OBJECT; w = find(w->parent)) {
        for (ULONG want : {id1, id2}) {
            if (!want) continue;
            auto it = std::find_if(w->pres.begin(), w->pres.end(), [&](auto& p) { return p.first == want; });
            if (it == w->pres.end()) continue;
            // A value longer than the buffer is cut, and the count of the shortened part is
            // returned. As an empty value also gives 0, *pulId tells found from not found.
            ULONG n = std::min<ULONG>((ULONG)it->second.size(), cbBuf);
            if (pbBuf && n) std::memcpy(pbBuf, it->second.data(), n);
            if (pulId) *pulId = want;
            return n;
        }
        if (fs & QPF_NOINHERIT) break;
    }
    if (pulId) *pulId = 0;
    return 0;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w) return FALSE;
    auto n = std::erase_if(w->pres, [&](auto& p) { return p.first == id; });
    // Nothing removed means no WM_PRESPARAMCHANGED either.
    if (!n) return FALSE;
    lk.unlock();
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
    return TRUE;
}
