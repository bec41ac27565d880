// Radio button groups: choosing an automatic radio button unchecks the
// other automatic radio buttons of its group.
#include "ctlint.h"

namespace pm {

void uncheck_radio_group(HWND hwnd) {
    std::vector<HWND> group;
    {
        auto& s = state();
        Lock lk(s.m);
        Window* w = find_live(hwnd);
        Window* p = w ? find(w->parent) : nullptr;
        if (!p) return;
        // A group runs from a WS_GROUP window to the next one, in the
        // parent's order; without WS_GROUP all siblings are one group.
        std::vector<HWND> current;
        bool mine = false;
        for (HWND c : p->children) {
            Window* cw = find_live(c);
            if (!cw) continue;
            if (cw->style & WS_GROUP) {
                if (mine) break;
                current.clear();
            }
            if (c == hwnd) mine = true;
            if (cw->cls == "#3" && (cw->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON && c != hwnd) current.push_back(c);
        }
        if (mine) group = current;
    }
    for (HWND b : group) WinSendMsg(b, BM_SETCHECK, MPFROMSHORT(0), 0);
}

}  // namespace pm
