// Shared set-up of the toolkit tests: a fresh emulated system and the
// toolkit initialised on the test thread, which plays the GUI thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gk.h"
#include "os2emu.h"
#include "pminput.h"

namespace gktest {

inline void init() {
    static bool done = [] {
        char tmpl[] = "/tmp/gktest-XXXXXX";
        const char* root = mkdtemp(tmpl);
        setenv("OS2EMU_ROOT", root ? root : "/tmp", 1);
        setenv("OS2EMU_DISPLAY", "headless", 1);
        os2emu::reload_settings();
        os2emu::ensure_system();
        gk_init(1, 0, nullptr);
        _gktid = gk_thread_id();
        return true;
    }();
    (void)done;
}

// Registers a stand-in for a predefined control class that the window
// manager does not provide yet, so layout can be seen on real windows.
inline void need_class(const char* name) {
    CLASSINFO ci;
    if (!WinQueryClassInfo(gkhab, name, &ci)) WinRegisterClass(gkhab, name, WinDefWindowProc, 0, 8);
}

inline HWND control(const char* cls) {
    need_class(cls);
    return WinCreateWindow(HWND_OBJECT, cls, "", WS_VISIBLE, 0, 0, 2000, 1000, 0, HWND_TOP, 0, nullptr, nullptr);
}

inline SWP pos(HWND w) {
    SWP swp{};
    WinQueryWindowPos(w, &swp);
    return swp;
}

inline HWND client_of(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }
inline _box* box_of(HWND w) { return (_box*)WinQueryWindowPtr(w, QWP_USER); }

inline void pump() {
    QMSG m;
    while (WinPeekMsg(gkhab, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(gkhab, &m);
}

}  // namespace gktest
