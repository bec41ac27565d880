// A small dialog for the scripted user's tests: a name field, a check box,
// a list and OK/Cancel. It prints what was chosen and ends; "msgbox" asks a
// question in a message box after OK.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "pmgpi.h"
#include "pmwin.h"

// In an SDL window, SDL's D-Bus helpers leave libdbus's own allocations behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// main sets this before the message loop starts, and client_proc reads it when OK is pressed.
bool g_ask = false;
HWND g_field, g_check, g_list;
// These stay null except in "lists" mode, where main fills all three. client_proc tests only
// g_combo and then uses the other two as well, so they must be set together.
HWND g_combo, g_tree, g_details;

// A detail row: the core record, then its icon and file name columns.
struct Row {
    // This must stay the first member: the container deals in pointers to the core, and the casts
    // between PRECORDCORE and Row* hold only while both start at the same address.
    RECORDCORE core;
    ULONG icon;
    // Not owned: the row keeps the pointer, so the text must live as long as the container. The
    // names in main are string literals.
    const char* name;
};

// The record of a container with the emphasis asked for, by title (in the
// detail view: by file name).
std::string emphasized(HWND cnr, ULONG attr) {
    // The search starts at the first record and stops at the first one with the attribute. Both
    // containers in main are single-selection, so for CRA_SELECTED there is at most one answer.
    auto* r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORDEMPHASIS, MPFROMP(CMA_FIRST), MPFROMSHORT(attr)));
    if (!r) return "none";
    // Detail rows are inserted with an empty title, so pszIcon would say nothing here. The cast is
    // valid because main allocates each record of g_details with the extra bytes of a Row.
    if (cnr == g_details) return ((Row*)r)->name;
    return r->pszIcon ? r->pszIcon : "";
}

std::string text_of(HWND h) {
    // The buffer starts out zeroed and is copied into the returned string. A text longer than 255
    // characters is cut.
    char buf[256] = {};
    WinQueryWindowText(h, sizeof buf, buf);
    return buf;
}

// Every top-level window of this program uses this procedure, so closing the "controls" or "lists"
// window ends the program just as closing the main one does. The result goes to stdout, and a
// posted WM_QUIT then ends the loop in main.
MRESULT client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        // 1 is the id main gives the OK button. Any other command id, such as 2 from Cancel, takes
        // the "cancelled" branch.
        if (id == 1) {
            // The reply carries the index in its unsigned low half. Without the SHORT cast, "no
            // selection" (LIT_NONE, -1) would arrive as 65535 and pass the test for sel >= 0.
            LONG sel = (SHORT)SHORT1FROMMR(WinSendMsg(g_list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
            char item[64] = "none";
            // The second half of the parameter is the buffer size, so at most 63 characters and
            // the terminator are written. With nothing selected, item keeps the word "none".
            if (sel >= 0) WinSendMsg(g_list, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, sizeof item), MPFROMP(item));
            std::printf("name=%s remember=%u choice=%s\n", text_of(g_field).c_str(),
                        (unsigned)SHORT1FROMMR(WinSendMsg(g_check, BM_QUERYCHECK, 0, 0)), item);
            // A non-null g_combo means that main ran in "lists" mode.
            if (g_combo)
                std::printf("combo=%s list=%s tree=%s details=%s\n", text_of(g_combo).c_str(),
                            LONGFROMMR(WinSendMsg(g_combo, CBM_ISLISTSHOWING, 0, 0)) ? "shown" : "hidden",
                            emphasized(g_tree, CRA_SELECTED).c_str(), emphasized(g_details, CRA_SELECTED).c_str());
            if (g_ask) {
                // The call returns only after the box is answered, so the answer line follows the
                // lines above it. Naming hwnd as owner keeps the dialog from taking input
                // meanwhile.
                ULONG a = WinMessageBox(HWND_DESKTOP, hwnd, "Install Probe now?", "Confirm", 0,
                                        MB_OKCANCEL | MB_QUERY | MB_MOVEABLE);
                std::printf("answer=%s\n", a == MBID_OK ? "ok" : a == MBID_CANCEL ? "cancel" : "other");
            }
        } else {
            std::printf("cancelled\n");
        }
        // Into a pipe stdout is fully buffered, so without the flush a reading test would see
        // nothing until the process exits.
        std::fflush(stdout);
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    }
    case WM_BUTTON1DBLCLK:
        // There is no flush here: into a pipe this line appears together with the next flushed
        // output or at normal exit.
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
    // SIGALRM's default action ends the process after 30 seconds, even while a message box or the
    // file dialog is waiting for an answer.
    alarm(30);  // a test that loses its way must not hang
    g_ask = argc > 1 && std::strcmp(argv[1], "msgbox") == 0;
    HAB hab = WinInitialize(0);
    // The queue must exist before any window is created, and the class must be registered before a
    // window names it.
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "probe", client_proc, CS_SIZEREDRAW, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_CLOSEBUTTON | FCF_DLGBORDER;
    HWND client = 0;
    // The frame style is 0, so the window stays hidden while its controls are added; it is shown
    // near the end of main. The handle written to client becomes the parent of the controls.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "probe", "Probe Setup", 0, 0, 0, &client);
    // The origin is the screen's bottom-left corner. sdl_dialog_test.cpp builds its click
    // positions from this place and from the control positions below, so a change here needs one
    // there.
    WinSetWindowPos(frame, HWND_TOP, 100, 200, 360, 250, SWP_MOVE | SWP_SIZE);
    // The client is both parent and owner, which brings the buttons' WM_COMMAND to client_proc.
    // HWND_BOTTOM puts each control behind the earlier ones, so the Tab order is the order of
    // creation.
    auto child = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id) {
        return WinCreateWindow(client, cls, text, style | WS_VISIBLE, x, y, cx, cy, client, HWND_BOTTOM, id, nullptr,
                               nullptr);
    };
    child(WC_STATIC, "~Name:", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 180, 70, 22, 100);
    g_field = child(WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 84, 180, 250, 22, 10);
    g_check = child(WC_BUTTON, "~Remember me", BS_AUTOCHECKBOX | WS_TABSTOP, 84, 150, 200, 22, 11);
    child(WC_STATIC, "Setup type", SS_GROUPBOX, 10, 46, 324, 98, 101);
    g_list = child(WC_LISTBOX, "", WS_TABSTOP, 20, 54, 200, 70, 12);
    // LIT_END appends, which keeps the order of this list: "Full" gets index 0 and "Custom" index
    // 2.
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
        // All of these share the id 20, because nothing looks them up later; messages go through
        // the returned handles. data passes a control's creation block, which only the slider
        // needs.
        auto add = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, PVOID data) {
            return WinCreateWindow(c2, cls, text, style | WS_VISIBLE, x, y, cx, cy, c2, HWND_BOTTOM, 20, data, nullptr);
        };
        HWND mle = add(WC_MLE, "", MLS_WORDWRAP, 10, 190, 250, 100, nullptr);
        const char* licence = "Read this licence before you install. The program is given as it is, "
                              "without any promise.\nPress Next to accept it.";
        WinSendMsg(mle, MLM_INSERT, MPFROMP(licence), 0);
        // Five increments give the arm positions 0 to 4, so the 2 set below is the middle one. A
        // spacing of 0 leaves the distance between them to the control.
        SLDCDATA sd{sizeof(SLDCDATA), 5, 0, 0, 0};
        HWND slider = add(WC_SLIDER, "", SLS_HORIZONTAL, 10, 140, 250, 36, &sd);
        WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMSHORT(2));
        HWND sb = add(WC_SCROLLBAR, "", SBS_VERT, 270, 190, 18, 100, nullptr);
        WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(30), MPFROM2SHORT(0, 100));
        HWND book = add(WC_NOTEBOOK, "", 0, 10, 10, 280, 120, nullptr);
        for (const char* tab : {"~General", "Files", "Desktop"}) {
            // The notebook makes up the page id, and the tab text can be set only with that id.
            // BKA_LAST needs no reference page, hence the 0.
            ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
            WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tab));
        }
        // WS_GROUP starts a group here. The next button goes without it and so joins the group,
        // and checking one of the two clears the other.
        add(WC_BUTTON, "Typical", BS_AUTORADIOBUTTON | WS_GROUP, 300, 260, 100, 20, nullptr);
        HWND r2 = add(WC_BUTTON, "Advanced", BS_AUTORADIOBUTTON, 300, 236, 100, 20, nullptr);
        WinSendMsg(r2, BM_SETCHECK, MPFROMSHORT(1), 0);
        HWND combo = add(WC_COMBOBOX, "C:\\APPS", CBS_DROPDOWN, 300, 30, 100, 80, nullptr);
        WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("C:\\APPS"));
        HWND spin = add(WC_SPINBUTTON, "", SPBS_MASTER | SPBS_NUMERICONLY, 300, 116, 80, 22, nullptr);
        // The upper limit comes first, then the lower: 1 to 20. They are set before the value so
        // that 5 is judged against them.
        WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(20), MPFROMLONG(1));
        WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(5), 0);
        HWND off = add(WC_BUTTON, "Disabled", BS_PUSHBUTTON, 300, 190, 90, 26, nullptr);
        WinEnableWindow(off, FALSE);
        WinShowWindow(more, TRUE);
    }
    if (argc > 1 && std::strcmp(argv[1], "lists") == 0) {
        // Lists to choose from: a drop-down combo box, a tree and a detail view.
        ULONG f3 = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
        HWND c3 = 0;
        HWND lists = WinCreateStdWindow(HWND_DESKTOP, 0, &f3, "probe", "Probe Lists", 0, 0, 0, &c3);
        WinSetWindowPos(lists, HWND_TOP, 480, 150, 420, 330, SWP_MOVE | SWP_SIZE);
        auto add = [&](PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy) {
            return WinCreateWindow(c3, cls, "", style | WS_VISIBLE, x, y, cx, cy, c3, HWND_BOTTOM, 30, nullptr, nullptr);
        };
        // Setting g_combo is what turns on the second result line in client_proc. The height of
        // 100 includes the list that drops down.
        g_combo = add(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 200, 150, 100);
        for (const char* item : {"Alpha", "Beta", "Gamma"})
            WinSendMsg(g_combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
        HPOINTER folder = WinLoadPointer(HWND_DESKTOP, 0, 3810);
        // Allocates one record with extra bytes behind the core, fills it and appends it as the
        // last child of parent, or at the top level if parent is null. The title is kept as a
        // pointer, so it must outlive the container.
        auto insert = [](HWND cnr, const char* title, HPOINTER icon, PRECORDCORE parent, ULONG extra) {
            auto* r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(1)));
            r->pszIcon = r->pszName = r->pszText = (PSZ)title;
            r->hptrIcon = icon;
            RECORDINSERT ri{sizeof ri, (PRECORDCORE)(uintptr_t)CMA_END, parent, TRUE, CMA_TOP, 1};
            WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri));
            // Callers need the pointer to hang children below the record or to fill its extra
            // columns.
            return r;
        };
        g_tree = add(WC_CONTAINER, CCS_SINGLESEL, 180, 120, 220, 170);
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = CV_TREE | CA_TREELINE;
        ci.slBitmapOrIcon = SIZEL{16, 16};
        ci.cxTreeIndent = 16;
        // Only fields named in the mask are taken from ci. A field set above but missing from the
        // mask would have no effect.
        WinSendMsg(g_tree, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON | CMA_CXTREEINDENT));
        PRECORDCORE apps = insert(g_tree, "APPS", folder, nullptr, 0);
        PRECORDCORE tools = insert(g_tree, "TOOLS", folder, apps, 0);
        insert(g_tree, "Leaf", folder, tools, 0);
        // With "APPS" this makes 13 top-level records. At 18 pels a row they need 234 pels, more
        // than the height of 170, so "Far Below" can be reached only by scrolling.
        for (int i = 0; i < 12; ++i) insert(g_tree, i == 11 ? "Far Below" : "Filler", folder, nullptr, 0);
        // A detail view whose rows have an icon and a file name column.
        g_details = add(WC_CONTAINER, CCS_SINGLESEL, 10, 20, 390, 90);
        ci.flWindowAttr = CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES;
        WinSendMsg(g_details, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
        // The two columns come linked through pNextFieldInfo, so the second is filled by way of
        // the first.
        auto* cols = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(g_details, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(2), 0));
        static char icon_title[] = "Icon", name_title[] = "Filename";
        cols->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
        cols->pTitleData = icon_title;
        // The container finds a column's value by this offset from the start of the record, which
        // is why the extra fields sit in one struct with the core.
        cols->offStruct = offsetof(Row, icon);
        cols->pNextFieldInfo->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
        cols->pNextFieldInfo->pTitleData = name_title;
        cols->pNextFieldInfo->offStruct = offsetof(Row, name);
        FIELDINFOINSERT fi{sizeof fi, (PFIELDINFO)(uintptr_t)CMA_FIRST, TRUE, 2};
        WinSendMsg(g_details, CM_INSERTDETAILFIELDINFO, MPFROMP(cols), MPFROMP(&fi));
        static const char* names[] = {"CONFIG.SYS", "README.TXT", "STARTUP.CMD"};
        for (const char* n : names) {
            // The core is already part of every allocation, so only the rest of Row is asked for.
            // The columns are filled after the insert, which works because the window is not shown
            // until the loop is done.
            auto* r = (Row*)insert(g_details, "", 0, nullptr, sizeof(Row) - sizeof(RECORDCORE));
            r->icon = folder;
            r->name = n;
        }
        WinShowWindow(lists, TRUE);
    }
    WinShowWindow(frame, TRUE);
    WinSetFocus(HWND_DESKTOP, g_field);
    // The second argument is the file name to start with. Any third argument turns the open dialog
    // into a save-as dialog.
    if (argc > 2 && std::strcmp(argv[1], "filedlg") == 0) {
        // The file dialog over the dialog, starting at the name given.
        FILEDLG fd{};
        fd.cbSize = sizeof fd;
        fd.fl = FDS_CENTER | (argc > 3 ? FDS_SAVEAS_DIALOG : FDS_OPEN_DIALOG);
        fd.pszTitle = (PSZ) "Probe Open";
        fd.pszOKButton = (PSZ) "Open";
        std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", argv[2]);
        // Runs its own message handling and returns once the dialog is closed; fd then holds the
        // button in lReturn and the chosen path in szFullFile.
        HWND shown = WinFileDlg(HWND_DESKTOP, frame, &fd);
        std::printf("shown=%s result=%s file=%s\n", shown ? "yes" : "no",
                    fd.lReturn == DID_OK ? "ok" : fd.lReturn == DID_CANCEL ? "cancel" : "other",
                    fd.lReturn == DID_OK ? fd.szFullFile : "");
        std::fflush(stdout);
        return 0;
    }
    QMSG m;
    while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
    // Taken down in the reverse order of creation, since the window needs the queue and the queue
    // needs the anchor block.
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
