// Shared fixture of the control tests: a visible host window on the screen
// that owns the controls and records what they tell it; input goes in through
// the system queue as a user's would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pminput.h"
#include "pmwin.h"

namespace ctltest {

struct Note {
    ULONG msg;
    USHORT id, code;
    MPARAM mp2;
    void* rec;  // the record of a container's enter and emphasis notes
};

inline std::vector<Note>& notes() {
    static std::vector<Note> v;
    return v;
}

inline MRESULT host_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTROL: {
        void* rec = nullptr;
        if (SHORT2FROMMP(mp1) == CN_ENTER) rec = ((PNOTIFYRECORDENTER)mp2)->pRecord;
        if (SHORT2FROMMP(mp1) == CN_EMPHASIS) rec = ((PNOTIFYRECORDEMPHASIS)mp2)->pRecord;
        notes().push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2, rec});
        return 0;
    }
    case WM_CLOSE: notes().push_back({msg, 0, 0, mp2, nullptr}); return 0;
    case WM_COMMAND:
    case WM_MENUEND:
    case WM_VSCROLL:
    case WM_HSCROLL: notes().push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2, nullptr}); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

inline HAB hab() {
    static HAB h = [] {
        HAB a = WinInitialize(0);
        WinCreateMsgQueue(a, 0);
        WinRegisterClass(a, "ctltest.host", host_proc, 0, 8);
        return a;
    }();
    return h;
}

inline void pump() {
    QMSG m;
    while (WinPeekMsg(hab(), &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab(), &m);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        hab();
        host = WinCreateWindow(HWND_DESKTOP, "ctltest.host", "", WS_VISIBLE, 100, 100, 600, 400, 0, HWND_TOP, 1, nullptr,
                               nullptr);
        ASSERT_NE(host, 0u);
        pump();
        notes().clear();
    }
    void TearDown() override {
        WinDestroyWindow(host);
        pump();
    }
    // A control at (x, y) of the host, owned by it.
    HWND make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id, PVOID ctl = nullptr) {
        return WinCreateWindow(host, cls, text, WS_VISIBLE | style, x, y, cx, cy, host, HWND_TOP, id, ctl, nullptr);
    }
    // Mouse input at a point of a window (window coordinates).
    void mouse(HWND w, LONG x, LONG y, ULONG msg) {
        POINTL p{x, y};
        WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
        pm_input_mouse(p.x, p.y, msg);
        pump();
    }
    void click(HWND w, LONG x, LONG y) {
        mouse(w, x, y, WM_BUTTON1DOWN);
        mouse(w, x, y, WM_BUTTON1UP);
    }
    void type(const std::string& s) {
        for (char c : s) pm_input_char(KC_CHAR, (USHORT)(unsigned char)c, 0);
        pump();
    }
    void key(USHORT vk, USHORT fs = 0) {
        USHORT ch = vk == VK_NEWLINE ? '\r' : vk == VK_TAB ? '\t' : vk == VK_SPACE ? ' ' : 0;
        pm_input_char(KC_VIRTUALKEY | fs | (ch ? KC_CHAR : 0), ch, vk);
        pump();
    }
    // Notifications of one code from one control id.
    int count(USHORT id, USHORT code, ULONG msg = WM_CONTROL) {
        int n = 0;
        for (auto& x : notes()) n += x.msg == msg && x.id == id && x.code == code;
        return n;
    }
    HWND host = 0;
};

inline std::string text_of(HWND w) {
    LONG n = WinQueryWindowTextLength(w);
    std::string s(n, 0);
    WinQueryWindowText(w, n + 1, s.data());
    return s;
}

}  // namespace ctltest
