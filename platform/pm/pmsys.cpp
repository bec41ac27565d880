// System values, the task list and pointers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bsedos.h"
#include "gpi_window.h"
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
// next_pointer and remember the module and resource they came from. A file
// icon is a loaded copy of a system icon, kept as module kSysIcons.
static constexpr HPOINTER kSysPointerBase = 0x00030000u;
static constexpr HMODULE kSysIcons = 0xFFFFFFFFu;

static bool is_sys_pointer(HPOINTER h) { return h > kSysPointerBase + SPTR_ARROW - 1 && h <= kSysPointerBase + SPTR_PROGRAM; }

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    if (iptr < SPTR_ARROW || iptr > SPTR_PROGRAM) return 0;
    IconImage probe;
    if (!gpi_system_icon(iptr, 16, probe)) return 0;
    return kSysPointerBase + (HPOINTER)iptr;
}

static HPOINTER add_pointer(HMODULE hmod, ULONG id) {
    auto& s = state();
    Lock lk(s.m);
    HPOINTER h = s.next_pointer++;
    s.pointers[h] = {hmod, id};
    return h;
}

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
    IconImage probe;
    if (!idres || !gpi_load_icon_resource(hmod, idres, 16, probe)) return 0;
    return add_pointer(hmod, idres);
}

HPOINTER WinLoadFileIcon(PCSZ pszFileName, BOOL) {
    if (!pszFileName || !*pszFileName) return 0;
    FILESTATUS3 fs{};
    if (DosQueryPathInfo(pszFileName, FIL_STANDARD, &fs, sizeof fs) != NO_ERROR) return 0;
    LONG kind = SPTR_FILE;
    if (fs.attrFile & FILE_DIRECTORY) {
        kind = SPTR_FOLDER;
    } else {
        std::string name = pszFileName;
        size_t dot = name.find_last_of('.');
        std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
        for (char& c : ext) c = (char)std::toupper((unsigned char)c);
        if (ext == "EXE" || ext == "COM" || ext == "CMD" || ext == "BAT") kind = SPTR_PROGRAM;
    }
    return add_pointer(kSysIcons, (ULONG)kind);
}

BOOL WinDestroyPointer(HPOINTER hptr) {
    auto& s = state();
    Lock lk(s.m);
    if (!s.pointers.erase(hptr)) return FALSE;
    if (s.current_pointer == hptr) s.current_pointer = kSysPointerBase + SPTR_ARROW;
    return TRUE;
}

BOOL WinFreeFileIcon(HPOINTER hptr) { return WinDestroyPointer(hptr); }

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
    static HPOINTER shown = 0;  // what the screen's window was last given
    {
        auto& s = state();
        Lock lk(s.m);
        if (hptrNew && !is_sys_pointer(hptrNew) && !s.pointers.count(hptrNew)) return FALSE;
        s.current_pointer = hptrNew;
        if (hptrNew == shown) return TRUE;
        shown = hptrNew;
    }
    IconImage pic;
    if (hptrNew && pm::pointer_image(hptrNew, 32, pic)) {
        std::vector<uint32_t> argb(pic.color.pixels.size());
        for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint32_t(pic.alpha[i]) << 24 | pic.color.pixels[i];
        display::set_pointer_picture(pic.color.width, pic.color.height, std::move(argb), pic.hot_x, pic.hot_y);
    } else {
        display::set_pointer_picture(0, 0, {}, 0, 0);
    }
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
    auto& s = state();
    Lock lk(s.m);
    return s.current_pointer ? s.current_pointer : kSysPointerBase + SPTR_ARROW;
}

bool pm::pointer_image(HPOINTER hptr, int size, IconImage& out) {
    if (is_sys_pointer(hptr)) return gpi_system_icon((LONG)(hptr - kSysPointerBase), size, out);
    std::pair<HMODULE, ULONG> from;
    {
        auto& s = state();
        Lock lk(s.m);
        auto it = s.pointers.find(hptr);
        if (it == s.pointers.end()) return false;
        from = it->second;
    }
    if (from.first == kSysIcons) return gpi_system_icon((LONG)from.second, size, out);
    return gpi_load_icon_resource(from.first, from.second, size, out);
}

BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
    IconImage icon;
    LONG size = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
    if (size <= 0) size = 32;
    if (fs & DP_MINI) size /= 2;
    if (!hps || !pm::pointer_image(hptr, (int)size, icon)) return FALSE;
    if (fs & DP_INVERTED)
        for (auto& p : icon.color.pixels) p = ~p & 0xFFFFFF;
    return gpi_draw_icon(hps, x, y, icon, fs & DP_HALFTONED);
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
