// Cross-thread calls, dialog waits, events, mutexes, threads and modules.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "gk_internal.h"
#include "os2crt.h"

// Carries calls and results between threads. Function pointers travel to a window as WM_USER
// messages, sent when the caller must wait and posted when it need not. A dialog is created,
// waited for by one thread and dismissed from the same or another one; the wait pumps messages
// meanwhile and frees the dialog at its end. Semaphore wrappers turn system codes into simple
// results, and new threads get their own message queue before their function runs.
void gk_window_function(HWND window, void (*function)(void*), void* data) {
    WinSendMsg(window, WM_USER, MPFROMP((void*)function), MPFROMP(data));
}

// Returns without waiting for the call, so data must stay valid until the function has run.
int gk_window_function_ex(HWND window, void (*function)(void*), void* data) {
    return WinPostMsg(window, WM_USER, MPFROMP((void*)function), MPFROMP(data));
}

// ---- Dialog waits ---------------------------------------------------------

namespace {
// The wait and the dismiss may run on different threads: `done` and `result`
// are read and written under this lock, and the dismiss wakes the waiting
// thread's queue so that its loop notices at once.
std::mutex g_dialog_lock;
// Holds an entry from the start of a wait until its end, naming the queue to wake.
std::map<_gkdialog*, HMQ> g_waiting;

bool dialog_done(_gkdialog* d) {
    std::lock_guard<std::mutex> lk(g_dialog_lock);
    return d->done != 0;
}
}  // namespace

_gkdialog* gk_dialog_new(void* data) {
    auto* d = (_gkdialog*)std::calloc(1, sizeof(_gkdialog));
    if (!d) return nullptr;
    d->eve = gk_event_new();
    gk_event_reset(d->eve);
    d->data = data;
    return d;
}

// May be called once for each dialog, since it frees it; the pointer is dead after the return.
void* gk_dialog_wait(_gkdialog* dialog) {
    if (!dialog) return nullptr;
    HAB hab = gkhab;
    QMSG qmsg;
    // The dismiss may come from another thread: it posts to this thread's
    // queue, found through a short-lived object window made here.
    static bool registered = WinRegisterClass(0, "gk.qprobe", WinDefWindowProc, 0, 0) != 0;
    (void)registered;
    HWND probe = WinCreateWindow(HWND_OBJECT, "gk.qprobe", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    // A window belongs to the queue of the thread that made it, so the probe reveals this thread's
    // queue.
    HMQ mine = WinQueryWindowULong(probe, QWL_HMQ);
    WinDestroyWindow(probe);
    {
        std::lock_guard<std::mutex> lk(g_dialog_lock);
        // Entered before done is first tested: a dismiss that comes earlier has set done already,
        // and a later one finds the queue here.
        g_waiting[dialog] = mine;
    }
    while (!dialog_done(dialog)) {
        // WM_QUIT ends the wait too; without a dismiss the result is then still the null left by
        // calloc.
        if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) break;
        // Timers from gk_timer_connect have no window whose procedure could be called, so they go
        // to the signal dispatcher directly.
        if (qmsg.msg == WM_TIMER && !qmsg.hwnd) _run_event(0, WM_TIMER, qmsg.mp1, qmsg.mp2);
        WinDispatchMsg(hab, &qmsg);
    }
    void* result;
    {
        std::lock_guard<std::mutex> lk(g_dialog_lock);
        g_waiting.erase(dialog);
        result = dialog->result;
    }
    gk_event_close(&dialog->eve);
    std::free(dialog);
    return result;
}

int gk_dialog_dismiss(_gkdialog* dialog, void* result) {
    if (!dialog) return 0;
    HMQ waiter = 0;
    {
        std::lock_guard<std::mutex> lk(g_dialog_lock);
        dialog->result = result;
        gk_event_post(dialog->eve);
        dialog->done = 1;
        auto it = g_waiting.find(dialog);
        if (it != g_waiting.end()) waiter = it->second;
    }
    // The waiter may be asleep in WinGetMsg and would test done only after its next message;
    // WM_NULL is one that does nothing.
    if (waiter) WinPostQueueMsg(waiter, WM_NULL, 0, 0);
    return 0;
}

// ---- Events and mutexes ---------------------------------------------------

HEV gk_event_new() {
    HEV h = 0;
    return DosCreateEventSem(nullptr, &h, 0, FALSE) == NO_ERROR ? h : 0;
}

int gk_event_reset(HEV eve) {
    ULONG count;
    return DosResetEventSem(eve, &count) == NO_ERROR ? 1 : 0;
}

int gk_event_post(HEV eve) { return DosPostEventSem(eve) == NO_ERROR ? 1 : 0; }

// Gives 1 when the event was posted, -1 when the time ran out and 0 on other errors.
int gk_event_wait(HEV eve, ULONG timeout) {
    APIRET rc = DosWaitEventSem(eve, timeout);
    if (rc == ERROR_TIMEOUT) return -1;
    return rc == NO_ERROR ? 1 : 0;
}

int gk_event_close(HEV* eve) {
    if (!eve) return 0;
    return DosCloseEventSem(*eve) == NO_ERROR ? 1 : 0;
}

HMTX gk_mutex_new() {
    HMTX h = 0;
    DosCreateMutexSem(nullptr, &h, 0, FALSE);
    return h;
}

void gk_mutex_lock(HMTX mutex) {
    // Threads other than the GUI thread simply block until they own the mutex.
    if (gk_thread_id() != _gktid) {
        DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
        return;
    }
    // The GUI thread keeps serving its windows while it waits.
    while (DosRequestMutexSem(mutex, SEM_IMMEDIATE_RETURN) == ERROR_TIMEOUT) gk_main_sleep(10);
}

void gk_mutex_unlock(HMTX mutex) { DosReleaseMutexSem(mutex); }
void gk_mutex_close(HMTX mutex) { DosCloseMutexSem(mutex); }

// ---- Threads --------------------------------------------------------------

namespace {
// Allocated by gk_thread_new and freed by the new thread after its function returns.
struct ThreadBlock {
    void (*function)(void*);
    void* data;
};

void _gkthreadstart(void* arg) {
    auto* block = (ThreadBlock*)arg;
    HAB hab = WinInitialize(0);
    // The queue must exist before the function runs, so that it can create windows and receive
    // messages.
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    block->function(block->data);
    std::free(block);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
}  // namespace

int gk_thread_new(void (*func)(void*), void* data, int stack) {
    if (!func) return -1;
    auto* block = (ThreadBlock*)std::malloc(sizeof(ThreadBlock));
    if (!block) return -1;
    *block = ThreadBlock{func, data};
    int tid = crt::_beginthread(_gkthreadstart, nullptr, (unsigned)(stack > 0 ? stack : 0), block);
    // No thread started, so the block still belongs to this function.
    if (tid == -1) std::free(block);
    return tid;
}

void gk_thread_end() { crt::_endthread(); }

int gk_thread_id() { return crt::_gettid(); }

// ---- Modules --------------------------------------------------------------

int gk_module_load(const char* name, HMODULE* handle) {
    // Receives the name of the module that made the load fail; only the error code is passed on, 0
    // meaning success.
    char objnam[300];
    std::memset(objnam, 0, sizeof objnam);
    return (int)DosLoadModule(objnam, sizeof objnam, name, handle);
}

int gk_module_symbol(HMODULE handle, const char* name, void** func) {
    // Ordinal 0 makes the system look the entry up by name.
    return (int)DosQueryProcAddr(handle, 0, name, (PFN*)func);
}

int gk_module_close(HMODULE handle) {
    DosFreeModule(handle);
    return 0;
}
