// The scroll bar "#8": a range, a position and a thumb; arrows, shaft and
// thumb tell the owner WM_VSCROLL or WM_HSCROLL, which sets the position.
#include <algorithm>

#include "ctlint.h"

namespace pm {

namespace {

// Keeps a position within a range and turns mouse and key input into scroll commands for the
// owner. Input does not move the position by itself, except while dragging with SBS_AUTOTRACK; the
// owner answers a command with SBM_SETPOS. thumb_at turns the position into a place on the bar and
// pos_at does the reverse. A drag lasts from a press on the thumb until the button is released,
// with tracking set and the mouse captured.
struct ScrollData : CtlData {
    LONG pos = 0, first = 0, last = 0;
    LONG visible = 0, total = 0;
    bool tracking = false;
};

ScrollData* data(HWND hwnd) { return ctl_data<ScrollData>(hwnd); }

bool vertical(HWND hwnd) { return ctl_style(hwnd) & SBS_VERT; }

void tell(HWND hwnd, ScrollData* d, USHORT cmd, LONG pos) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // Without a real owner window there is nobody to tell, so the command is dropped.
    if (owner <= HWND_OBJECT) return;
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    // The position travels in the low half of mp2 and the command in the high half. The call
    // returns after the owner has handled it, so the position may have changed by then.
    WinSendMsg(owner, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(id), MPFROM2SHORT(pos, cmd));
    (void)d;
}

LONG arrow(HWND hwnd) { return vertical(hwnd) ? sysvalue(SV_CYVSCROLLARROW) : sysvalue(SV_CXHSCROLLARROW); }

// Position along the bar from the top (vertical) or left, without arrows.
LONG along(HWND hwnd, MPARAM mp1) {
    // y grows upwards, so it is turned over for a vertical bar: at height 100, y = 99 gives 0. The
    // distance starts at the bar's edge, and pos_at takes off the arrow.
    return vertical(hwnd) ? ctl_cy(hwnd) - 1 - (SHORT)SHORT2FROMMP(mp1) : (SHORT)SHORT1FROMMP(mp1);
}

LONG length(HWND hwnd) { return vertical(hwnd) ? ctl_cy(hwnd) : ctl_cx(hwnd); }

LONG pos_at(HWND hwnd, ScrollData* d, LONG a) {
    // At least 1, so that a bar too short for its arrows causes no division by zero.
    LONG shaft = std::max<LONG>(length(hwnd) - 2 * arrow(hwnd), 1);
    // With length 140, arrows of 20 and a range of 0 to 50, the shaft is 100 and a = 70 gives 50 *
    // 50 / 100 = 25. The clamp below catches drags beyond the shaft.
    LONG v = d->first + (a - arrow(hwnd)) * (d->last - d->first) / shaft;
    return std::clamp(v, d->first, d->last);
}

LONG thumb_at(HWND hwnd, ScrollData* d) {
    LONG shaft = std::max<LONG>(length(hwnd) - 2 * arrow(hwnd), 1);
    // An empty range would divide by zero below, so the thumb rests at the start of the shaft.
    if (d->last <= d->first) return arrow(hwnd);
    return arrow(hwnd) + (d->pos - d->first) * shaft / (d->last - d->first);
}

}  // namespace

MRESULT scrollbar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        ctl_attach<ScrollData>(hwnd);
        return 0;
    }
    ScrollData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case SBM_SETSCROLLBAR:
        d->first = (SHORT)SHORT1FROMMP(mp2);
        // The end is raised to the start if it is lower, because std::clamp needs its bounds in
        // order.
        d->last = std::max<LONG>((SHORT)SHORT2FROMMP(mp2), d->first);
        d->pos = std::clamp<LONG>((SHORT)SHORT1FROMMP(mp1), d->first, d->last);
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case SBM_SETPOS:
        // The owner is not told of this, so it can set the position while handling a scroll
        // command without causing another.
        d->pos = std::clamp<LONG>((SHORT)SHORT1FROMMP(mp1), d->first, d->last);
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS: return MRFROMSHORT(d->pos);
    case SBM_QUERYRANGE: return MRFROM2SHORT(d->first, d->last);
    case SBM_SETTHUMBSIZE:
        d->visible = SHORT1FROMMP(mp1);
        d->total = SHORT2FROMMP(mp1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        // The arrows are tested first, then the shaft on either side of the thumb. With the thumb
        // at 70, places 66 to 74 grab it, 65 pages up and 75 pages down.
        LONG a = along(hwnd, mp1), t = thumb_at(hwnd, d);
        if (a < arrow(hwnd)) tell(hwnd, d, SB_LINEUP, d->pos);
        else if (a >= length(hwnd) - arrow(hwnd)) tell(hwnd, d, SB_LINEDOWN, d->pos);
        else if (a < t - 4) tell(hwnd, d, SB_PAGEUP, d->pos);
        else if (a > t + 4) tell(hwnd, d, SB_PAGEDOWN, d->pos);
        else {
            d->tracking = true;
            // The capture keeps mouse messages coming when the pointer leaves the bar during the
            // drag.
            WinSetCapture(HWND_DESKTOP, hwnd);
            return MRFROMLONG(TRUE);
        }
        // d->pos is read again here, so this carries the position the owner has just set.
        tell(hwnd, d, SB_ENDSCROLL, d->pos);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (d->tracking) {
            LONG p = pos_at(hwnd, d, along(hwnd, mp1));
            // Without SBS_AUTOTRACK the stored position stays put during the drag, and only the
            // owner hears of the new one.
            if (ctl_style(hwnd) & SBS_AUTOTRACK) d->pos = p, ctl_invalidate(hwnd);
            tell(hwnd, d, SB_SLIDERTRACK, p);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        if (d->tracking) {
            d->tracking = false;
            // Released only if still held, so a capture another window has taken meanwhile is left
            // alone.
            if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
            LONG p = pos_at(hwnd, d, along(hwnd, mp1));
            // Sends the computed p, since d->pos may still hold the position from before the drag.
            tell(hwnd, d, SB_SLIDERPOSITION, p);
            tell(hwnd, d, SB_ENDSCROLL, p);
        }
        return MRFROMLONG(TRUE);
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (k.up() || !(k.fs & KC_VIRTUALKEY)) break;
        USHORT cmd = 0;
        switch (k.vk) {
        case VK_UP:
        case VK_LEFT: cmd = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: cmd = SB_LINEDOWN; break;
        case VK_PAGEUP: cmd = SB_PAGEUP; break;
        case VK_PAGEDOWN: cmd = SB_PAGEDOWN; break;
        default: break;
        }
        // Keys without a scroll command go on to default processing.
        if (!cmd) break;
        tell(hwnd, d, cmd, d->pos);
        tell(hwnd, d, SB_ENDSCROLL, d->pos);
        return MRFROMLONG(TRUE);
    }
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// What the painter shows.
bool scrollbar_view(HWND hwnd, ScrollView& v) {
    auto* d = data(hwnd);
    if (!d) return false;
    v = ScrollView{d->pos, d->first, d->last, d->visible, d->total, vertical(hwnd), arrow(hwnd)};
    return true;
}

}  // namespace pm
