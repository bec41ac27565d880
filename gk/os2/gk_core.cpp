// The toolkit's process-wide state, initialisation, the message loops and
// small helpers the other units share.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gk.h"
#include "gk_internal.h"
#include "os2crt.h"

// Holds the state shared by the toolkit and runs its messages. gk_init must come first, as it
// registers the window classes and finds the desktop. gk_main then dispatches until the quit
// message and shuts the queue down, while gk_main_sleep dispatches in the same way for a limited
// time, so a waiting handler does not block the others.
HAB gkhab = 0;
HMQ gkhmq = 0;
int _gktid = 0;
char ClassName[] = "gkframes";
char SplitbarClassName[] = "gksplitbar";
char DefaultFont[] = "9.WarpSans";
ULONG _foreground = 0xAAAAAA;
ULONG _background = 0;
HWND desktop = 0;
ULONG aulBuffer[4] = {0, 0, 0, 0};

int gk_init(int newthread, int, char*[]) {
    // Otherwise the anchor block and queue handles keep the values they already have.
    if (newthread) {
        gkhab = WinInitialize(0);
        gkhmq = WinCreateMsgQueue(gkhab, 0);
    }
    WinRegisterClass(gkhab, ClassName, _wndproc, CS_CLIPCHILDREN | CS_SIZEREDRAW, 32);
    int rc = WinRegisterClass(gkhab, SplitbarClassName, _splitwndproc, 0, 32);
    // The range from major version to millisecond count spans four values, which fill aulBuffer
    // exactly.
    DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_MS_COUNT, aulBuffer, sizeof aulBuffer);
    desktop = WinQueryDesktopWindow(gkhab, 0);
    return rc;
}

// Window-less timer messages go to the signal dispatcher before dispatch.
static void timer_rule(const QMSG& qmsg) {
    if (qmsg.msg == WM_TIMER && !qmsg.hwnd) _run_event(0, WM_TIMER, qmsg.mp1, qmsg.mp2);
}

void gk_main() {
    QMSG qmsg;
    _gktid = gk_thread_id();
    while (WinGetMsg(gkhab, &qmsg, 0, 0, 0)) {
        timer_rule(qmsg);
        WinDispatchMsg(gkhab, &qmsg);
    }
    // The queue belongs to the anchor block, so it is destroyed before WinTerminate.
    WinDestroyMsgQueue(gkhmq);
    WinTerminate(gkhab);
}

void gk_main_sleep(int milliseconds) {
    QMSG qmsg;
    long start = crt::clock();
    HAB hab = gkhab;  // queues are per thread; the call reads the caller's own
    // The test includes equality, so even a sleep of 0 milliseconds makes a pass through the
    // queue.
    while (((crt::clock() - start) * 1000 / crt::CLOCKS_PER_SEC_OS2) <= milliseconds) {
        // Looks without removing, so that WinGetMsg is called only when it need not wait past the
        // deadline.
        if (WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_NOREMOVE)) {
            WinGetMsg(hab, &qmsg, 0, 0, 0);
            timer_rule(qmsg);
            WinDispatchMsg(hab, &qmsg);
        } else {
            // Gives up the processor while the queue is empty.
            DosSleep(1);
        }
    }
}

void gk_exit(int exitcode) {
    {
        // No handler may run while the process ends.
        std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
        while (_sighandler* n = Root) {
            Root = n->next;
            std::free(n);
        }
    }
    // The lock has been released by now, so code run at exit is not under it.
    std::exit(exitcode);
}

void gk_free(void* ptr) { std::free(ptr); }

void gk_flush() {}

int gk_get_caption_height() { return 20; }

void gk_beep(int freq, int dur) { DosBeep((ULONG)freq, (ULONG)dur); }

void gk_color_foreground_set(ULONG value) { _foreground = value; }
void gk_color_background_set(ULONG value) { _background = value; }

// Climbs until the parent is the desktop. A window whose chain ends elsewhere, such as one not yet
// packed, is returned itself.
HWND _toplevel_window(HWND handle) {
    HWND box, lastbox = WinQueryWindow(handle, QW_PARENT);
    if (lastbox == desktop && desktop) return handle;
    while ((box = WinQueryWindow(lastbox, QW_PARENT)) != desktop && box > HWND_OBJECT) lastbox = box;
    if (box == desktop && desktop) return lastbox;
    return handle;
}

int _null_key(HWND, int, void*) { return 1; }

// System classes report a number in text form, so an entry field compares equal to "#6".
bool gk_class_is(HWND window, const char* name) {
    char buf[100];
    WinQueryClassName(window, sizeof buf, buf);
    return std::strcmp(buf, name) == 0;
}

HWND _find_entryfield(HWND handle) {
    HENUM henum = WinBeginEnumWindows(handle);
    HWND child, found = 0;
    // Looks at direct children only and stops at the first match; the enumeration is closed either
    // way.
    while (!found && (child = WinGetNextWindow(henum)) != 0)
        if (gk_class_is(child, "#6")) found = child;
    WinEndEnumWindows(henum);
    return found;
}

// For 100 this writes "#100", so the buffer needs 5 bytes with the terminator.
void _GenResIDStr(char* buffer, ULONG resid) { std::sprintf(buffer, "#%lu", (unsigned long)resid); }
