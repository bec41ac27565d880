// The default window procedure and the predefined classes that frames and
// message boxes are made of: frame "#1", button "#3", menu "#4", static "#5",
// title bar "#9". Further classes join the table in register_system_classes.
#include <algorithm>
#include <cstdlib>

#include "ctlint.h"
#include "paint.h"
#include "pmint.h"

namespace pm {

namespace {

// Implements the window procedures for frames, buttons, statics and title bars, the default
// handling they fall back on, and the creation of a complete standard window. Per-window data
// hangs on the Window object and is read under the lock of state(), which is released before most
// calls that send messages. Clicks on a title bar become messages to its frame; the frame passes
// commands, controls and application messages to its client and lays out its children in
// format_frame. WinCreateStdWindow must create the controls first, then store the frame data, then
// attach the controls' behaviour.
struct FrameData : CtlData {
    ULONG fcf = 0;
    HPOINTER icon = 0;      // WM_SETICON
    // Zero, as in a frame not made by WinCreateStdWindow, makes format_frame reserve room for two.
    int buttons = 0;        // buttons in the min/max control
    HWND titlebar = 0;      // stays known when the toolkit reparents it
    // The children that were visible when the frame was minimized, so that restoring does not show
    // ones the program had hidden itself.
    std::vector<HWND> hidden_by_minimize;
};

// pressed lasts from button down to button up, while hilite follows whether the pointer is over
// the button during that time. check is 0 or 1, or up to 2 for a three-state button.
struct ButtonData : CtlData {
    bool pressed = false;
    bool hilite = false;
    bool isdefault = false;
    USHORT check = 0;
};

struct TitleData : CtlData {
    bool hilite = false;
};

// The bitmap or icon of an SS_BITMAP / SS_ICON static (SM_SETHANDLE).
struct StaticData : CtlData {
    ULONG handle = 0;
};

// Null when the window is gone, has no data yet, or carries data of another type. The window owns
// the object, so hold the lock of state() for as long as the pointer is used.
template <class T>
T* ctl_of(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? dynamic_cast<T*>(w->ctl.get()) : nullptr;
}

// Creates the data once. If data of this type is already there it stays, so a repeated call does
// not lose state; data of another type is replaced.
template <class T>
void attach(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    if (Window* w = find(hwnd); w && !dynamic_cast<T*>(w->ctl.get())) w->ctl = std::make_unique<T>();
}

// The widest kind wins when several style bits are set. Layout, border hit testing and tracking
// all take the width from here, so they agree on where the border ends.
LONG frame_border(ULONG style) {
    if (style & FS_SIZEBORDER) return sysvalue(SV_CXSIZEBORDER);
    if (style & FS_DLGBORDER) return sysvalue(SV_CXDLGFRAME);
    if (style & FS_BORDER) return sysvalue(SV_CXBORDER);
    return 0;
}

// ---- Buttons --------------------------------------------------------------

void button_click(HWND hwnd) {
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // Check boxes and radio buttons tell the owner at once with a sent WM_CONTROL. Other buttons
    // post their command, so the owner acts on it after this click has been fully handled.
    switch (style & BS_PRIMARYSTYLES) {
    case BS_AUTOCHECKBOX:
    case BS_AUTORADIOBUTTON:
    case BS_AUTO3STATE: {
        auto& s = state();
        Lock lk(s.m);
        if (auto* b = ctl_of<ButtonData>(hwnd)) {
            USHORT states = (style & BS_PRIMARYSTYLES) == BS_AUTO3STATE ? 3 : 2;
            // A radio button can only be turned on by a click. A two-state box goes 0, 1, 0 and a
            // three-state one 0, 1, 2, 0.
            b->check = (style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON ? 1 : (USHORT)((b->check + 1) % states);
        }
    }
        // Runs after the block above has released the lock.
        if ((style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON) uncheck_radio_group(hwnd);
        [[fallthrough]];
    // The kinds without AUTO come in here directly: the click is reported but the check state is
    // left for the program to set with BM_SETCHECK.
    case BS_CHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
        if (owner > HWND_OBJECT) WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, BN_CLICKED), MPFROMHWND(hwnd));
        return;
    default: break;
    }
    if (owner <= HWND_OBJECT) return;
    // BS_SYSCOMMAND is tested first, so it decides when BS_HELP is set as well.
    if (style & BS_SYSCOMMAND)
        WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    else if (style & BS_HELP)
        WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    else
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

// Mouse clicks, keys and BM_CLICK all end in button_click, which is called without the lock
// because it may send a message to the owner.
MRESULT button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = state();
    switch (msg) {
    case WM_CREATE:
        attach<ButtonData>(hwnd);
        if (WinQueryWindowULong(hwnd, QWL_STYLE) & BS_DEFAULT) {
            Lock lk(s.m);
            if (auto* b = ctl_of<ButtonData>(hwnd)) b->isdefault = true;
        }
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        // A disabled button swallows the press, so default handling does not see it.
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        // Focus and capture are set before the lock is taken, since changing the focus sends
        // messages to other windows.
        if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
        WinSetCapture(HWND_DESKTOP, hwnd);
        Lock lk(s.m);
        if (auto* b = ctl_of<ButtonData>(hwnd)) b->pressed = b->hilite = true;
        if (Window* w = find(hwnd)) invalidate_all(w, false);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
        Lock lk(s.m);
        auto* b = ctl_of<ButtonData>(hwnd);
        Window* w = find(hwnd);
        if (b && w && b->pressed) {
            SHORT x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
            // While the button is held, leaving it drops the highlight and coming back restores
            // it. The coordinates are signed, because under capture they can be negative.
            b->hilite = x >= 0 && y >= 0 && x < w->cx && y < w->cy;
        }
        break;
    }
    case WM_BUTTON1UP: {
        bool click = false;
        {
            Lock lk(s.m);
            auto* b = ctl_of<ButtonData>(hwnd);
            Window* w = find(hwnd);
            // A release counts only if the press began on this button, and it clicks only inside
            // the window: for a width of 80, x must be 0 to 79.
            if (b && w && b->pressed) {
                SHORT x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
                click = x >= 0 && y >= 0 && x < w->cx && y < w->cy;
                b->pressed = b->hilite = false;
                invalidate_all(w, false);
            }
        }
        // The capture is given up before the click is reported, because the owner's reaction may
        // open another window that needs the mouse.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        if (click) button_click(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
        bool press = (fs & KC_VIRTUALKEY) ? (vk == VK_SPACE || vk == VK_ENTER || vk == VK_NEWLINE)
                                          : ((fs & KC_CHAR) && (ch == ' ' || ch == '\r'));
        if (press) {
            // The key acts when it goes down. Its release, and presses on a disabled button, are
            // still reported as handled, since WinDefWindowProc would otherwise pass them to the
            // owner.
            if (!(fs & KC_KEYUP) && WinIsWindowEnabled(hwnd)) button_click(hwnd);
            return MRFROMLONG(TRUE);
        }
        if (button_arrow(hwnd, key_of(mp1, mp2))) return MRFROMLONG(TRUE);
        break;
    }
    // Clicks from code skip the enabled test that the mouse and key paths make.
    case BM_CLICK: button_click(hwnd); return 0;
    case BM_SETHILITE:
    case BM_QUERYHILITE:
    case BM_SETDEFAULT:
    case BM_SETCHECK:
    case BM_QUERYCHECK:
    case BM_QUERYCHECKINDEX: {
        Lock lk(s.m);
        auto* b = ctl_of<ButtonData>(hwnd);
        if (!b) return 0;
        switch (msg) {
        case BM_SETHILITE: {
            // The former value is returned, so a caller can put it back later.
            bool old = b->hilite;
            b->hilite = SHORT1FROMMP(mp1);
            return MRFROMLONG(old);
        }
        case BM_QUERYHILITE: return MRFROMLONG(b->hilite);
        case BM_SETDEFAULT: b->isdefault = SHORT1FROMMP(mp1); return MRFROMLONG(TRUE);
        case BM_SETCHECK: {
            USHORT old = b->check;
            b->check = SHORT1FROMMP(mp1);
            return MRFROMSHORT(old);
        }
        default: return MRFROMSHORT(b->check);
        }
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---- Static, title bar, menu ---------------------------------------------

MRESULT static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Lets the mouse through to whatever lies beneath, so a label does not take clicks.
    if (msg == WM_HITTEST) return MRFROMLONG(HT_TRANSPARENT);
    if (msg == WM_CREATE) {
        // An icon static named "#n" shows icon resource n of the program.
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        // The low seven bits select the kind of static. A text of "#12" loads resource 12; if
        // loading fails, no data is attached and a later query returns 0.
        if (cs && (cs->flStyle & 0x7F) == SS_ICON && cs->pszText && cs->pszText[0] == '#')
            if (HPOINTER icon = WinLoadPointer(HWND_DESKTOP, 0, (ULONG)std::strtoul(cs->pszText + 1, nullptr, 10))) {
                attach<StaticData>(hwnd);
                auto& s = state();
                Lock lk(s.m);
                if (auto* d = ctl_of<StaticData>(hwnd)) d->handle = icon;
            }
        return 0;
    }
    if (msg == SM_SETHANDLE || msg == SM_QUERYHANDLE) {
        // Data is made when a handle is first set; a mere query does not create it.
        if (msg == SM_SETHANDLE) attach<StaticData>(hwnd);
        auto& s = state();
        Lock lk(s.m);
        auto* d = ctl_of<StaticData>(hwnd);
        if (!d) return 0;
        ULONG old = d->handle;
        if (msg == SM_QUERYHANDLE) return MRFROMLONG(old);
        d->handle = LONGFROMMP(mp1);
        if (Window* w = find_live(hwnd); w && visible_on_screen(w)) invalidate_all(w, false);
        // The replaced handle is returned and not destroyed here, so it remains the caller's to
        // free.
        return MRFROMLONG(old);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The frame a title bar moves: its owner, which stays the frame while the
// toolkit parks a hidden title bar under the object window.
HWND titlebar_frame(HWND title) {
    HWND f = WinQueryWindow(title, QW_OWNER);
    // Without a real owner, the parent is tried. The result is 0 unless the window found is alive
    // and is a frame.
    if (f <= HWND_OBJECT) f = WinQueryWindow(title, QW_PARENT);
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(f);
    return w && is_class(w, "#1") ? f : 0;
}

// Reads the creation flags that WinCreateStdWindow stored, so a frame without stored flags answers
// false.
bool frame_can_maximize(HWND frame) {
    auto& s = state();
    Lock lk(s.m);
    auto* fd = ctl_of<FrameData>(frame);
    return fd && (fd->fcf & FCF_MAXBUTTON);
}

MRESULT titlebar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = state();
    switch (msg) {
    case WM_CREATE: attach<TitleData>(hwnd); return 0;
    // The frame sends this from WM_ACTIVATE, which is how the title shows whether its frame is
    // active.
    case TBM_SETHILITE: {
        Lock lk(s.m);
        if (auto* t = ctl_of<TitleData>(hwnd)) t->hilite = SHORT1FROMMP(mp1);
        if (Window* w = find(hwnd); w && visible_on_screen(w)) invalidate_all(w, false);
        return MRFROMLONG(TRUE);
    }
    case TBM_QUERYHILITE: {
        Lock lk(s.m);
        auto* t = ctl_of<TitleData>(hwnd);
        return MRFROMLONG(t && t->hilite);
    }
    case WM_BUTTON1DOWN: {
        // Dragging the title moves the frame; a maximized frame stays put.
        HWND frame = titlebar_frame(hwnd);
        if (!frame) return MRFROMLONG(TRUE);
        WinSetActiveWindow(HWND_DESKTOP, frame);
        // Sent, not posted, so the whole drag runs before this message returns.
        if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED))
            WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), 0);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK: {
        HWND frame = titlebar_frame(hwnd);
        if (!frame) return MRFROMLONG(TRUE);
        ULONG st = WinQueryWindowULong(frame, QWL_STYLE);
        // Restoring needs no button, but maximizing by double click is offered only to a frame
        // that was created with a maximize button.
        if (st & (WS_MAXIMIZED | WS_MINIMIZED))
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        else if (frame_can_maximize(frame))
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMLONG(TRUE);
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

}  // namespace

// ---- Frames ---------------------------------------------------------------

namespace {

// The sides of a sizing border under a point (window coordinates): a band
// of the border's width, widened at the corners to a title bar's height so
// that corners are easy to take.
ULONG border_sides(HWND frame, LONG x, LONG y) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(frame);
    if (!w || !(w->style & FS_SIZEBORDER) || (w->style & (WS_MAXIMIZED | WS_MINIMIZED))) return 0;
    // With a border of 4 and a title bar of 20, corner is 24. A point at x = 10, y = 0 touches
    // only the bottom band but lies within 24 of the left edge, so the result is TF_LEFT and
    // TF_BOTTOM together.
    LONG b = frame_border(w->style), corner = sysvalue(SV_CYTITLEBAR) + b;
    if (x < 0 || y < 0 || x >= w->cx || y >= w->cy) return 0;
    bool left = x < b, right = x >= w->cx - b, bottom = y < b, top = y >= w->cy - b;
    // Being near a corner is not enough: the point must lie in the border itself, or the frame's
    // inside would start sizing.
    if (!left && !right && !bottom && !top) return 0;
    ULONG sides = 0;
    if (left || ((bottom || top) && x < corner)) sides |= TF_LEFT;
    if (right || ((bottom || top) && x >= w->cx - corner)) sides |= TF_RIGHT;
    if (bottom || ((left || right) && y < corner)) sides |= TF_BOTTOM;
    if (top || ((left || right) && y >= w->cy - corner)) sides |= TF_TOP;
    return sides;
}

// Left with top and right with bottom share one diagonal, and the two other pairs share the other.
// The caller must pass at least one side, because zero would end in the vertical pointer.
LONG sizing_pointer(ULONG sides) {
    bool h = sides & (TF_LEFT | TF_RIGHT), v = sides & (TF_TOP | TF_BOTTOM);
    if (h && v) return ((sides & TF_LEFT) != 0) == ((sides & TF_TOP) != 0) ? SPTR_SIZENWSE : SPTR_SIZENESW;
    return h ? SPTR_SIZEWE : SPTR_SIZENS;
}

// Fills in the limits for a drag, in the parent's coordinates. Fails without a structure, a live
// frame or a parent.
BOOL frame_track_info(HWND frame, ULONG fs, PTRACKINFO ti) {
    if (!ti) return FALSE;
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(frame);
    Window* p = w ? find(w->parent) : nullptr;
    if (!w || !p) return FALSE;
    // A frame without a border still gets a tracking outline one unit thick.
    LONG b = std::max<LONG>(frame_border(w->style), 1);
    *ti = TRACKINFO{};
    ti->cxBorder = ti->cyBorder = b;
    ti->cxGrid = ti->cyGrid = 1;
    // The distance that one arrow key press moves the frame or its edge.
    ti->cxKeyboard = ti->cyKeyboard = 8;
    ti->rclTrack = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
    ti->rclBoundary = RECTL{0, 0, p->cx, p->cy};
    // Room for the title bar's controls and a little of the title.
    ti->ptlMinTrackSize = POINTL{2 * b + 4 * sysvalue(SV_CXMINMAXBUTTON), 2 * b + sysvalue(SV_CYTITLEBAR)};
    ti->ptlMaxTrackSize = POINTL{0x7FFF, 0x7FFF};
    ti->fs = fs;
    return TRUE;
}

// Moves or sizes the frame with the pointer or the keys; the frame follows
// as the user drags and goes back when Escape cancels.
BOOL frame_track(HWND frame, ULONG fs) {
    ULONG st = WinQueryWindowULong(frame, QWL_STYLE);
    // A frame that is both maximized and minimized may still be moved, since it is shown in its
    // minimized form.
    if ((st & WS_MAXIMIZED) && !(st & WS_MINIMIZED)) return FALSE;
    TRACKINFO ti{};
    // The limits are asked for by message, so a program that has subclassed the frame can change
    // them or refuse the drag by returning 0.
    if (!LONGFROMMR(WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(fs), MPFROMP(&ti)))) return FALSE;
    auto place = [frame](const RECTL& r) {
        WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
        // Paints right away, because paint messages might otherwise wait until the drag is over.
        WinUpdateWindow(frame);
    };
    return track_rect(frame, &ti, place);
}

}  // namespace

// Lays the children out from the top down: title row, menu bar, then scroll bars and client in
// what is left. Positions are worked out under the lock and applied after it, because
// WinSetWindowPos sends messages. A minimized frame is left alone.
void format_frame(HWND frame) {
    struct Place {
        HWND hwnd;
        LONG x, y, cx, cy;
    };
    std::vector<Place> places;
    {
        auto& s = state();
        Lock lk(s.m);
        Window* w = find_live(frame);
        if (!w || (w->style & WS_MINIMIZED)) return;
        auto* fd = dynamic_cast<FrameData*>(w->ctl.get());
        // One slot per id from FID_SYSMENU to FID_CLIENT, indexed by the distance from the first.
        // If two children share an id, the first in the list is placed and the other is ignored.
        HWND ctl[FID_CLIENT - FID_SYSMENU + 1] = {};
        for (HWND c : w->children)
            if (Window* cw = find_live(c); cw && cw->id >= FID_SYSMENU && cw->id <= FID_CLIENT && !ctl[cw->id - FID_SYSMENU])
                ctl[cw->id - FID_SYSMENU] = c;
        auto get = [&](ULONG id) { return ctl[id - FID_SYSMENU]; };
        LONG b = frame_border(w->style), cx = w->cx, cy = w->cy;
        LONG th = sysvalue(SV_CYTITLEBAR), top = cy - b;
        HWND sys = get(FID_SYSMENU), title = get(FID_TITLEBAR), minmax = get(FID_MINMAX);
        // The row exists while at least one of the three is a child, so a title bar moved to
        // another parent frees the space only if the other two are absent as well.
        if (sys || title || minmax) {
            LONG row = top - th;
            LONG mw = (fd && fd->buttons ? fd->buttons : 2) * sysvalue(SV_CXMINMAXBUTTON);
            // For a frame of 400 by 300 with a border of 4, a title height of 20 and two buttons
            // of 20, the row starts at y = 276: system menu x 4 to 24, min/max control 356 to 396,
            // title 24 to 356.
            LONG left = b, right = cx - b;
            if (sys) places.push_back({sys, b, row, th, th}), left += th;
            if (minmax) places.push_back({minmax, right - mw, row, mw, th}), right -= mw;
            if (title) places.push_back({title, left, row, right - left, th});
            top = row;
        }
        if (HWND menu = get(FID_MENU)) {
            LONG mh = sysvalue(SV_CYMENU);
            places.push_back({menu, b, top - mh, cx - 2 * b, mh});
            top -= mh;
        }
        HWND vs = get(FID_VERTSCROLL), hs = get(FID_HORZSCROLL);
        // A missing scroll bar counts as zero wide, so the client's formula fits all cases. In the
        // frame above without a menu, two bars of 16 leave the client at 4,20 with 376 by 256, and
        // the square at the lower right stays free.
        LONG vw = vs ? sysvalue(SV_CXVSCROLL) : 0, hh = hs ? sysvalue(SV_CYHSCROLL) : 0;
        if (vs) places.push_back({vs, cx - b - vw, b + hh, vw, top - b - hh});
        if (hs) places.push_back({hs, b, b, cx - 2 * b - vw, hh});
        if (HWND client = get(FID_CLIENT)) places.push_back({client, b, b + hh, cx - 2 * b - vw, top - b - hh});
    }
    // A frame smaller than its controls would give negative sizes, which are cut to zero.
    for (auto& p : places)
        WinSetWindowPos(p.hwnd, 0, p.x, p.y, std::max<LONG>(p.cx, 0), std::max<LONG>(p.cy, 0), SWP_MOVE | SWP_SIZE);
}

// The frame keeps little for itself: it handles layout, tracking and system commands, and hands
// the rest to the client if there is one. The client is looked up by id each time, so a replaced
// client is found without further bookkeeping.
MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto client = [&] { return WinWindowFromID(hwnd, FID_CLIENT); };
    switch (msg) {
    case WM_CREATE: attach<FrameData>(hwnd); return 0;
    case WM_SIZE: format_frame(hwnd); return 0;
    case WM_FORMATFRAME:
    case WM_UPDATEFRAME: format_frame(hwnd); return MRFROMLONG(TRUE);
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
        if (HWND c = client()) return WinSendMsg(c, msg, mp1, mp2);
        return 0;
    case WM_QUERYTRACKINFO: return MRFROMLONG(frame_track_info(hwnd, SHORT1FROMMP(mp1), (PTRACKINFO)PVOIDFROMMP(mp2)));
    case WM_TRACKFRAME: return MRFROMLONG(frame_track(hwnd, SHORT1FROMMP(mp1)));
    case WM_MOUSEMOVE:
        if (ULONG sides = border_sides(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1))) {
            WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, sizing_pointer(sides), FALSE));
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_BUTTON1DOWN:
        if (ULONG sides = border_sides(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1))) {
            WinSetActiveWindow(HWND_DESKTOP, hwnd);
            // The sides found under the pointer serve directly as the tracking flags.
            WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(sides), 0);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        // The command comes from a menu or a key, so the pointer may be anywhere; TF_SETPOINTERPOS
        // brings it to the frame first.
        case SC_MOVE: WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE | TF_SETPOINTERPOS), 0); return 0;
        case SC_SIZE:
            if (WinQueryWindowULong(hwnd, QWL_STYLE) & FS_SIZEBORDER)
                WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS), 0);
            return 0;
        case SC_SYSMENU: open_system_menu(hwnd, true); return 0;
        case SC_APPMENU: {
            // The menu bar, entered at the item of a mnemonic when one came along.
            HWND bar = WinWindowFromID(hwnd, FID_MENU);
            if (!bar || !WinIsWindowVisible(bar)) {
                open_system_menu(hwnd, true);
                return 0;
            }
            // The bar has to be in menu mode before it receives the character. Both messages are
            // sent, which keeps this order.
            WinSendMsg(bar, MM_STARTMENUMODE, MPFROMSHORT(FALSE), 0);
            if (USHORT ch = SHORT2FROMMP(mp1)) WinSendMsg(bar, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT(ch, 0));
            return 0;
        }
        case SC_CLOSE: {
            HWND c = client();
            // Posted to the client so that it can ask the user or refuse. If neither it nor the
            // frame handles WM_CLOSE, WinDefWindowProc posts WM_QUIT.
            WinPostMsg(c ? c : hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        case SC_MINIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE); return 0;
        case SC_MAXIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE); return 0;
        case SC_RESTORE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE); return 0;
        case SC_HIDE: WinShowWindow(hwnd, FALSE); return 0;
        default: return 0;
        }
    case WM_CLOSE:
        if (HWND c = client()) return WinSendMsg(c, WM_CLOSE, mp1, mp2);
        break;
    case WM_SETWINDOWPARAMS: {
        auto* wp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        HWND title = 0;
        {
            auto& s = state();
            Lock lk(s.m);
            // The stored handle can outlive its window, so it is tested before use. The text is
            // set below, after the lock is released.
            if (auto* fd = ctl_of<FrameData>(hwnd); fd && find_live(fd->titlebar)) title = fd->titlebar;
        }
        if (wp && (wp->fsStatus & WPM_TEXT) && title) WinSetWindowText(title, wp->pszText);
        return MRFROMLONG(TRUE);
    }
    case WM_SETICON:
    case WM_QUERYICON: {
        auto& s = state();
        Lock lk(s.m);
        auto* fd = ctl_of<FrameData>(hwnd);
        if (!fd) return 0;
        if (msg == WM_SETICON) fd->icon = LONGFROMMP(mp1);
        return MRFROMLONG(msg == WM_SETICON ? TRUE : fd->icon);
    }
    case WM_MINMAXFRAME: {
        // The client hears of the change first, before any child is hidden or shown.
        if (HWND c = client()) WinSendMsg(c, WM_MINMAXFRAME, mp1, mp2);
        auto* swp = (PSWP)PVOIDFROMMP(mp1);
        std::vector<HWND> change;
        bool minimize = swp && (swp->fl & SWP_MINIMIZE);
        {
            auto& s = state();
            Lock lk(s.m);
            Window* w = find_live(hwnd);
            auto* fd = ctl_of<FrameData>(hwnd);
            if (!w || !fd) return 0;
            if (minimize) {
                for (HWND ch : w->children)
                    if (Window* cw = find_live(ch); cw && (cw->style & WS_VISIBLE)) change.push_back(ch);
                fd->hidden_by_minimize = change;
            } else {
                // The swap also empties the stored list. Maximizing a frame that was not minimized
                // therefore finds nothing to show, and a restore shows the children just once.
                change.swap(fd->hidden_by_minimize);
            }
        }
        // Done after the lock is released, since showing or hiding a window sends messages.
        for (HWND ch : change) WinShowWindow(ch, minimize ? FALSE : TRUE);
        return 0;
    }
    case WM_ACTIVATE: {
        HWND title = 0;
        {
            auto& s = state();
            Lock lk(s.m);
            if (auto* fd = ctl_of<FrameData>(hwnd)) title = fd->titlebar;
        }
        // The active flag arrives in mp1 and is passed on as the title's highlight.
        if (title) WinSendMsg(title, TBM_SETHILITE, mp1, 0);
        return 0;
    }
    case WM_CHAR: return 0;  // its accelerators were taken before dispatch
    default:
        // Application messages go on to the client, so a request sent to a
        // frame runs in the client's procedure.
        if (msg >= WM_USER) {
            if (HWND c = client()) return WinSendMsg(c, msg, mp1, mp2);
            return 0;
        }
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Maps class names to their procedures and styles. Entries are assigned by name, so an existing
// class of the same name is overwritten.
void register_system_classes(State& s) {
    struct Entry {
        const char* name;
        PFNWP proc;
        ULONG style;
        bool transparent;
    };
    static const Entry table[] = {
        {"#1", frame_proc, CS_FRAME, false},   {"#3", button_proc, CS_PARENTCLIP, false},
        {"#4", menu_proc, CS_SAVEBITS, false}, {"#5", static_proc, CS_PARENTCLIP, true},
        {"#9", titlebar_proc, 0, false},
    };
    for (const Entry& e : table) s.classes[e.name] = Class{e.name, e.proc, e.style, sizeof(void*), e.transparent};
    register_control_classes(s);
}

}  // namespace pm

using namespace pm;

// Handles what a window procedure leaves over. Keys and context menu requests climb from owner to
// owner until a procedure handles them or no real owner is left.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: paint_window(hwnd); return 0;
    case WM_CLOSE: {
        HMQ hmq = WinQueryWindowULong(hwnd, QWL_HMQ);
        // Only ends the message loop of the window's queue; the window itself is not destroyed
        // here.
        if (hmq) WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
        return 0;
    }
    case WM_CHAR: {
        // Shift+F10 asks the focus window for its context menu.
        USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
        if ((fs & KC_VIRTUALKEY) && vk == VK_F10 && (fs & KC_SHIFT) && !(fs & (KC_ALT | KC_CTRL))) {
            // The request goes out on key down only, while the release is swallowed too, so the
            // owner does not see half of the combination.
            if (!(fs & KC_KEYUP)) WinSendMsg(hwnd, WM_CONTEXTMENU, 0, MPFROM2SHORT(TRUE, 0));
            return MRFROMLONG(TRUE);
        }
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        return owner > HWND_OBJECT ? WinSendMsg(owner, msg, mp1, mp2) : 0;
    }
    case WM_BUTTON2UP:
        // The right button's click asks the window under the pointer.
        WinSendMsg(hwnd, WM_CONTEXTMENU, mp1, MPFROM2SHORT(FALSE, 0));
        return MRFROMLONG(TRUE);
    case WM_CONTEXTMENU: {
        // Unhandled, it climbs to the owner; a pointer position travels in
        // the owner's coordinates.
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        if (owner <= HWND_OBJECT) return 0;
        MPARAM pos = mp1;
        // A request from the keyboard has no position, so mp1 passes unchanged. For the mouse, a
        // click at 5,5 in a child that lies at 30,40 in its owner becomes 35,45.
        if (!SHORT1FROMMP(mp2)) {
            POINTL p{(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
            WinMapWindowPoints(hwnd, owner, &p, 1);
            pos = MPFROM2SHORT(p.x, p.y);
        }
        return WinSendMsg(owner, WM_CONTEXTMENU, pos, mp2);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
        HWND top;
        {
            auto& s = state();
            Lock lk(s.m);
            top = toplevel_of(hwnd);
            // A press moves the focus only when it comes from another top-level window, so
            // clicking a passive area does not take the focus from a field in the same window. The
            // lock ends before WinSetFocus, which sends messages.
            if (!top || toplevel_of(s.focus) == top) return 0;
        }
        WinSetFocus(HWND_DESKTOP, hwnd);
        return 0;
    }
    case WM_HITTEST: return MRFROMLONG(HT_NORMAL);
    // Accepts the pointer that was offered, unchanged.
    case WM_CONTROLPOINTER: return mp2;
    case WM_SETWINDOWPARAMS: return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE: WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE)); return MRFROMLONG(TRUE);
    default: return 0;
    }
}

// Builds the frame hidden, then its controls and the client, and shows it at the end. Without
// FCF_SHELLPOSITION the frame keeps its size of zero until the caller places it.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG flClientStyle, HMODULE, ULONG idResources, PHWND phwndClient) {
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    static const std::pair<ULONG, ULONG> map[] = {
        {FCF_SIZEBORDER, FS_SIZEBORDER},       {FCF_DLGBORDER, FS_DLGBORDER},     {FCF_BORDER, FS_BORDER},
        {FCF_TASKLIST, FS_TASKLIST},           {FCF_SHELLPOSITION, FS_SHELLPOSITION}, {FCF_NOBYTEALIGN, FS_NOBYTEALIGN},
        {FCF_NOMOVEWITHOWNER, FS_NOMOVEWITHOWNER}, {FCF_SYSMODAL, FS_SYSMODAL},   {FCF_SCREENALIGN, FS_SCREENALIGN},
        {FCF_MOUSEALIGN, FS_MOUSEALIGN},       {FCF_ICON, FS_ICON},               {FCF_ACCELTABLE, FS_ACCELTABLE},
        {FCF_AUTOICON, FS_AUTOICON},
    };
    ULONG fs = flStyle & ~WS_VISIBLE;
    // A style is added only if the whole flag matches, which matters for flags made of more than
    // one bit.
    for (auto [f, s] : map)
        if ((fcf & f) == f) fs |= s;
    // Cleared first, so the caller reads 0 after a failure.
    if (phwndClient) *phwndClient = 0;
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, fs, 0, 0, 0, 0, 0, HWND_TOP, idResources, nullptr,
                                 nullptr);
    if (!frame) return 0;
    // Minimize and hide share one button. The count must follow the same tests as
    // attach_frame_controls, or the control's width and its buttons would disagree.
    int buttons = 0;
    if (fcf & (FCF_MINBUTTON | FCF_HIDEBUTTON)) buttons++;
    if (fcf & FCF_MAXBUTTON) buttons++;
    if (fcf & FCF_CLOSEBUTTON) buttons++;
    HWND title = 0;
    if (fcf & FCF_SYSMENU) WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_SYSMENU, nullptr, nullptr);
    if (fcf & FCF_TITLEBAR)
        title = WinCreateWindow(frame, WC_TITLEBAR, pszTitle, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR,
                                nullptr, nullptr);
    if (buttons) WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_MINMAX, nullptr, nullptr);
    {
        auto& s = state();
        Lock lk(s.m);
        if (auto* fd = ctl_of<FrameData>(frame)) {
            fd->fcf = fcf;
            fd->buttons = buttons;
            fd->titlebar = title;
        }
    }
    // Needs the child windows created above. They are plain menu windows until this call gives
    // them their buttons.
    attach_frame_controls(frame, fcf);
    HWND client = 0;
    // A predefined class may be given as a number with 0xFFFF in its upper half, such as
    // 0xFFFF0003, in place of a string. That test comes first, because reading such a value as
    // text would crash.
    bool want_client = pszClientClass && ((((uintptr_t)pszClientClass) >> 16) == 0xFFFF || *pszClientClass);
    if (want_client) {
        client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                 FID_CLIENT, nullptr, nullptr);
        if (!client) {
            // Destroying the frame also removes the controls already made, so a failed call leaves
            // no windows behind.
            WinDestroyWindow(frame);
            return 0;
        }
    }
    if (phwndClient) *phwndClient = client;
    if (fcf & FCF_TASKLIST) {
        SWCNTRL sw{};
        sw.hwnd = frame;
        sw.uchVisibility = SWL_VISIBLE;
        sw.fbJump = SWL_JUMPABLE;
        std::string t = pszTitle ? pszTitle : "";
        // Longer titles are cut to MAXNAMEL characters. The structure was zeroed, so the copied
        // text stays terminated.
        t.resize(std::min<size_t>(t.size(), MAXNAMEL));
        std::copy(t.begin(), t.end(), sw.szSwtitle);
        WinAddSwitchEntry(&sw);
    }
    if (fcf & FCF_SHELLPOSITION) {
        static int cascade = 0;
        LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        LONG cx = sw * 3 / 4, cy = sh * 3 / 4;
        int k;
        {
            auto& s = state();
            Lock lk(s.m);
            // The counter is shared by all callers, hence the lock. It repeats after eight
            // windows.
            k = cascade++ % 8;
        }
        // On a 1024 by 768 screen the frame is 768 by 576. Step 0 puts it at 24,168 and step 7 at
        // 192,0, so the last step still fits on the screen.
        WinSetWindowPos(frame, 0, 24 + 24 * k, sh - cy - 24 * (k + 1), cx, cy, SWP_MOVE | SWP_SIZE);
    }
    // Comes last, so the frame appears complete, in front and active.
    if (flStyle & WS_VISIBLE) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return frame;
}
