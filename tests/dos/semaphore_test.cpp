// Event and mutex semaphores with time-outs; run these under TSan too.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "bsedos.h"
#include "os2emu.h"
#include <gtest/gtest.h>

namespace {

// Checks the event and mutex semaphore calls, first from one thread for return codes and counts,
// then from several threads for release, hand-over order and exclusion. The threaded tests don't
// guess with fixed sleeps: this helper polls until at least n threads are queued on the handle,
// and then the test posts or releases. The handle must be open, because a closed one reports -1
// waiters and the loop would not end. Threads are joined before the final close, since a semaphore
// with waiters or an owner refuses to close.
void wait_for_waiters(unsigned long h, int n) {
    while (os2emu::sem_waiters(h) < n) DosSleep(1);
}

TEST(EventSem, PostCountsAndReset) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    // Starts at a value the query can't return here, so the 0 below proves that the call wrote it.
    ULONG count = 99;
    EXPECT_EQ(DosQueryEventSem(ev, &count), NO_ERROR);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    EXPECT_EQ(DosWaitEventSem(ev, 20), ERROR_TIMEOUT);
    EXPECT_EQ(DosResetEventSem(ev, &count), ERROR_ALREADY_RESET);
    EXPECT_EQ(DosPostEventSem(ev), NO_ERROR);
    // A repeated post reports an error code but is still counted: one NO_ERROR and two
    // ERROR_ALREADY_POSTED make the 3 that the reset returns below.
    EXPECT_EQ(DosPostEventSem(ev), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosPostEventSem(ev), ERROR_ALREADY_POSTED);
    // A posted event lets every wait through until it is reset.
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_INDEFINITE_WAIT), NO_ERROR);
    // The reset hands back the posts since the last reset and shuts the event again, so the
    // immediate wait after it times out.
    EXPECT_EQ(DosResetEventSem(ev, &count), NO_ERROR);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    EXPECT_EQ(DosCloseEventSem(ev), NO_ERROR);
    EXPECT_EQ(DosPostEventSem(ev), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseEventSem(ev), ERROR_INVALID_HANDLE);

    // The last argument is the initial state: TRUE creates the event already posted, so a wait
    // passes with no post.
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, TRUE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(ev), NO_ERROR);
}

TEST(EventSem, PostReleasesEveryWaiter) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    // Atomic because four threads add to it and this thread reads it while they are still alive.
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (DosWaitEventSem(ev, SEM_INDEFINITE_WAIT) == NO_ERROR) ++released;
        });
    // All four must be blocked before the checks. A thread that came late would find the event
    // already posted and pass without having waited.
    wait_for_waiters(ev, 4);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(DosCloseEventSem(ev), ERROR_SEM_BUSY);
    EXPECT_EQ(DosPostEventSem(ev), NO_ERROR);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 4);
    EXPECT_EQ(DosCloseEventSem(ev), NO_ERROR);
}

TEST(EventSem, WaitWithTimeOutSeesALatePost) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    APIRET rc = 1;
    // The limit of 60000 ms is far longer than the post should take, so NO_ERROR means the post
    // ended the wait. rc needs no lock because it is read after the join.
    std::thread waiter([&] { rc = DosWaitEventSem(ev, 60000); });
    wait_for_waiters(ev, 1);
    DosPostEventSem(ev);
    waiter.join();
    EXPECT_EQ(rc, NO_ERROR);
    DosCloseEventSem(ev);
}

TEST(Semaphores, NamesAndBadInput) {
    HEV ev = 0, ev2 = 0;
    HMTX mtx = 0;
    ASSERT_EQ(DosCreateEventSem("\\SEM32\\VELTRA\\READY", &ev, DC_SEM_SHARED, FALSE), NO_ERROR);
    // Names are compared without regard to case, so this is the same name as above.
    EXPECT_EQ(DosCreateEventSem("\\sem32\\veltra\\ready", &ev2, 0, FALSE), ERROR_DUPLICATE_NAME);
    // Events and mutexes share one set of names, so a mutex can't take an event's name either.
    EXPECT_EQ(DosCreateMutexSem("\\SEM32\\VELTRA\\READY", &mtx, 0, FALSE), ERROR_DUPLICATE_NAME);
    EXPECT_EQ(DosCreateEventSem("READY", &ev2, 0, FALSE), ERROR_INVALID_NAME);
    EXPECT_EQ(DosCreateEventSem(nullptr, &ev2, 0x80, FALSE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateEventSem(nullptr, nullptr, 0, FALSE), ERROR_INVALID_PARAMETER);
    // Handles of one kind are not handles of the other.
    EXPECT_EQ(DosRequestMutexSem(ev, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseMutexSem(ev), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseEventSem(ev), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(0, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(os2emu::sem_waiters(ev), -1);
}

TEST(MutexSem, OwnershipAndNesting) {
    HMTX m = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(m), ERROR_NOT_OWNER);
    EXPECT_EQ(DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);  // the owner may nest
    // Ownership belongs to a thread. The contender has to be a second thread, as a request from
    // this one would just nest.
    APIRET other = 0, other_late = 0;
    std::thread([&] {
        other = DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN);
        other_late = DosRequestMutexSem(m, 30);
        // Carries a wrong return code out of the thread: 12345 makes the ERROR_TIMEOUT check on
        // other fail.
        if (DosReleaseMutexSem(m) != ERROR_NOT_OWNER) other = 12345;
    }).join();
    EXPECT_EQ(other, ERROR_TIMEOUT);
    EXPECT_EQ(other_late, ERROR_TIMEOUT);
    EXPECT_EQ(DosCloseMutexSem(m), ERROR_SEM_BUSY);
    // Two requests need two releases. This one takes the count from 2 to 1, the later one to 0,
    // and a third is refused.
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    // Still owned once.
    std::thread([&] { other = DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN); }).join();
    EXPECT_EQ(other, ERROR_TIMEOUT);
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(m), ERROR_NOT_OWNER);
    EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);

    // TRUE makes the creating thread the owner, so it can release without a request.
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, TRUE), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}

TEST(MutexSem, ReleasedMutexGoesToTheLongestWaiter) {
    HMTX m = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, TRUE), NO_ERROR);
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    constexpr int kThreads = 6;
    // Number of threads that should be in the queue. Waiting for it after each start makes the
    // queue order match the index order.
    int queued = 0;
    for (int i = 0; i < kThreads; ++i) {
        // Waiter 2 gives up before the handover; the others keep their place.
        ULONG timeout = i == 2 ? 1 : SEM_INDEFINITE_WAIT;
        // i and timeout are copied because they change or end with each pass of the loop; the rest
        // outlives the threads.
        threads.emplace_back([&, i, timeout] {
            if (DosRequestMutexSem(m, timeout) != NO_ERROR) return;
            {
                // A separate lock guards the vector, so its safety doesn't depend on the semaphore
                // under test.
                std::lock_guard lock(order_mutex);
                order.push_back(i);
            }
            DosReleaseMutexSem(m);
        });
        // Thread 2 must be gone before thread 3 queues. It isn't counted, so queued goes 1, 2, 3,
        // 4, 5 for threads 0, 1, 3, 4, 5.
        if (i == 2)
            threads[2].join();
        else
            wait_for_waiters(m, ++queued);
    }
    EXPECT_EQ(os2emu::sem_waiters(m), kThreads - 1);
    // Starts the chain: thread 0 gets the mutex, and each release passes it to the next in line.
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    for (int i = 0; i < kThreads; ++i)
        if (i != 2) threads[i].join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}

TEST(MutexSem, OwnerThatEndsGivesItUp) {
    HMTX m = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
    // Nobody waits: the next request gets it and hears that the owner died.
    std::thread([&] { DosRequestMutexSem(m, SEM_INDEFINITE_WAIT); }).join();
    // The error code still grants ownership, which is why the release below succeeds.
    EXPECT_EQ(DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN), ERROR_SEM_OWNER_DIED);
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN), NO_ERROR);  // told once
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);

    // A waiter is handed the mutex when the owner ends.
    HEV owned = 0;
    // Tells this thread that the owner has the mutex; without it the request below could get there
    // first.
    ASSERT_EQ(DosCreateEventSem(nullptr, &owned, 0, FALSE), NO_ERROR);
    std::thread owner([&] {
        DosRequestMutexSem(m, SEM_INDEFINITE_WAIT);
        DosRequestMutexSem(m, SEM_INDEFINITE_WAIT);  // nested twice, released never
        DosPostEventSem(owned);
        while (os2emu::sem_waiters(m) < 1) DosSleep(1);
    });
    ASSERT_EQ(DosWaitEventSem(owned, SEM_INDEFINITE_WAIT), NO_ERROR);
    // This request is the waiter the owner's loop looks for, so the owner ends while this thread
    // is blocked. One release is then enough to close, so the dead owner's two nested requests are
    // not inherited.
    EXPECT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), ERROR_SEM_OWNER_DIED);
    owner.join();
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
    DosCloseEventSem(owned);
}

TEST(MutexSem, ExcludesUnderContention) {
    HMTX m = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
    long counter = 0;  // deliberately unsynchronised apart from the semaphore
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                ASSERT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
                ++counter;
                DosReleaseMutexSem(m);
            }
        });
    for (auto& t : threads) t.join();
    // 4 threads times 2000 rounds; a lost update would leave it lower.
    EXPECT_EQ(counter, 8000);
    EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}

}  // namespace
