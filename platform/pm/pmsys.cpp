// System values, the task list and pointers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bsedos.h"
#include "pmint.h"

namespace pm {

void init_sysvalues(State& s) {
    s.sysvalues.assign(SV_CSYSVALUES, 0);
    auto& v = s.sysvalues;
    // The screen's own size, so that windows and the screen agree on it.
    display::ScreenSize screen = display::screen_size();
    LONG w = screen.width, h = screen.height;
    v[SV_DBLCLKTIME] = 500;
    v[SV_CXDBLCLK] = 4;
    v[SV_CYDBLCLK] = 4;
    v[SV_CXSIZEBORDER] = 4;
    v[SV_CYSIZEBORDER] = 4;
    v[SV_ALARM] = TRUE;
    v[SV_CURSORRATE] = 400;
    v[SV_FIRSTSCROLLRATE] = 200;
    v[SV_SCROLLRATE] = 50;
    v[SV_WARNINGFREQ] = 1000;
    v[SV_NOTEFREQ] = 2000;
    v[SV_ERRORFREQ] = 200;
    v[SV_WARNINGDURATION] = 75;
    v[SV_NOTEDURATION] = 75;
    v[SV_ERRORDURATION] = 75;
    v[SV_CXSCREEN] = w;
    v[SV_CYSCREEN] = h;
    v[SV_CXVSCROLL] = 16;
    v[SV_CYHSCROLL] = 16;
    v[SV_CYVSCROLLARROW] = 16;
    v[SV_CXHSCROLLARROW] = 16;
    v[SV_CXBORDER] = 1;
    v[SV_CYBORDER] = 1;
    v[SV_CXDLGFRAME] = 3;
    v[SV_CYDLGFRAME] = 3;
    v[SV_CYTITLEBAR] = 20;
    v[SV_CYVSLIDER] = 16;
    v[SV_CXHSLIDER] = 16;
    v[SV_CXMINMAXBUTTON] = 20;
    v[SV_CYMINMAXBUTTON] = 20;
    v[SV_CYMENU] = 20;
    v[SV_CXFULLSCREEN] = w;
    v[SV_CYFULLSCREEN] = h - 20;
    v[SV_CXICON] = 32;
    v[SV_CYICON] = 32;
    v[SV_CXPOINTER] = 32;
    v[SV_CYPOINTER] = 32;
    v[SV_CMOUSEBUTTONS] = 3;
    v[SV_CTIMERS] = 64;
    v[SV_MOUSEPRESENT] = TRUE;
    v[SV_CXBYTEALIGN] = 1;
    v[SV_CYBYTEALIGN] = 1;
}

LONG sysvalue(LONG index) {
    auto& v = state().sysvalues;
    return index >= 0 && index < (LONG)v.size() ? v[index] : 0;
}

}  // namespace pm

using namespace pm;

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    auto& s = state();
    Lock lk(s.m);
    return sysvalue(iSysValue);
}

BOOL WinSetSysValue(HWND, LONG iSysValue, LONG lValue) {
    auto& s = state();
    Lock lk(s.m);
    if (iSysValue < 0 || iSysValue >= (LONG)s.sysvalues.size()) return FALSE;
    s.sysvalues[iSysValue] = lValue;
    return TRUE;
}

// ---- The task list --------------------------------------------------------

HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl) {
    auto& s = state();
    Lock lk(s.m);
    if (!pswctl) return 0;
    SwitchEntry e;
    e.hsw = s.next_switch++;
    e.ctl = *pswctl;
    e.ctl.szSwtitle[sizeof e.ctl.szSwtitle - 1] = 0;
    s.switches.push_back(e);
    return e.hsw;
}

ULONG WinRemoveSwitchEntry(HSWITCH hsw) {
    auto& s = state();
    Lock lk(s.m);
    return std::erase_if(s.switches, [&](const SwitchEntry& e) { return e.hsw == hsw; }) ? 0 : 1;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid) {
    auto& s = state();
    Lock lk(s.m);
    for (auto& e : s.switches)
        if (hwnd ? e.ctl.hwnd == hwnd : e.ctl.idProcess == pid) return e.hsw;
    return 0;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl) {
    auto& s = state();
    Lock lk(s.m);
    for (auto& e : s.switches)
        if (e.hsw == hsw && pswctl) {
            *pswctl = e.ctl;
            return 0;
        }
    return 1;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL* pswctl) {
    auto& s = state();
    Lock lk(s.m);
    for (auto& e : s.switches)
        if (e.hsw == hsw && pswctl) {
            e.ctl = *pswctl;
            e.ctl.szSwtitle[sizeof e.ctl.szSwtitle - 1] = 0;
            return 0;
        }
    return 1;
}

// ---- Pointers -------------------------------------------------------------

// System pointers have fixed handles; loaded ones are numbered from
// next_pointer and remember the module and resource they came from.
static constexpr HPOINTER kSysPointerBase = 0x00030000u;

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    if (iptr < SPTR_ARROW || iptr > SPTR_PROGRAM) return 0;
    return kSysPointerBase + (HPOINTER)iptr;
}

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
    if (!idres) return 0;
    auto& s = state();
    Lock lk(s.m);
    HPOINTER h = s.next_pointer++;
    s.pointers[h] = {hmod, idres};
    return h;
}

BOOL WinDestroyPointer(HPOINTER hptr) {
    auto& s = state();
    Lock lk(s.m);
    if (!s.pointers.erase(hptr)) return FALSE;
    if (s.current_pointer == hptr) s.current_pointer = kSysPointerBase + SPTR_ARROW;
    return TRUE;
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
    auto& s = state();
    Lock lk(s.m);
    bool sys = hptrNew > kSysPointerBase && hptrNew <= kSysPointerBase + SPTR_PROGRAM;
    if (hptrNew && !sys && !s.pointers.count(hptrNew)) return FALSE;
    s.current_pointer = hptrNew;
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
    auto& s = state();
    Lock lk(s.m);
    return s.current_pointer ? s.current_pointer : kSysPointerBase + SPTR_ARROW;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
    LONG freq, dur;
    {
        auto& s = state();
        Lock lk(s.m);
        if (rgfType > WA_ERROR) return FALSE;
        if (!sysvalue(SV_ALARM)) return TRUE;
        freq = sysvalue(SV_WARNINGFREQ + (LONG)rgfType);
        dur = sysvalue(SV_WARNINGDURATION + (LONG)rgfType);
    }
    return DosBeep((ULONG)freq, (ULONG)dur) == 0;
}
