// The slider "#38": an arm on a shaft, positioned in increments or in
// pixels, read-only and ribbon-strip styles, SLN_CHANGE and SLN_SLIDERTRACK
// to the owner.
#include <algorithm>

#include "ctlint.h"

namespace pm {

namespace {

// Keeps a slider's arm position and turns messages, the mouse and keys into moves of it. The
// position is held either in pixels or as an increment index, with by_pixels telling which one
// counts; arm_px turns both into pixels for the painter and the owner. Moves go through set_arm,
// which clamps, stores, repaints and notifies, so a new way of moving the arm should go there too.
// slider_proc must see WM_CREATE first, because that is where the state is attached; until then
// messages get default handling.
constexpr LONG kInset = 8;  // half the arm: the arm's centre never leaves the shaft

struct SliderData : CtlData {
    LONG incs = 0;       // scale 1 increments
    LONG px = 0;         // arm position in pixels
    LONG idx = 0;        // arm position in increments
    bool by_pixels = false;
    bool tracking = false;
};

SliderData* data(HWND hwnd) { return ctl_data<SliderData>(hwnd); }

bool vertical(HWND hwnd) { return ctl_style(hwnd) & SLS_VERTICAL; }

// The pixels the arm's centre can travel, never negative: a window 116 wide gives 100, one of 10
// gives 0.
LONG range(HWND hwnd) { return std::max<LONG>((vertical(hwnd) ? ctl_cy(hwnd) : ctl_cx(hwnd)) - 2 * kInset, 0); }

// Spreads the increments evenly, the first at 0 and the last at the full range. With range 100 and
// 11 increments, index 3 gives 3 * 100 / 10 = 30. One increment or none leaves nothing to divide
// by, so the answer is 0.
LONG px_of(HWND hwnd, SliderData* d, LONG idx) {
    if (d->incs <= 1) return 0;
    return idx * range(hwnd) / (d->incs - 1);
}

// The inverse of px_of, rounded to the nearest increment by adding r / 2. With range 100 and 11
// increments, 34 gives 390 / 100 = 3 and 35 gives 400 / 100 = 4.
LONG idx_of(HWND hwnd, SliderData* d, LONG px) {
    LONG r = range(hwnd);
    if (d->incs <= 1 || r <= 0) return 0;
    return std::clamp<LONG>((px * (d->incs - 1) + r / 2) / r, 0, d->incs - 1);
}

// Clamps at every reading because the window may have shrunk since px was stored. A position held
// as an index moves with the window's size instead.
LONG arm_px(HWND hwnd, SliderData* d) {
    return std::clamp<LONG>(d->by_pixels ? d->px : px_of(hwnd, d, d->idx), 0, range(hwnd));
}

// Moves the arm; the owner hears `code` when the position changed.
void set_arm(HWND hwnd, SliderData* d, LONG value, bool pixels, USHORT code) {
    // Both forms are remembered: in a window too small to have a range the pixel position stays 0,
    // yet a change of index must still be reported.
    LONG before = arm_px(hwnd, d), before_idx = d->idx;
    if (pixels) {
        d->by_pixels = true;
        d->px = std::clamp<LONG>(value, 0, range(hwnd));
        d->idx = idx_of(hwnd, d, d->px);
        // Snapping goes through the index and back to pixels: 34 becomes increment 3, then 30 in a
        // range of 100 with 11 increments. From then on the index is what counts.
        if (ctl_style(hwnd) & SLS_SNAPTOINCREMENT && d->incs > 1) {
            d->px = px_of(hwnd, d, d->idx);
            d->by_pixels = false;
        }
    } else {
        d->by_pixels = false;
        d->idx = std::clamp<LONG>(value, 0, std::max<LONG>(d->incs - 1, 0));
    }
    LONG now = arm_px(hwnd, d);
    if (now == before && d->idx == before_idx) return;
    ctl_invalidate(hwnd);
    // The owner gets the pixel position, even when the move was asked for in increments.
    ctl_notify(hwnd, code, MPFROMLONG(now));
}

// The signed casts matter while the mouse is captured, when coordinates can be negative. The
// result may lie outside the range; set_arm clamps it.
LONG pointer_px(HWND hwnd, MPARAM mp1) {
    LONG v = vertical(hwnd) ? (SHORT)SHORT2FROMMP(mp1) : (SHORT)SHORT1FROMMP(mp1);
    if (ctl_style(hwnd) & SLS_HOMERIGHT) v = (vertical(hwnd) ? ctl_cy(hwnd) : ctl_cx(hwnd)) - v;
    return v - kInset;
}

}  // namespace

MRESULT slider_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* d = ctl_attach<SliderData>(hwnd);
        auto* cd = (PSLDCDATA)PVOIDFROMMP(mp1);
        // Without control data of full size incs stays 0, and the index then stays at 0.
        if (d && cd && cd->cbSize >= sizeof(SLDCDATA)) d->incs = cd->usScale1Increments;
        return 0;
    }
    SliderData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    bool readonly = ctl_style(hwnd) & SLS_READONLY;
    switch (msg) {
    case SLM_QUERYSLIDERINFO: {
        USHORT what = SHORT1FROMMP(mp1), how = SHORT2FROMMP(mp1);
        LONG len = vertical(hwnd) ? ctl_cy(hwnd) : ctl_cx(hwnd);
        LONG breadth = vertical(hwnd) ? ctl_cx(hwnd) : ctl_cy(hwnd);
        switch (what) {
        case SMA_SHAFTDIMENSIONS: return MRFROM2SHORT(len, breadth);
        case SMA_SHAFTPOSITION: return MRFROM2SHORT(0, 0);
        case SMA_SLIDERARMDIMENSIONS: return MRFROM2SHORT(2 * kInset, breadth);
        case SMA_SLIDERARMPOSITION:
            // A pixel position is converted afresh, so the answer fits the window's present size.
            if (how == SMA_INCREMENTVALUE) return MRFROMLONG(d->by_pixels ? idx_of(hwnd, d, d->px) : d->idx);
            return MRFROM2SHORT(arm_px(hwnd, d), range(hwnd));
        default: return 0;
        }
    }
    case SLM_SETSLIDERINFO: {
        USHORT what = SHORT1FROMMP(mp1), how = SHORT2FROMMP(mp1);
        if (what != SMA_SLIDERARMPOSITION) return MRFROMLONG(TRUE);
        // Anything but SMA_INCREMENTVALUE is taken as pixels.
        set_arm(hwnd, d, (LONG)LONGFROMMP(mp2), how != SMA_INCREMENTVALUE, SLN_CHANGE);
        return MRFROMLONG(TRUE);
    }
    case WM_SIZE: ctl_invalidate(hwnd); return 0;
    case WM_BUTTON1DOWN:
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        // Focus is taken before the read-only test, so a read-only slider can still have it.
        WinSetFocus(HWND_DESKTOP, hwnd);
        if (readonly) return MRFROMLONG(TRUE);
        d->tracking = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        set_arm(hwnd, d, pointer_px(hwnd, mp1), true, SLN_SLIDERTRACK);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (d->tracking) set_arm(hwnd, d, pointer_px(hwnd, mp1), true, SLN_SLIDERTRACK);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        if (d->tracking) {
            d->tracking = false;
            // Capture is released only if this window still holds it. SLN_CHANGE then closes the
            // run of SLN_SLIDERTRACK messages, even when the arm ended where it began.
            if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
            ctl_notify(hwnd, SLN_CHANGE, MPFROMLONG(arm_px(hwnd, d)));
        }
        return MRFROMLONG(TRUE);
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (k.up() || !(k.fs & KC_VIRTUALKEY) || readonly) break;
        // A key steps from the nearest increment: an arm at pixel 34 of 100 with 11 increments
        // counts as 3, and Right takes it to 4. set_arm stops it at the ends.
        LONG cur = d->by_pixels ? idx_of(hwnd, d, d->px) : d->idx;
        LONG step = (ctl_style(hwnd) & SLS_HOMERIGHT) ? -1 : 1;
        switch (k.vk) {
        case VK_RIGHT:
        case VK_UP: set_arm(hwnd, d, cur + step, false, SLN_CHANGE); return MRFROMLONG(TRUE);
        case VK_LEFT:
        case VK_DOWN: set_arm(hwnd, d, cur - step, false, SLN_CHANGE); return MRFROMLONG(TRUE);
        case VK_HOME: set_arm(hwnd, d, 0, false, SLN_CHANGE); return MRFROMLONG(TRUE);
        case VK_END: set_arm(hwnd, d, d->incs - 1, false, SLN_CHANGE); return MRFROMLONG(TRUE);
        default: break;
        }
        break;
    }
    case WM_SETFOCUS:
        ctl_notify(hwnd, LONGFROMMP(mp2) ? SLN_SETFOCUS : SLN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// What the painter shows.
bool slider_view(HWND hwnd, SliderView& v) {
    auto* d = data(hwnd);
    if (!d) return false;
    v = SliderView{arm_px(hwnd, d), range(hwnd), kInset, vertical(hwnd), d->incs};
    return true;
}

}  // namespace pm
