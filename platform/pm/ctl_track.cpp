// WinTrackRect: a modal loop in which the mouse or the keys move or size a
// rectangle within a boundary.
#include <algorithm>
#include <cstring>

#include "ctlint.h"

namespace pm {
namespace {

// Lets the user drag or size a rectangle in a message loop of its own until the button is
// released, Enter accepts or Esc cancels. track_rect works on a copy of the caller's data and
// writes the rectangle back only on acceptance. Mouse moves and arrow keys both go through shift,
// which moves the sides named in fs and applies the size limits, then calls this function to apply
// the boundary. Because the boundary comes last, it wins over the minimum size when sizing.
void keep_inside(TRACKINFO& t) {
    RECTL& r = t.rclTrack;
    const RECTL& b = t.rclBoundary;
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    if (!(t.fs & TF_ALLINBOUNDARY)) return;
    LONG dx = 0, dy = 0;
    if (r.xLeft < b.xLeft) dx = b.xLeft - r.xLeft;
    else if (r.xRight > b.xRight) dx = std::max(b.xRight - r.xRight, b.xLeft - r.xLeft);
    if (r.yBottom < b.yBottom) dy = b.yBottom - r.yBottom;
    else if (r.yTop > b.yTop) dy = std::max(b.yTop - r.yTop, b.yBottom - r.yBottom);
    // TF_MOVE is all four sides together, so the whole mask is compared. A move keeps its size,
    // while sizing cuts off the sides that stick out.
    if ((t.fs & TF_MOVE) == TF_MOVE) {
        r.xLeft += dx, r.xRight = r.xLeft + w;
        r.yBottom += dy, r.yTop = r.yBottom + h;
    } else {
        r.xLeft = std::max(r.xLeft, b.xLeft), r.xRight = std::min(r.xRight, b.xRight);
        r.yBottom = std::max(r.yBottom, b.yBottom), r.yTop = std::min(r.yTop, b.yTop);
    }
}

// Moves the sides that fs names by (dx, dy), within the size limits.
void shift(TRACKINFO& t, LONG dx, LONG dy) {
    RECTL& r = t.rclTrack;
    if (t.fs & TF_LEFT) r.xLeft += dx;
    if (t.fs & TF_RIGHT) r.xRight += dx;
    if (t.fs & TF_BOTTOM) r.yBottom += dy;
    if (t.fs & TF_TOP) r.yTop += dy;
    LONG minw = t.ptlMinTrackSize.x, minh = t.ptlMinTrackSize.y;
    LONG maxw = t.ptlMaxTrackSize.x > 0 ? t.ptlMaxTrackSize.x : 0x7FFFFFFF;
    LONG maxh = t.ptlMaxTrackSize.y > 0 ? t.ptlMaxTrackSize.y : 0x7FFFFFFF;
    // A maximum below the minimum gives way to it, which also keeps the bounds in the order
    // std::clamp needs.
    LONG w = std::clamp(r.xRight - r.xLeft, minw, std::max(minw, maxw));
    LONG h = std::clamp(r.yTop - r.yBottom, minh, std::max(minh, maxh));
    // The dragged side yields and the other stays put: 100 to 200 with a minimum of 50 and the
    // left side moved by 80 becomes 150 to 200.
    if (t.fs & TF_LEFT) r.xLeft = r.xRight - w;
    else r.xRight = r.xLeft + w;
    if (t.fs & TF_BOTTOM) r.yBottom = r.yTop - h;
    else r.yTop = r.yBottom + h;
    keep_inside(t);
}

}  // namespace

BOOL track_rect(HWND hwnd, PTRACKINFO pti, const std::function<void(const RECTL&)>& moved) {
    HAB hab = WinQueryAnchorBlock(hwnd);
    if (!pti || !my_queue()) return FALSE;
    TRACKINFO t = *pti;
    // A zero grid would divide by zero in the mouse branch.
    if (!t.cxGrid) t.cxGrid = 1;
    if (!t.cyGrid) t.cyGrid = 1;
    // The pointer's moves move the rectangle, whatever coordinates it is in.
    POINTL start;
    WinQueryPointerPos(HWND_DESKTOP, &start);
    HWND oldcapture = WinQueryCapture(HWND_DESKTOP);
    HWND grab = oldcapture;
    if (!grab) {
        POINTL p = start;
        grab = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
        // Capture keeps the mouse messages coming after the pointer leaves the window. The
        // comparison leaves out null and the special handles.
        if (grab > HWND_OBJECT) WinSetCapture(HWND_DESKTOP, grab);
    }
    RECTL at_start = t.rclTrack;
    bool done = false, ok = false;
    RECTL shown = t.rclTrack;
    auto show = [&] {
        // Moves that change nothing, such as those within one grid step, are not reported.
        if (!moved || std::memcmp(&shown, &t.rclTrack, sizeof shown) == 0) return;
        shown = t.rclTrack;
        moved(shown);
    };
    QMSG m;
    while (!done && WinGetMsg(hab, &m, 0, 0, 0)) {
        bool mouse = m.msg == WM_MOUSEMOVE || m.msg == WM_BUTTON1UP;
        if (mouse) {
            POINTL p{(SHORT)SHORT1FROMMP(m.mp1), (SHORT)SHORT2FROMMP(m.mp1)};
            WinMapWindowPoints(m.hwnd, HWND_DESKTOP, &p, 1);
            // The division drops the part short of a grid step: with a grid of 8, 19 pixels become
            // 16 and -19 become -16.
            LONG dx = (p.x - start.x) / t.cxGrid * t.cxGrid, dy = (p.y - start.y) / t.cyGrid * t.cyGrid;
            // Each mouse move starts from the first rectangle with the whole distance, so grid
            // rounding and clamping do not add up.
            t.rclTrack = at_start;
            shift(t, dx, dy);
            if (m.msg == WM_BUTTON1UP) done = ok = true;
            show();
            continue;
        }
        if (m.msg == WM_CHAR) {
            Key k = key_of(m.mp1, m.mp2);
            // Key steps, unlike mouse moves, add to the rectangle as it is now.
            if (k.up()) continue;
            if (k.enter()) done = ok = true;
            else if (k.virt(VK_ESC)) done = true;
            else if (k.virt(VK_LEFT)) shift(t, -t.cxKeyboard, 0);
            else if (k.virt(VK_RIGHT)) shift(t, t.cxKeyboard, 0);
            else if (k.virt(VK_UP)) shift(t, 0, t.cyKeyboard);
            else if (k.virt(VK_DOWN)) shift(t, 0, -t.cyKeyboard);
            show();
            continue;
        }
        if (m.msg == WM_BUTTON1DOWN || m.msg == WM_BUTTON2DOWN || m.msg == WM_BUTTON3DOWN) continue;
        // Other messages are still dispatched, so windows go on painting during the loop.
        WinDispatchMsg(hab, &m);
    }
    // A quit message ends the tracking and is left for the caller's loop.
    if (!done && m.msg == WM_QUIT) WinPostMsg(0, WM_QUIT, m.mp1, m.mp2);
    // The old capture returns only if this function changed it and nobody has taken it since.
    if (WinQueryCapture(HWND_DESKTOP) == grab && grab != oldcapture) WinSetCapture(HWND_DESKTOP, oldcapture);
    if (ok) pti->rclTrack = t.rclTrack;
    else if (moved && std::memcmp(&shown, &at_start, sizeof shown) != 0) moved(at_start);  // cancelled: back
    return ok ? TRUE : FALSE;
}

}  // namespace pm

using namespace pm;

// Without a callback the caller learns the outcome only from the return value and pti->rclTrack.
BOOL WinTrackRect(HWND hwnd, HPS, PTRACKINFO pti) { return track_rect(hwnd, pti, nullptr); }
