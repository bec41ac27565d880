// The frame controls that are not windows of a class of their own: the
// min/max control (minimize, maximize or restore, close buttons) and the
// system menu button, their Warp 4 look and their clicks; and the Win*
// drawing calls that belong to the window manager.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "gpi_window.h"
#include "ctlint.h"
#include "paint.h"
#include "pmint.h"
#include "pmscreen.h"

namespace pm {

namespace {

// Turns the min/max control and the system-menu button into clickable, painted controls by
// subclassing them and keeping a record per window in one map. attach_frame_controls fills the
// map, frame_ctl_proc turns clicks into WM_SYSCOMMAND messages posted to the frame, and
// paint_frame_control draws from the same record. One mutex guards the map; code copies a record
// out and works on the copy, so no lock is held while messages are sent. The Win* functions at the
// end repaint invalid windows from parent to child and draw borders and bitmaps.
enum class Btn { Minimize, Maximize, Close, SysMenu };

// State of one subclassed control. A button's index in the list is also its position on screen, so
// hit testing, painting and the pressed index rely on the same order. The value -1 in pressed
// means that no button is held.
struct FrameCtl {
    PFNWP old = nullptr;
    std::vector<Btn> buttons;  // left to right
    int pressed = -1;
    HWND menu = 0;  // the system-menu button's pop-up, made when first opened
};

// A plain mutex cannot be taken twice by one thread, so it must be free before a call that may
// send a message back into frame_ctl_proc.
std::mutex& ctl_lock() {
    static std::mutex m;
    return m;
}
std::map<HWND, FrameCtl>& ctls() {
    static std::map<HWND, FrameCtl> m;
    return m;
}

// Hands out a copy, which stays usable after the lock is gone but does not follow later changes. A
// change must be written to the map itself.
bool lookup(HWND h, FrameCtl& out) {
    std::lock_guard<std::mutex> g(ctl_lock());
    auto it = ctls().find(h);
    if (it == ctls().end()) return false;
    out = it->second;
    return true;
}

// The lower bound of 1 keeps the division in button_at defined when the system value is zero.
LONG button_width() { return std::max<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON), 1); }

// Cells have equal width, so the division gives the index. With a width of 20, x = 45 gives 2,
// which is a button only if the control has at least three; past the last one the result is -1.
int button_at(const FrameCtl& c, LONG x) {
    LONG i = x / button_width();
    return i >= 0 && i < (LONG)c.buttons.size() ? (int)i : -1;
}

// The middle button's meaning is read from the frame's style at the moment of the click, so the
// same button maximizes a normal frame and restores a maximized one.
ULONG command_of(Btn b, HWND frame) {
    switch (b) {
    case Btn::Minimize: return SC_MINIMIZE;
    case Btn::Maximize: return (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE;
    case Btn::Close: return SC_CLOSE;
    case Btn::SysMenu: return SC_CLOSE;
    }
    return 0;
}

// Works on a snapshot of the record taken on entry. A window without a record, such as one whose
// record WM_DESTROY has erased, gets default handling. Messages not handled here go on to the
// procedure that was replaced.
MRESULT frame_ctl_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FrameCtl c;
    if (!lookup(hwnd, c)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    auto set_pressed = [&](int i) {
        std::lock_guard<std::mutex> g(ctl_lock());
        ctls()[hwnd].pressed = i;
    };
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    switch (msg) {
    case WM_PAINT: paint_window(hwnd); return 0;
    case WM_BUTTON1DOWN: {
        int i = button_at(c, (SHORT)SHORT1FROMMP(mp1));
        // The system menu opens on the press, not the release, so this button never becomes the
        // pressed one and takes no capture.
        if (i >= 0 && c.buttons[size_t(i)] == Btn::SysMenu) {
            open_system_menu(frame, false);
            return MRFROMLONG(TRUE);
        }
        if (i < 0) return MRFROMLONG(TRUE);
        set_pressed(i);
        // With the capture held, the release arrives here even when the pointer has left the
        // control, so the pressed look can be taken back.
        WinSetCapture(HWND_DESKTOP, hwnd);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
        // A double click on the system menu closes the window.
        if (int i = button_at(c, (SHORT)SHORT1FROMMP(mp1)); i >= 0 && c.buttons[size_t(i)] == Btn::SysMenu)
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP: {
        if (c.pressed < 0) return MRFROMLONG(TRUE);
        int i = button_at(c, (SHORT)SHORT1FROMMP(mp1));
        SHORT y = (SHORT)SHORT2FROMMP(mp1);
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        // This resets the map only. The snapshot still holds the index from the press, which the
        // comparison below needs.
        set_pressed(-1);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        // The command goes out only if the release is on the button that was pressed and within
        // the control's height, so sliding off cancels it. As c.pressed is not negative here,
        // equality also proves that i is a valid index.
        if (i == c.pressed && y >= 0 && y < swp.cy)
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command_of(c.buttons[size_t(i)], frame)),
                       MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return MRFROMLONG(TRUE);
    }
    case WM_DESTROY: {
        // The old procedure runs while the record still exists. The record is then erased under
        // the lock, and the pop-up is destroyed after the lock is released, because destroying a
        // window sends messages.
        MRESULT r = c.old ? c.old(hwnd, msg, mp1, mp2) : 0;
        {
            std::lock_guard<std::mutex> g(ctl_lock());
            ctls().erase(hwnd);
        }
        if (c.menu) WinDestroyWindow(c.menu);
        return r;
    }
    default: break;
    }
    return c.old ? c.old(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Glyphs are built from rectangles around the cell's centre, with y growing upward. Only the
// Maximize case looks at maximized: it then draws a smaller outline with a thinner title strip.
void draw_glyph(HPS hps, Btn b, const RECTL& r, LONG ink, bool maximized) {
    using namespace paint;
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    switch (b) {
    case Btn::Minimize: fill(hps, cx - 2, cy - 2, cx + 2, cy + 2, ink); break;
    case Btn::Maximize:
        if (maximized) {
            frame_rect(hps, RECTL{cx - 4, cy - 4, cx + 3, cy + 3}, ink);
            fill(hps, cx - 4, cy + 2, cx + 3, cy + 3, ink);
        } else {
            frame_rect(hps, RECTL{cx - 5, cy - 5, cx + 5, cy + 5}, ink);
            fill(hps, cx - 5, cy + 3, cx + 5, cy + 5, ink);
        }
        break;
    case Btn::Close:
        // Nine steps draw both diagonals at once. At i = -4 the strokes start at the lower left
        // and upper left, they cross at i = 0, and each piece is two wide and one high.
        for (LONG i = -4; i <= 4; ++i) {
            fill(hps, cx + i, cy + i, cx + i + 2, cy + i + 1, ink);
            fill(hps, cx + i, cy - i, cx + i + 2, cy - i + 1, ink);
        }
        break;
    case Btn::SysMenu:
        // The window's icon: a small window with a title.
        frame_rect(hps, RECTL{cx - 6, cy - 5, cx + 6, cy + 6}, ink);
        fill(hps, cx - 5, cy + 2, cx + 5, cy + 5, sys(SYSCLR_ACTIVETITLE));
        fill(hps, cx - 5, cy - 4, cx + 5, cy + 2, sys(SYSCLR_WINDOW));
        break;
    }
}

}  // namespace

// True from the moment attach_frame_controls records the window until its WM_DESTROY erases the
// record.
bool is_frame_control(HWND h) {
    std::lock_guard<std::mutex> g(ctl_lock());
    return ctls().count(h) != 0;
}

void paint_frame_control(HPS hps, HWND h, const RECTL& r) {
    using namespace paint;
    FrameCtl c;
    if (!lookup(h, c)) return;
    HWND frame = WinQueryWindow(h, QW_PARENT);
    bool maximized = WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED;
    fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, sys(SYSCLR_BUTTONMIDDLE));
    LONG w = button_width();
    for (size_t i = 0; i < c.buttons.size(); ++i) {
        // Cells start at the left edge with the width that button_at divides by, so what is drawn
        // and what is hit agree. With a width of 20, button 1 covers 20 to 40.
        RECTL b{r.xLeft + LONG(i) * w, r.yBottom, r.xLeft + LONG(i + 1) * w, r.yTop};
        bool down = c.pressed == (int)i;
        if (c.buttons[i] != Btn::SysMenu) down ? sunken(hps, b, 1) : raised(hps, b, 1);
        // The bool counts as 0 or 1 here, so a held button's glyph moves one unit right and one
        // down.
        draw_glyph(hps, c.buttons[i], RECTL{b.xLeft + down, b.yBottom - down, b.xRight + down, b.yTop - down},
                   sys(SYSCLR_WINDOWTEXT), maximized);
    }
}

// Must run after the control windows exist, since it finds them by id; one that is missing is
// skipped. The order of the pushes is the order on screen, and their number must match the count
// in WinCreateStdWindow, from which format_frame takes the control's width.
void attach_frame_controls(HWND frame, ULONG fcf) {
    auto attach = [&](HWND h, std::vector<Btn> buttons) {
        if (!h) return;
        {
            std::lock_guard<std::mutex> g(ctl_lock());
            // The record goes in before the subclassing, so a message that arrives in between
            // finds it and, with no old procedure yet, gets default handling.
            ctls()[h] = FrameCtl{nullptr, std::move(buttons), -1};
        }
        PFNWP old = WinSubclassWindow(h, frame_ctl_proc);
        std::lock_guard<std::mutex> g(ctl_lock());
        ctls()[h].old = old;
    };
    std::vector<Btn> mm;
    if (fcf & (FCF_MINBUTTON | FCF_HIDEBUTTON)) mm.push_back(Btn::Minimize);
    if (fcf & FCF_MAXBUTTON) mm.push_back(Btn::Maximize);
    if (fcf & FCF_CLOSEBUTTON) mm.push_back(Btn::Close);
    attach(WinWindowFromID(frame, FID_MINMAX), mm);
    attach(WinWindowFromID(frame, FID_SYSMENU), {Btn::SysMenu});
}

// Does nothing when the button is missing, not attached or hidden. The pop-up is made on first
// use, kept in the button's record, and made again if its window is gone.
void open_system_menu(HWND frame, bool keyboard) {
    HWND button = WinWindowFromID(frame, FID_SYSMENU);
    FrameCtl c;
    if (!button || !lookup(button, c) || !WinIsWindowVisible(button)) return;
    if (!c.menu || !WinIsWindow(0, c.menu)) {
        c.menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, frame, HWND_TOP, FID_SYSMENU, nullptr, nullptr);
        // An empty text marks the separator. The part after the tab is the shortcut, which
        // paint_menu sets at the right edge.
        struct {
            const char* text;
            USHORT id;
        } items[] = {{"~Restore\tAlt+F5", SC_RESTORE}, {"~Move\tAlt+F7", SC_MOVE},      {"~Size\tAlt+F8", SC_SIZE},
                     {"Mi~nimize\tAlt+F9", SC_MINIMIZE}, {"Ma~ximize\tAlt+F10", SC_MAXIMIZE}, {"", 0},
                     {"~Close\tAlt+F4", SC_CLOSE}};
        for (auto& i : items) {
            MENUITEM mi{MIT_END, (USHORT)(*i.text ? MIS_TEXT | MIS_SYSCOMMAND : MIS_SEPARATOR), 0, i.id, 0, 0};
            WinSendMsg(c.menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(i.text));
        }
        std::lock_guard<std::mutex> g(ctl_lock());
        ctls()[button].menu = c.menu;
    }
    // What the frame's state allows.
    ULONG st = WinQueryWindowULong(frame, QWL_STYLE);
    // Covers both states that Restore can undo, maximized as well as minimized.
    bool iconic = st & (WS_MINIMIZED | WS_MAXIMIZED);
    HWND mm = WinWindowFromID(frame, FID_MINMAX);
    FrameCtl mc;
    bool has_min = false, has_max = false;
    // Minimize and Maximize are offered only if the frame has the matching button, read from the
    // min/max control's record.
    if (mm && lookup(mm, mc))
        for (Btn b : mc.buttons) has_min |= b == Btn::Minimize, has_max |= b == Btn::Maximize;
    auto enable = [&](USHORT id, bool on) {
        WinSendMsg(c.menu, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE), MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
    };
    // For a maximized frame with both buttons this leaves Restore and Minimize enabled and grays
    // Move, Size and Maximize. Close is not touched. The attributes are set at each opening
    // because the same menu window is reused.
    enable(SC_RESTORE, iconic);
    enable(SC_MOVE, !(st & WS_MAXIMIZED));
    enable(SC_SIZE, (st & FS_SIZEBORDER) && !iconic);
    enable(SC_MINIMIZE, has_min && !(st & WS_MINIMIZED));
    enable(SC_MAXIMIZE, has_max && !(st & WS_MAXIMIZED));
    WinSetActiveWindow(HWND_DESKTOP, frame);
    POINTL p{0, 0};
    WinMapWindowPoints(button, HWND_DESKTOP, &p, 1);
    ULONG fs = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | (keyboard ? PU_KEYBOARD | PU_SELECTITEM : 0);
    USHORT first = iconic ? SC_RESTORE : (st & WS_MAXIMIZED) ? SC_MINIMIZE : SC_MOVE;
    WinPopupMenu(HWND_DESKTOP, frame, c.menu, p.x, p.y, first, fs);
    menu_set_anchor(c.menu, button);
}

}  // namespace pm

using namespace pm;

// Gives the centre of the close button in desktop coordinates. With minimize, maximize and close
// at a width of 20, the index is 2 and x is 50 before mapping. On false, *pt is left as it was.
bool pm_close_button_point(HWND frame, POINTL* pt) {
    HWND mm = WinWindowFromID(frame, FID_MINMAX);
    FrameCtl c;
    if (!mm || !lookup(mm, c) || !WinIsWindowVisible(mm)) return false;
    auto it = std::find(c.buttons.begin(), c.buttons.end(), Btn::Close);
    if (it == c.buttons.end()) return false;
    SWP swp{};
    WinQueryWindowPos(mm, &swp);
    LONG w = button_width();
    POINTL p{LONG(it - c.buttons.begin()) * w + w / 2, swp.cy / 2};
    WinMapWindowPoints(mm, HWND_DESKTOP, &p, 1);
    if (pt) *pt = p;
    return true;
}

// Collects the visible windows of the tree under the lock, then paints them without it, because
// WM_PAINT runs window procedures.
BOOL WinUpdateWindow(HWND hwnd) {
    // Parents first: a parent's painting may make its children invalid.
    std::vector<HWND> order;
    {
        auto& s = state();
        Lock lk(s.m);
        std::vector<HWND> stack{hwnd};
        if (!find_live(hwnd)) return FALSE;
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            Window* w = find_live(h);
            // Skipping a hidden window here also leaves out its children, as they are never
            // pushed.
            if (!w || !(w->style & WS_VISIBLE)) continue;
            order.push_back(h);
            // Pushed in reverse, so the first child is popped first and its whole subtree comes
            // before the next child.
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
        }
    }
    for (HWND h : order) {
        bool invalid;
        {
            auto& s = state();
            Lock lk(s.m);
            // Looked up again, because an earlier WM_PAINT may have destroyed this window or
            // changed what is invalid.
            Window* w = find_live(h);
            invalid = w && !w->invalid.empty() && visible_on_screen(w);
        }
        if (invalid) WinSendMsg(h, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG fl) {
    if (!hps || !prcl) return FALSE;
    RECTL r = *prcl;
    // Filled before the colour table changes below, so clrBack is still read in the caller's
    // colour mode.
    if (fl & DB_INTERIOR) gpi_fill_rect(hps, &r, clrBack);
    auto band = [&](LONG x0, LONG y0, LONG x1, LONG y1, LONG c) {
        if (x0 >= x1 || y0 >= y1) return;
        RECTL b{x0, y0, x1, y1};
        gpi_fill_rect(hps, &b, c);
    };
    LONG light = clrFore, dark = clrFore;
    if (fl & (DB_RAISED | DB_DEPRESSED)) {
        light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
        dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
        // A depressed border is a raised one with the light and dark sides exchanged.
        if (fl & DB_DEPRESSED) std::swap(light, dark);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    }
    // Top and left use light, bottom and right use dark. For a rectangle 0,0 to 100,50 with cx =
    // cy = 2, the top covers y 48 to 50, the left x 0 to 2, the bottom x 2 to 100 and the right y
    // 2 to 48, so the dark bands leave the light corners alone.
    band(r.xLeft, r.yTop - cy, r.xRight, r.yTop, light);
    band(r.xLeft, r.yBottom, r.xLeft + cx, r.yTop, light);
    band(r.xLeft + cx, r.yBottom, r.xRight, r.yBottom + cy, dark);
    band(r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy, dark);
    display::mark_dirty();
    return TRUE;
}

// The two unnamed colour arguments are ignored. Without DBM_STRETCH the target takes its size from
// src, or from the whole bitmap when src is null: a source from x = 10 to 42 drawn at x = 100 ends
// at 132.
BOOL WinDrawBitmap(HPS hps, HBITMAP hbm, const RECTL* src, const POINTL* dst, LONG, LONG, ULONG fl) {
    if (!hps || !hbm || !dst) return FALSE;
    RECTL d;
    bool stretch = fl & DBM_STRETCH;
    if (stretch) {
        d = *(const RECTL*)dst;  // with DBM_STRETCH the point is a rectangle
    } else {
        BITMAPINFOHEADER bi{};
        bi.cbFix = sizeof bi;
        if (!GpiQueryBitmapParameters(hbm, &bi)) return FALSE;
        LONG w = src ? src->xRight - src->xLeft : (LONG)bi.cx, h = src ? src->yTop - src->yBottom : (LONG)bi.cy;
        d = RECTL{dst->x, dst->y, dst->x + w, dst->y + h};
    }
    BOOL ok = gpi_draw_bitmap(hps, hbm, src, d, stretch, fl & DBM_HALFTONE);
    display::mark_dirty();
    return ok;
}
