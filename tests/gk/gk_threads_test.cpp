// Cross-thread calls, dialog waits, events, mutexes and threads. The test
// thread is the GUI thread; workers are toolkit threads.
#include <atomic>
#include <chrono>

#include "gktest.h"

using namespace gktest;

namespace {

// Pumps the GUI thread until `done` or about five seconds have passed.
void pump_until(const std::atomic<bool>& done) {
    for (int i = 0; i < 1000 && !done; i++) gk_main_sleep(5);
}

struct Call {
    HWND target = 0;
    int ran_on = 0;
    int caller = 0;
    std::atomic<bool> returned{false};
};

void record_thread(void* data) { ((Call*)data)->ran_on = gk_thread_id(); }

void worker_calls(void* data) {
    auto* c = (Call*)data;
    c->caller = gk_thread_id();
    gk_window_function(c->target, record_thread, c);
    c->returned = true;  // only after the function has run
}

TEST(GkThreads, WindowFunctionFromAWorkerRunsOnTheGuiThread) {
    init();
    HWND hidden = gk_window_new(HWND_DESKTOP, "InstallHidden", 0);
    Call c;
    c.target = hidden;
    ASSERT_NE(gk_thread_new(worker_calls, &c, 65536), -1);
    pump_until(c.returned);
    ASSERT_TRUE(c.returned);
    EXPECT_EQ(c.ran_on, gk_thread_id());
    EXPECT_NE(c.caller, gk_thread_id());

    Call later;
    EXPECT_TRUE(gk_window_function_ex(hidden, record_thread, &later));
    EXPECT_EQ(later.ran_on, 0) << "queued, not run yet";
    pump();
    EXPECT_EQ(later.ran_on, gk_thread_id());
    gk_window_destroy(hidden);
}

struct Wait {
    _gkdialog* dialog = nullptr;
    void* result = nullptr;
    std::atomic<bool> made{false};
    std::atomic<bool> finished{false};
};

void script_waits(void* data) {
    auto* w = (Wait*)data;
    w->dialog = gk_dialog_new(nullptr);
    w->made = true;
    w->result = gk_dialog_wait(w->dialog);
    w->finished = true;
}

int dismiss_from_timer(void* data) {
    auto* w = (Wait*)data;
    gk_dialog_dismiss(w->dialog, (void*)0x1234);
    return 0;
}

TEST(GkThreads, DialogWaitOnAScriptThreadEndsWhenTheGuiThreadDismisses) {
    init();
    Wait w;
    ASSERT_NE(gk_thread_new(script_waits, &w, 65536), -1);
    pump_until(w.made);
    ASSERT_TRUE(w.made);
    // The dismiss comes from a handler on the GUI thread; nothing else ever
    // arrives on the script thread's queue.
    gk_timer_connect(10, (void*)dismiss_from_timer, &w);
    pump_until(w.finished);
    EXPECT_TRUE(w.finished);
    EXPECT_EQ(w.result, (void*)0x1234);
}

TEST(GkThreads, DialogWaitReturnsZeroForAQuitAndForAnEarlyDismiss) {
    init();
    _gkdialog* d = gk_dialog_new((void*)7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data, (void*)7);
    EXPECT_NE(d->eve, 0u);
    WinPostMsg(0, WM_QUIT, 0, 0);
    EXPECT_EQ(gk_dialog_wait(d), nullptr);

    _gkdialog* early = gk_dialog_new(nullptr);
    EXPECT_EQ(gk_dialog_dismiss(early, (void*)5), 0);
    EXPECT_EQ(gk_dialog_wait(early), (void*)5) << "dismissed before the wait began";
}

struct OwnDialog {
    void* result = nullptr;
    int window_thread = 0;
    int me = 0;
    std::atomic<bool> finished{false};
};

struct Pair {
    _gkdialog* dialog;
    OwnDialog* own;
};

int own_tick(void* data) {
    auto* p = (Pair*)data;
    p->own->window_thread = gk_thread_id();
    gk_dialog_dismiss(p->dialog, (void*)42);
    return 0;
}

void worker_with_dialog(void* data) {
    auto* o = (OwnDialog*)data;
    o->me = gk_thread_id();
    HWND frame = gk_window_new(HWND_DESKTOP, "Overwrite?", GK_FCF_TITLEBAR);
    Pair p{gk_dialog_new(nullptr), o};
    gk_timer_connect(5, (void*)own_tick, &p);
    o->result = gk_dialog_wait(p.dialog);
    gk_window_destroy(frame);
    o->finished = true;
}

TEST(GkThreads, AWorkerOwnsItsDialogAndWaitsInIt) {
    init();
    OwnDialog o;
    ASSERT_NE(gk_thread_new(worker_with_dialog, &o, 65536), -1);
    // The GUI thread does not pump: the worker's loop serves its own window and timer.
    for (int i = 0; i < 1000 && !o.finished; i++) DosSleep(5);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, (void*)42);
    EXPECT_EQ(o.window_thread, o.me) << "the timer ran on the worker's loop";
}

struct Hold {
    HMTX m = 0;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};
};

void holder(void* data) {
    auto* h = (Hold*)data;
    gk_mutex_lock(h->m);
    h->holding = true;
    while (!h->release) DosSleep(1);
    h->released = true;
    gk_mutex_unlock(h->m);
}

std::atomic<int> g_served{0};
void serve(void* data) {
    g_served++;
    *(bool*)data = true;
}

TEST(GkThreads, MutexLockOnTheGuiThreadKeepsDispatching) {
    init();
    HWND hidden = gk_window_new(HWND_DESKTOP, "hidden", 0);
    Hold h;
    h.m = gk_mutex_new();
    ASSERT_NE(h.m, 0u);
    ASSERT_NE(gk_thread_new(holder, &h, 65536), -1);
    while (!h.holding) DosSleep(1);
    // While we wait for the lock, a request queued for our window must still
    // run; it lets the holder go.
    bool served_while_waiting = false;
    std::thread releaser([&] {
        gk_window_function(hidden, serve, &served_while_waiting);  // blocks until the GUI thread ran it
        h.release = true;
    });
    g_served = 0;
    gk_mutex_lock(h.m);
    EXPECT_TRUE(h.released);
    EXPECT_TRUE(served_while_waiting);
    EXPECT_EQ(g_served.load(), 1);
    gk_mutex_unlock(h.m);
    releaser.join();
    gk_mutex_close(h.m);
    gk_window_destroy(hidden);
}

TEST(GkThreads, EventsPostWaitAndTimeOut) {
    init();
    HEV e = gk_event_new();
    ASSERT_NE(e, 0u);
    EXPECT_EQ(gk_event_wait(e, 10), -1);
    EXPECT_EQ(gk_event_post(e), 1);
    EXPECT_EQ(gk_event_wait(e, 10), 1);
    EXPECT_EQ(gk_event_reset(e), 1);
    EXPECT_EQ(gk_event_wait(e, 0), -1);
    gk_event_close(&e);
    EXPECT_EQ(gk_event_wait(e, 0), 0) << "a closed event is another failure";
    EXPECT_EQ(gk_event_close(nullptr), 0);
    EXPECT_EQ(gk_thread_new(nullptr, nullptr, 0), -1);
}

}  // namespace

namespace {

int count_tick(void* data) {
    ++*(std::atomic<int>*)data;
    return 1;
}

// gk_main ends the GUI thread's queue, so it runs in a child process.
TEST(GkLoops, MainServesTimersUntilQuitThenEndsTheQueue) {
    GTEST_FLAG_SET(death_test_style, "fast");  // argv[0] is an OS/2 path here, so no re-exec
    EXPECT_EXIT(
        {
            init();
            static std::atomic<int> ticks = 0;
            gk_timer_connect(1, (void*)count_tick, &ticks);
            // Quit once the loop has served a few ticks, however slow the machine.
            std::thread quitter([] {
                for (int waited = 0; ticks < 3 && waited < 10000; waited += 5) DosSleep(5);
                WinPostQueueMsg(gkhmq, WM_QUIT, 0, 0);
            });
            gk_main();
            quitter.join();
            bool queue_gone = !WinPostQueueMsg(gkhmq, WM_NULL, 0, 0);
            std::exit(ticks >= 3 && queue_gone && _gktid == gk_thread_id() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GkLoops, ExitEndsTheProcessWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "fast");  // argv[0] is an OS/2 path here, so no re-exec
    EXPECT_EXIT(
        {
            init();
            gk_signal_connect(HWND_DESKTOP, "set-focus", (void*)_null_key, nullptr);
            gk_exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
