// A small dialog for the scripted user's tests: a name field, a check box,
// a list and OK/Cancel. It prints what was chosen and ends; "msgbox" asks a
// question in a message box after OK.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pmgpi.h"
#include "pmwin.h"

// In an SDL window, SDL's D-Bus helpers leave libdbus's own allocations behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

bool g_ask = false;
HWND g_field, g_check, g_list;

std::string text_of(HWND h) {
    char buf[256] = {};
    WinQueryWindowText(h, sizeof buf, buf);
    return buf;
}

MRESULT client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        if (id == 1) {
            LONG sel = (SHORT)SHORT1FROMMR(WinSendMsg(g_list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
            char item[64] = "none";
            if (sel >= 0) WinSendMsg(g_list, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, sizeof item), MPFROMP(item));
            std::printf("name=%s remember=%u choice=%s\n", text_of(g_field).c_str(),
                        (unsigned)SHORT1FROMMR(WinSendMsg(g_check, BM_QUERYCHECK, 0, 0)), item);
            if (g_ask) {
                ULONG a = WinMessageBox(HWND_DESKTOP, hwnd, "Install Probe now?", "Confirm", 0,
                                        MB_OKCANCEL | MB_QUERY | MB_MOVEABLE);
                std::printf("answer=%s\n", a == MBID_OK ? "ok" : a == MBID_CANCEL ? "cancel" : "other");
            }
        } else {
            std::printf("cancelled\n");
        }
        std::fflush(stdout);
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    }
    case WM_BUTTON1DBLCLK:
        std::printf("double click\n");
        return MRFROMLONG(TRUE);
    case WM_CLOSE:
        std::printf("closed\n");
        std::fflush(stdout);
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    alarm(30);  // a test that loses its way must not hang
    g_ask = argc > 1 && std::strcmp(argv[1], "msgbox") == 0;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "probe", client_proc, CS_SIZEREDRAW, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_CLOSEBUTTON | FCF_DLGBORDER;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "probe", "Probe Setup", 0, 0, 0, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 200, 360, 250, SWP_MOVE | SWP_SIZE);
    auto child = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id) {
        return WinCreateWindow(client, cls, text, style | WS_VISIBLE, x, y, cx, cy, client, HWND_BOTTOM, id, nullptr,
                               nullptr);
    };
    child(WC_STATIC, "~Name:", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 180, 70, 22, 100);
    g_field = child(WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 84, 180, 250, 22, 10);
    g_check = child(WC_BUTTON, "~Remember me", BS_AUTOCHECKBOX | WS_TABSTOP, 84, 150, 200, 22, 11);
    child(WC_STATIC, "Setup type", SS_GROUPBOX, 10, 46, 324, 98, 101);
    g_list = child(WC_LISTBOX, "", WS_TABSTOP, 20, 54, 200, 70, 12);
    for (const char* item : {"Full", "Minimal", "Custom"})
        WinSendMsg(g_list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
    child(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 170, 10, 76, 26, 1);
    child(WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 256, 10, 76, 26, 2);
    if (argc > 1 && std::strcmp(argv[1], "controls") == 0) {
        // A second window with the other kinds of control, for a look at them.
        ULONG f2 = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_CLOSEBUTTON | FCF_SIZEBORDER;
        HWND c2 = 0;
        HWND more = WinCreateStdWindow(HWND_DESKTOP, 0, &f2, "probe", "Probe Controls", 0, 0, 0, &c2);
        WinSetWindowPos(more, HWND_TOP, 480, 150, 420, 330, SWP_MOVE | SWP_SIZE);
        auto add = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, PVOID data) {
            return WinCreateWindow(c2, cls, text, style | WS_VISIBLE, x, y, cx, cy, c2, HWND_BOTTOM, 20, data, nullptr);
        };
        HWND mle = add(WC_MLE, "", MLS_WORDWRAP, 10, 190, 250, 100, nullptr);
        const char* licence = "Read this licence before you install. The program is given as it is, "
                              "without any promise.\nPress Next to accept it.";
        WinSendMsg(mle, MLM_INSERT, MPFROMP(licence), 0);
        SLDCDATA sd{sizeof(SLDCDATA), 5, 0, 0, 0};
        HWND slider = add(WC_SLIDER, "", SLS_HORIZONTAL, 10, 140, 250, 36, &sd);
        WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMSHORT(2));
        HWND sb = add(WC_SCROLLBAR, "", SBS_VERT, 270, 190, 18, 100, nullptr);
        WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(30), MPFROM2SHORT(0, 100));
        HWND book = add(WC_NOTEBOOK, "", 0, 10, 10, 280, 120, nullptr);
        for (const char* tab : {"~General", "Files", "Desktop"}) {
            ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
            WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tab));
        }
        add(WC_BUTTON, "Typical", BS_AUTORADIOBUTTON | WS_GROUP, 300, 260, 100, 20, nullptr);
        HWND r2 = add(WC_BUTTON, "Advanced", BS_AUTORADIOBUTTON, 300, 236, 100, 20, nullptr);
        WinSendMsg(r2, BM_SETCHECK, MPFROMSHORT(1), 0);
        HWND combo = add(WC_COMBOBOX, "C:\\APPS", CBS_DROPDOWN, 300, 30, 100, 80, nullptr);
        WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("C:\\APPS"));
        HWND spin = add(WC_SPINBUTTON, "", SPBS_MASTER | SPBS_NUMERICONLY, 300, 116, 80, 22, nullptr);
        WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(20), MPFROMLONG(1));
        WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(5), 0);
        HWND off = add(WC_BUTTON, "Disabled", BS_PUSHBUTTON, 300, 190, 90, 26, nullptr);
        WinEnableWindow(off, FALSE);
        WinShowWindow(more, TRUE);
    }
    WinShowWindow(frame, TRUE);
    WinSetFocus(HWND_DESKTOP, g_field);
    QMSG m;
    while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
