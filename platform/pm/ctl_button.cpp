// Button groups: choosing an automatic radio button unchecks the other
// automatic radio buttons of its group, and the arrow keys move through a
// group as PM's dialogs do.
#include <algorithm>

#include "ctlint.h"

namespace pm {

namespace {

bool auto_radio(const Window* w) { return w->cls == "#3" && (w->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON; }

// The siblings of hwnd's group, hwnd included: a group runs from a WS_GROUP
// window to the next one, in the parent's order; without WS_GROUP all
// siblings are one group. Under the lock.
std::vector<Window*> group_of(HWND hwnd) {
    Window* w = find_live(hwnd);
    Window* p = w ? find(w->parent) : nullptr;
    if (!p) return {};
    std::vector<Window*> current;
    bool mine = false;
    for (HWND c : p->children) {
        Window* cw = find_live(c);
        if (!cw) continue;
        if (cw->style & WS_GROUP) {
            if (mine) break;
            current.clear();
        }
        if (c == hwnd) mine = true;
        current.push_back(cw);
    }
    if (!mine) return {};
    return current;
}

}  // namespace

void uncheck_radio_group(HWND hwnd) {
    std::vector<HWND> others;
    {
        auto& s = state();
        Lock lk(s.m);
        for (Window* w : group_of(hwnd))
            if (w->hwnd != hwnd && auto_radio(w)) others.push_back(w->hwnd);
    }
    for (HWND b : others) WinSendMsg(b, BM_SETCHECK, MPFROMSHORT(0), 0);
}

bool button_arrow(HWND hwnd, const Key& k) {
    int step = k.virt(VK_DOWN) || k.virt(VK_RIGHT) ? 1 : k.virt(VK_UP) || k.virt(VK_LEFT) ? -1 : 0;
    if (!step || k.up() || k.alt() || k.ctrl()) return false;
    HWND target = 0;
    bool radio = false;
    {
        auto& s = state();
        Lock lk(s.m);
        Window* me = find_live(hwnd);
        if (!me) return false;
        bool mine_radio = (me->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON || (me->style & BS_PRIMARYSTYLES) == BS_RADIOBUTTON;
        // Enabled, shown members in reading order (top to bottom, left to
        // right); a radio button moves among the radio buttons only.
        std::vector<Window*> g;
        for (Window* w : group_of(hwnd)) {
            bool is_radio = w->cls == "#3" && ((w->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON ||
                                               (w->style & BS_PRIMARYSTYLES) == BS_RADIOBUTTON);
            if (w == me || ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && (!mine_radio || is_radio)))
                g.push_back(w);
        }
        std::stable_sort(g.begin(), g.end(), [](const Window* a, const Window* b) {
            LONG at = a->y + a->cy, bt = b->y + b->cy;
            return at != bt ? at > bt : a->x < b->x;
        });
        if (g.size() < 2) return true;
        auto it = std::find(g.begin(), g.end(), me);
        size_t i = size_t(it - g.begin());
        Window* t = g[(i + g.size() + size_t(step)) % g.size()];
        target = t->hwnd;
        radio = mine_radio && auto_radio(t);
    }
    WinSetFocus(HWND_DESKTOP, target);
    if (radio) WinSendMsg(target, BM_CLICK, 0, 0);
    return true;
}

}  // namespace pm
