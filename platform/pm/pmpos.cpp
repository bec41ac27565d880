// Window geometry and state: position, size, z-order, minimize/maximize,
// visibility, enabling, coordinates and invalid regions.
#include <algorithm>

#include "pmint.h"

using namespace pm;

namespace {

LONG frame_border(ULONG style) {
    if (style & FS_SIZEBORDER) return sysvalue(SV_CXSIZEBORDER);
    if (style & FS_DLGBORDER) return sysvalue(SV_CXDLGFRAME);
    if (style & FS_BORDER) return sysvalue(SV_CXBORDER);
    return 0;
}

void raise_in_parent(Window* w, HWND behind) {
    Window* p = find(w->parent);
    if (!p) return;
    auto& ch = p->children;
    std::erase(ch, w->hwnd);
    if (behind == HWND_BOTTOM) {
        ch.push_back(w->hwnd);
        return;
    }
    auto it = behind == HWND_TOP ? ch.end() : std::find(ch.begin(), ch.end(), behind);
    if (it == ch.end())
        ch.insert(ch.begin(), w->hwnd);
    else
        ch.insert(it + 1, w->hwnd);
}

void invalidate_in_parent(Window* w) {
    Window* p = find(w->parent);
    if (p && p->hwnd != HWND_OBJECT && visible_on_screen(p)) {
        invalidate_rect(p, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, false);
    }
}

}  // namespace

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    MRESULT r;
    if (run_on_owner(hwnd, [=] { return MRFROMLONG(WinSetWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl)); },
                     &r))
        return (BOOL)LONGFROMMR(r);
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w || hwnd <= HWND_OBJECT) return FALSE;
    bool frame = is_class(w, "#1");
    SWP nw{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
    if (!(fl & SWP_MOVE)) nw.x = w->x, nw.y = w->y;
    if (!(fl & SWP_SIZE)) nw.cx = w->cx, nw.cy = w->cy;
    nw.cx = std::max<LONG>(nw.cx, 0);
    nw.cy = std::max<LONG>(nw.cy, 0);

    ULONG state_change = 0;
    ULONG new_style = w->style;
    if (frame && (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) {
        bool was_iconic = w->style & (WS_MINIMIZED | WS_MAXIMIZED);
        auto save_restore = [&] {
            if (!was_iconic) {
                w->restore = SWP{0, w->cy, w->cx, w->y, w->x, 0, hwnd, 0, 0};
                w->has_restore = true;
            }
        };
        if ((fl & SWP_MINIMIZE) && !(w->style & WS_MINIMIZED)) {
            save_restore();
            LONG icon = sysvalue(SV_CXICON) + 8;
            nw.x = w->has_restore ? w->restore.x : w->x;
            nw.y = w->has_restore ? w->restore.y : w->y;
            nw.cx = nw.cy = icon;
            new_style = (new_style | WS_MINIMIZED) & ~WS_MAXIMIZED;
            state_change = SWP_MINIMIZE;
        } else if ((fl & SWP_MAXIMIZE) && !(w->style & WS_MAXIMIZED)) {
            save_restore();
            LONG b = frame_border(w->style);
            nw.x = -b;
            nw.y = -b;
            nw.cx = sysvalue(SV_CXSCREEN) + 2 * b;
            nw.cy = sysvalue(SV_CYSCREEN) + 2 * b;
            new_style = (new_style | WS_MAXIMIZED) & ~WS_MINIMIZED;
            state_change = SWP_MAXIMIZE;
        } else if ((fl & SWP_RESTORE) && was_iconic && w->has_restore) {
            nw.x = w->restore.x;
            nw.y = w->restore.y;
            nw.cx = w->restore.cx;
            nw.cy = w->restore.cy;
            new_style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
            state_change = SWP_RESTORE;
        }
        if (state_change) {
            nw.fl = state_change | SWP_MOVE | SWP_SIZE | (fl & (SWP_SHOW | SWP_HIDE | SWP_ZORDER | SWP_ACTIVATE));
            lk.unlock();
            WinSendMsg(hwnd, WM_MINMAXFRAME, MPFROMP(&nw), 0);
            lk.lock();
            if ((w = find_live(hwnd)) == nullptr) return FALSE;
            w->style = (w->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | (new_style & (WS_MINIMIZED | WS_MAXIMIZED));
        }
    }

    LONG ocx = w->cx, ocy = w->cy, ox = w->x, oy = w->y;
    bool was_visible = w->style & WS_VISIBLE;
    bool on_screen_before = visible_on_screen(w);
    if (on_screen_before && (nw.x != ox || nw.y != oy || nw.cx != ocx || nw.cy != ocy || (fl & SWP_HIDE)))
        invalidate_in_parent(w);
    w->x = nw.x;
    w->y = nw.y;
    w->cx = nw.cx;
    w->cy = nw.cy;
    if (fl & SWP_ZORDER) raise_in_parent(w, hwndInsertBehind ? hwndInsertBehind : HWND_TOP);
    bool show = (fl & SWP_SHOW) && !was_visible;
    bool hide = (fl & SWP_HIDE) && was_visible;
    if (show) w->style |= WS_VISIBLE;
    if (hide) w->style &= ~WS_VISIBLE;
    bool sized = w->cx != ocx || w->cy != ocy;
    bool moved = w->x != ox || w->y != oy;
    if (visible_on_screen(w) && (sized || moved || show || (fl & SWP_ZORDER))) invalidate_all(w, true);
    bool notify_move = moved && (frame || [&] {
                           auto it = s.classes.find(w->cls);
                           return it != s.classes.end() && (it->second.style & CS_MOVENOTIFY);
                       }());
    bool top_frame = frame && w->parent == HWND_DESKTOP;
    LONG ncx = w->cx, ncy = w->cy;
    if (w->parent == HWND_DESKTOP) scene_changed();
    lk.unlock();

    if (show || hide) WinSendMsg(hwnd, WM_SHOW, MPFROMLONG(show ? TRUE : FALSE), 0);
    if (sized) WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(ocx, ocy), MPFROM2SHORT(ncx, ncy));
    if (notify_move) WinSendMsg(hwnd, WM_MOVE, 0, 0);
    if ((fl & SWP_ACTIVATE) && top_frame && !(fl & SWP_HIDE)) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w || !pswp) return FALSE;
    ULONG fl = 0;
    if (w->style & WS_MINIMIZED) fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
    fl |= (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, 0, hwnd, 0, 0};
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w || !prclDest) return FALSE;
    *prclDest = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    auto& s = state();
    Lock lk(s.m);
    Window* a = find(hwndFrom ? hwndFrom : HWND_DESKTOP);
    Window* b = find(hwndTo ? hwndTo : HWND_DESKTOP);
    if (!a || !b || (!prgptl && cwpt > 0)) return FALSE;
    POINTL pa = screen_origin(a), pb = screen_origin(b);
    for (LONG i = 0; i < cwpt; i++) {
        prgptl[i].x += pa.x - pb.x;
        prgptl[i].y += pa.y - pb.y;
    }
    return TRUE;
}

static HWND child_at(Window* w, POINTL p, bool descend) {
    for (HWND c : w->children) {
        Window* cw = find_live(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        if (p.x >= cw->x && p.x < cw->x + cw->cx && p.y >= cw->y && p.y < cw->y + cw->cy) {
            if (!descend) return c;
            HWND d = child_at(cw, POINTL{p.x - cw->x, p.y - cw->y}, true);
            return d ? d : c;
        }
    }
    return 0;
}

HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd ? hwnd : HWND_DESKTOP);
    if (!w || !pptl) return 0;
    if (pptl->x < 0 || pptl->y < 0 || pptl->x >= w->cx || pptl->y >= w->cy) return 0;
    HWND c = child_at(w, *pptl, fChildren);
    return c ? c : w->hwnd;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) { return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE); }

BOOL WinIsWindowVisible(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    return w && visible_on_screen(w);
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    MRESULT r;
    if (run_on_owner(hwnd, [=] { return MRFROMLONG(WinEnableWindow(hwnd, fEnable)); }, &r)) return (BOOL)LONGFROMMR(r);
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w || hwnd <= HWND_OBJECT) return FALSE;
    bool was = !(w->style & WS_DISABLED);
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (visible_on_screen(w) && was != (bool)fEnable) invalidate_all(w, true);
    lk.unlock();
    if (was != (bool)fEnable) WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), 0);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// ---- Invalid regions ------------------------------------------------------

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    if (!hwnd) return FALSE;
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w) return FALSE;
    if (hwnd == HWND_DESKTOP) {
        for (HWND c : w->children)
            if (Window* cw = find_live(c); cw && (cw->style & WS_VISIBLE)) invalidate_all(cw, true);
        return TRUE;
    }
    if (prcl) {
        invalidate_rect(w, *prcl, fIncludeChildren);
        return TRUE;
    }
    invalidate_all(w, fIncludeChildren);
    return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w) return FALSE;
    std::vector<Window*> todo{w};
    while (!todo.empty()) {
        Window* t = todo.back();
        todo.pop_back();
        if (!prcl) {
            t->invalid.clear();
        } else {
            // A validated rectangle removes what it covers; partial overlaps
            // stay invalid and are painted once more.
            POINTL o = screen_origin(t), wo = screen_origin(w);
            RECTL r{prcl->xLeft + wo.x - o.x, prcl->yBottom + wo.y - o.y, prcl->xRight + wo.x - o.x,
                    prcl->yTop + wo.y - o.y};
            std::erase_if(t->invalid, [&](const RECTL& v) {
                return r.xLeft <= v.xLeft && r.yBottom <= v.yBottom && r.xRight >= v.xRight && r.yTop >= v.yTop;
            });
        }
        if (fIncludeChildren)
            for (HWND c : t->children)
                if (Window* cw = find_live(c)) todo.push_back(cw);
    }
    return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find_live(hwnd);
    if (!w) return FALSE;
    RECTL u{0, 0, 0, 0};
    bool any = false;
    for (auto& r : w->invalid) {
        if (!any) {
            u = r;
            any = true;
            continue;
        }
        u.xLeft = std::min(u.xLeft, r.xLeft);
        u.yBottom = std::min(u.yBottom, r.yBottom);
        u.xRight = std::max(u.xRight, r.xRight);
        u.yTop = std::max(u.yTop, r.yTop);
    }
    if (prcl) *prcl = u;
    return any ? TRUE : FALSE;
}
