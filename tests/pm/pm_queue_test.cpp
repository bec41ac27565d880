// Queues: sent and posted messages across threads, WM_QUIT, timers and the
// synthesized WM_PAINT.
#include <chrono>
#include <vector>

#include "pmtest.h"

using namespace pmtest;

namespace {

std::atomic<int> g_count{0};
// Not atomic: the tests read it only after the WinSendMsg that set it has returned.
std::thread::id g_proc_thread;

// WM_USER + 1 answers its argument plus one and notes the thread it ran on, and WM_USER + 2 only
// counts. The rest goes to call_proc, so a window of this class also runs a std::function sent
// with WM_USER.
MRESULT count_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 1) {
        g_proc_thread = std::this_thread::get_id();
        return MRFROMLONG(LONGFROMMP(mp1) + 1);
    }
    if (msg == WM_USER + 2) {
        g_count++;
        return 0;
    }
    return call_proc(hwnd, msg, mp1, mp2);
}

// The window belongs to the thread that calls this, which is why tests wanting a foreign window
// call it inside Worker::run.
HWND object_window(const char* cls = "count") {
    WinRegisterClass(hab(), cls, count_proc, 0, 0);
    return WinCreateWindow(HWND_OBJECT, cls, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
}

TEST(PmQueue, SendToAnotherThreadRunsOnTheOwnerAndReturnsItsAnswer) {
    hab();
    Worker w;
    HWND target = 0;
    // run() returns only after the worker has finished the lambda, so target is set here and
    // capturing it by reference is fine.
    w.run([&] { target = object_window(); });
    ASSERT_NE(target, 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(target, WM_USER + 1, MPFROMLONG(41), 0)), 42u);
    EXPECT_EQ(g_proc_thread, w.id());
    // A Win call on a window of another thread is carried out there too.
    EXPECT_TRUE(WinSetWindowText(target, "moved"));
    EXPECT_EQ(text_of(target), "moved");
    EXPECT_TRUE(WinDestroyWindow(target));
    EXPECT_FALSE(WinIsWindow(hab(), target));
}

TEST(PmQueue, WaitingSenderServesMessagesSentToItself) {
    HWND mine = object_window();
    Worker w;
    HWND theirs = 0;
    w.run([&] { theirs = object_window(); });
    // The worker, while handling our request, sends back to our window; we
    // are blocked in WinSendMsg and must answer it there.
    std::function<void()> back = [&] { EXPECT_EQ(LONGFROMMR(WinSendMsg(mine, WM_USER + 1, MPFROMLONG(1), 0)), 2u); };
    // count_proc passes WM_USER on to call_proc, which runs back on the worker and answers 1.
    // Inside it the worker sends 1 to our window and gets 2. If the blocked sender did not serve
    // that message, both threads would wait forever. The pointer to back stays valid because the
    // send blocks until the call is over.
    ASSERT_EQ(LONGFROMMR(WinSendMsg(theirs, WM_USER, MPFROMP(&back), 0)), 1u);
    EXPECT_EQ(g_proc_thread, std::this_thread::get_id());
    w.run([&] { WinDestroyWindow(theirs); });
    WinDestroyWindow(mine);
}

TEST(PmQueue, PostedMessagesKeepOrderAndQuitEndsGetMsg) {
    HWND wnd = object_window();
    for (int i = 0; i < 3; i++) WinPostMsg(wnd, WM_USER + 10 + i, MPFROMLONG(i), 0);
    // Window 0 addresses the calling thread's own queue. WinGetMsg returns FALSE for WM_QUIT but
    // still fills m, which the check after the loop relies on.
    WinPostMsg(0, WM_QUIT, 0, 0);
    QMSG m;
    std::vector<ULONG> got;
    while (WinGetMsg(hab(), &m, 0, 0, 0)) got.push_back(m.msg);
    EXPECT_EQ(got, (std::vector<ULONG>{WM_USER + 10, WM_USER + 11, WM_USER + 12}));
    EXPECT_EQ(m.msg, (ULONG)WM_QUIT);

    // Filters pick by range, leaving the rest queued.
    WinPostMsg(wnd, WM_USER + 20, 0, 0);
    WinPostMsg(wnd, WM_USER + 30, 0, 0);
    // The range 25 to 35 skips the older WM_USER + 20 and takes WM_USER + 30.
    ASSERT_TRUE(WinPeekMsg(hab(), &m, 0, WM_USER + 25, WM_USER + 35, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_USER + 30);
    // A filter of 0, 0 lets all messages through, here for wnd alone. PM_NOREMOVE leaves the
    // message queued, so the next peek finds WM_USER + 20 again and removes it.
    ASSERT_TRUE(WinPeekMsg(hab(), &m, wnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.msg, WM_USER + 20);
    ASSERT_TRUE(WinPeekMsg(hab(), &m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_USER + 20);
    EXPECT_FALSE(WinPostMsg(0x80FFFFFFu, WM_USER, 0, 0));
    WinDestroyWindow(wnd);
}

TEST(PmQueue, PostFromAnotherThreadWakesABlockedGetMsg) {
    HWND wnd = object_window();
    g_count = 0;
    std::thread t([&] {
        // Gives the test thread time to block in WinGetMsg before the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WinPostMsg(wnd, WM_USER + 2, 0, 0);
        // This thread has no queue of its own, so it takes the target queue from the window.
        // Posting WM_QUIT second matters: order is kept, so the count is already 1 when the loop
        // ends.
        WinPostQueueMsg(WinQueryWindowULong(wnd, QWL_HMQ), WM_QUIT, 0, 0);
    });
    QMSG m;
    while (WinGetMsg(hab(), &m, 0, 0, 0)) WinDispatchMsg(hab(), &m);
    t.join();
    EXPECT_EQ(g_count.load(), 1);
    WinDestroyWindow(wnd);
}

TEST(PmQueue, TimersWithAndWithoutWindowTickUntilStopped) {
    HWND wnd = object_window();
    // With no window the id passed in is ignored and the system picks one, which is needed later
    // to recognise the ticks and to stop the timer.
    ULONG free_id = WinStartTimer(hab(), 0, 0, 5);
    ASSERT_NE(free_id, 0u);
    EXPECT_GT(free_id, (ULONG)TID_USERMAX) << "window-less timers get the system's ids";
    EXPECT_EQ(WinStartTimer(hab(), wnd, 7, 5), 7u);
    int free_ticks = 0, wnd_ticks = 0;
    QMSG m;
    // Waits for ticks, not for a fixed time, so a slow machine only makes the loop longer. Both
    // timers must tick twice, which shows that they repeat and that neither starves the other.
    while (free_ticks < 2 || wnd_ticks < 2) {
        ASSERT_TRUE(WinGetMsg(hab(), &m, 0, 0, 0));
        if (m.msg != WM_TIMER) continue;
        // The timer id travels in the low half of mp1, and a timer without a window delivers its
        // ticks with hwnd 0.
        if (m.hwnd == 0 && SHORT1FROMMP(m.mp1) == free_id) free_ticks++;
        if (m.hwnd == wnd && SHORT1FROMMP(m.mp1) == 7) wnd_ticks++;
    }
    EXPECT_TRUE(WinStopTimer(hab(), 0, free_id));
    EXPECT_FALSE(WinStopTimer(hab(), 0, free_id));
    EXPECT_EQ(WinStartTimer(hab(), wnd, 0, 5), 0u) << "a window timer needs an id";
    WinDestroyWindow(wnd);  // takes its timer along
    // Three periods of 5 ms: a timer that outlived its window would have ticked by now. The peek
    // also catches a tick left in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    EXPECT_FALSE(WinPeekMsg(hab(), &m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

std::vector<RECTL> g_painted;
MRESULT paint_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        // Must come before the default procedure, which validates the window and so empties the
        // update region. Reading the rectangle does not validate anything by itself.
        if (WinQueryUpdateRect(hwnd, &r)) g_painted.push_back(r);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(PmQueue, PaintComesOnlyWhenNothingElseIsQueuedAndEndsWhenValidated) {
    WinRegisterClass(hab(), "paint", paint_proc, 0, 0);
    HWND wnd = WinCreateWindow(HWND_DESKTOP, "paint", "", WS_VISIBLE, 0, 0, 100, 50, 0, HWND_TOP, 0, nullptr, nullptr);
    // Works off the first paint, due because the window was created visible, so that only the
    // invalidations below count.
    pump();
    g_painted.clear();
    RECTL a{10, 10, 20, 20}, b{30, 5, 40, 15};
    // Two invalidations collapse into one WM_PAINT over the rectangle around both: left min(10,
    // 30) = 10, bottom min(10, 5) = 5, right max(20, 40) = 40, top max(20, 15) = 20.
    WinInvalidateRect(wnd, &a, FALSE);
    WinInvalidateRect(wnd, &b, FALSE);
    WinPostMsg(wnd, WM_USER + 5, 0, 0);
    QMSG m;
    ASSERT_TRUE(WinGetMsg(hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, WM_USER + 5) << "posted messages come before paint";
    ASSERT_TRUE(WinGetMsg(hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, (ULONG)WM_PAINT);
    WinDispatchMsg(hab(), &m);
    ASSERT_EQ(g_painted.size(), 1u);
    EXPECT_EQ(g_painted[0].xLeft, 10);
    EXPECT_EQ(g_painted[0].yBottom, 5);
    EXPECT_EQ(g_painted[0].xRight, 40);
    EXPECT_EQ(g_painted[0].yTop, 20);
    EXPECT_FALSE(WinPeekMsg(hab(), &m, 0, 0, 0, PM_NOREMOVE)) << "the default procedure validated it";

    RECTL big{-50, -50, 500, 500};
    WinInvalidateRect(wnd, &big, FALSE);
    RECTL u;
    ASSERT_TRUE(WinQueryUpdateRect(wnd, &u));
    EXPECT_EQ(u.xRight, 100) << "clipped to the window";
    // The update region is still pending here, so the empty peek is due to the hiding and not to a
    // lack of work.
    WinShowWindow(wnd, FALSE);
    EXPECT_FALSE(WinPeekMsg(hab(), &m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "hidden windows are not painted";
    WinDestroyWindow(wnd);
}

}  // namespace

namespace {

TEST(PmQueue, AThreadThatEndsWithItsQueueTakesItsWindowsAlong) {
    hab();
    HWND orphan = 0;
    std::thread t([&] {
        // The thread neither destroys its window nor its queue, so the cleanup has to come from
        // the thread's end. join() makes sure that has happened before the checks.
        HAB a = WinInitialize(0);
        WinCreateMsgQueue(a, 0);
        orphan = object_window("orphan");
    });
    t.join();
    ASSERT_NE(orphan, 0u);
    EXPECT_FALSE(WinIsWindow(hab(), orphan));
    EXPECT_EQ(WinSendMsg(orphan, WM_USER + 1, MPFROMLONG(1), 0), nullptr) << "answers at once instead of waiting";
}

}  // namespace
