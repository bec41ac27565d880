// Shared helpers of the window manager tests: a queue for the test thread
// and a worker thread with its own queue and message loop.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "pminput.h"
#include "pmwin.h"

namespace pmtest {

// The test thread's anchor block and queue, made once.
inline HAB hab() {
    static HAB h = [] {
        HAB a = WinInitialize(0);
        WinCreateMsgQueue(a, 0);
        return a;
    }();
    return h;
}

// A procedure that runs the std::function passed in mp1 on the window's
// thread: how the tests get code onto another thread.
inline MRESULT call_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER && mp1) {
        (*(std::function<void()>*)mp1)();
        return MRFROMLONG(1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A thread with its own queue and a window on it that runs requests.
class Worker {
public:
    Worker() {
        thread_ = std::thread([this] {
            HAB a = WinInitialize(0);
            HMQ q = WinCreateMsgQueue(a, 0);
            WinRegisterClass(a, "pmtest.call", pmtest::call_proc, 0, 8);
            hwnd_ = WinCreateWindow(HWND_OBJECT, "pmtest.call", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            ready_ = true;
            ready_.notify_all();
            QMSG m;
            while (WinGetMsg(a, &m, 0, 0, 0)) WinDispatchMsg(a, &m);
            WinDestroyMsgQueue(q);
            WinTerminate(a);
        });
        ready_.wait(false);
    }
    ~Worker() {
        WinPostMsg(hwnd_, WM_QUIT, 0, 0);
        thread_.join();
    }
    // Runs f on the worker thread and waits for it.
    void run(std::function<void()> f) { WinSendMsg(hwnd_, WM_USER, MPFROMP(&f), 0); }
    HWND window() const { return hwnd_; }
    std::thread::id id() const { return thread_.get_id(); }

private:
    std::atomic<bool> ready_{false};
    HWND hwnd_ = 0;
    std::thread thread_;
};

// Dispatches what the test thread's queue holds until it is empty.
inline void pump() {
    QMSG m;
    while (WinPeekMsg(hab(), &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab(), &m);
}

inline std::string text_of(HWND hwnd) {
    char buf[256];
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

inline std::string class_of(HWND hwnd) {
    char buf[64];
    WinQueryClassName(hwnd, sizeof buf, buf);
    return buf;
}

}  // namespace pmtest
