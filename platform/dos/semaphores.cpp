// Event and mutex semaphores. A released mutex goes to the thread that has
// waited longest, as OS/2 hands it over.
#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bsedos.h"
#include "emu_internal.h"
#include "os2emu.h"

namespace {

// One blocked request for a mutex. It lives on the stack of the requesting thread and the queue
// holds a bare pointer to it, so it must leave the queue before that call returns: the thread that
// grants it pops it, and a timed-out request erases itself. The fields are read and written under
// the semaphore's `m`.
struct Waiter {
    ULONG tid;
    bool granted = false;
    bool owner_died = false;
};

// Serves both kinds of semaphore; `is_mutex` decides which group of fields counts. Apart from the
// kind and the name, which are set before the semaphore enters the table, the state is guarded by
// `m`. Where both locks are held, g_table_mutex is taken before `m`, and new code must keep that
// order or risk a deadlock.
struct Sem {
    bool is_mutex = false;
    std::string name;
    std::mutex m;
    std::condition_variable cv;
    // event
    ULONG posts = 0;
    // Threads blocked on the event. Closing is refused while this is above zero.
    int waiting = 0;
    // mutex
    ULONG owner = 0;
    // Nested requests by the owner; the mutex changes hands only when this falls back to zero.
    ULONG count = 0;
    bool owner_died = false;  // its last owner ended without releasing it
    // Longest wait at the front. A release passes ownership straight to the front entry, so
    // `owner` is not left at 0 while somebody is queued.
    std::deque<Waiter*> queue;
};

// Guards the handle table and g_next_handle.
std::mutex g_table_mutex;
std::map<ULONG, std::shared_ptr<Sem>>& table() {
    static std::map<ULONG, std::shared_ptr<Sem>> t;
    return t;
}
ULONG g_next_handle = 0x00010001;

constexpr size_t kMaxSems = 65535;

// Checks the attributes and name, then registers a new semaphore and returns it together with its
// handle. The object is visible to other threads as soon as it is in the table, so callers set its
// starting state under its own lock.
APIRET create(PCSZ name, bool is_mutex, ULONG flAttr, std::shared_ptr<Sem>& sem, ULONG& handle) {
    if (flAttr & ~ULONG(DC_SEM_SHARED)) return ERROR_INVALID_PARAMETER;
    sem = std::make_shared<Sem>();
    sem->is_mutex = is_mutex;
    if (name) {
        // The prefix is matched without regard to case and at least one character must follow it:
        // "\sem32\a" passes, "\SEM32\" alone does not.
        if (::strncasecmp(name, "\\SEM32\\", 7) != 0 || !name[7]) return ERROR_INVALID_NAME;
        if (std::char_traits<char>::length(name) > CCHMAXPATH - 1) return ERROR_FILENAME_EXCED_RANGE;
        sem->name = name;
    }
    std::lock_guard lock(g_table_mutex);
    auto& t = table();
    if (t.size() >= kMaxSems) return ERROR_TOO_MANY_HANDLES;
    // Events and mutexes share one name space. Unnamed semaphores hold an empty string, which
    // cannot equal a name that has passed the prefix check.
    if (name)
        for (auto& [h, s] : t)
            if (::strcasecmp(s->name.c_str(), name) == 0) return ERROR_DUPLICATE_NAME;
    while (g_next_handle == 0 || t.count(g_next_handle)) ++g_next_handle;
    // The loop above has skipped zero and the handles still in use, so the number stays unique
    // even after the counter wraps. The size limit guarantees that a free one exists.
    handle = g_next_handle++;
    t[handle] = sem;
    return NO_ERROR;
}

// Returns null for an unknown handle and for one of the other kind. The shared pointer keeps the
// semaphore alive for the caller after the table lock is dropped, even if another thread closes
// the handle meanwhile.
std::shared_ptr<Sem> find(ULONG h, bool is_mutex) {
    std::lock_guard lock(g_table_mutex);
    auto it = table().find(h);
    if (it == table().end() || it->second->is_mutex != is_mutex) return nullptr;
    return it->second;
}

// Waits on `cv` until `done` holds or the time-out passes; false on time-out.
template <class Pred>
bool wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, ULONG timeout, Pred done) {
    // A time-out with its top bit set also counts as endless, so it does not reach the timed wait
    // as a huge number of milliseconds.
    if (timeout == SEM_INDEFINITE_WAIT || LONG(timeout) < 0) {
        cv.wait(lock, done);
        return true;
    }
    // Returns the value of `done` at the end, so a condition that came true just as the time ran
    // out still counts as success.
    return cv.wait_for(lock, std::chrono::milliseconds(timeout), done);
}

// A thread that ends while it owns mutexes gives them up; whoever gets one
// next hears ERROR_SEM_OWNER_DIED, as on OS/2.
void abandon_mutexes(ULONG tid) {
    std::lock_guard lock(g_table_mutex);
    for (auto& [h, sem] : table()) {
        if (!sem->is_mutex) continue;
        // The table lock is already held here, which sets the lock order for the whole file.
        std::lock_guard sl(sem->m);
        if (sem->owner != tid) continue;
        sem->count = 0;
        // With nobody queued the death is noted on the semaphore itself, and the next thread to
        // take it gets the error once. With a queue, the news goes to the front waiter alone.
        if (sem->queue.empty()) {
            sem->owner = 0;
            sem->owner_died = true;
            continue;
        }
        Waiter* next = sem->queue.front();
        sem->queue.pop_front();
        sem->owner = next->tid;
        sem->count = 1;
        next->granted = true;
        next->owner_died = true;
        sem->cv.notify_all();
    }
}

// Its destructor runs when the thread ends. It uses the id stored earlier, and a thread that never
// asked for a mutex has 0 here and skips the table walk.
struct OwnerWatch {
    ULONG tid = 0;
    ~OwnerWatch() {
        if (tid) abandon_mutexes(tid);
    }
};
thread_local OwnerWatch t_owner_watch;

void watch_owner(ULONG tid) { t_owner_watch.tid = tid; }

// Refuses while a thread is blocked on the semaphore or, for a mutex, while it is owned, even if
// the caller is the owner.
APIRET close(ULONG h, bool is_mutex) {
    std::lock_guard lock(g_table_mutex);
    auto it = table().find(h);
    if (it == table().end() || it->second->is_mutex != is_mutex) return ERROR_INVALID_HANDLE;
    Sem& s = *it->second;
    {
        // This lock ends with the block because the erase below may destroy the semaphore, and a
        // mutex must not be destroyed while it is locked.
        std::lock_guard sl(s.m);
        if (s.waiting > 0 || !s.queue.empty() || (is_mutex && s.owner != 0)) return ERROR_SEM_BUSY;
    }
    table().erase(it);
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState) {
    if (!phev) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Sem> sem;
    ULONG h = 0;
    if (APIRET rc = create(pszName, false, flAttr, sem, h)) return rc;
    {
        std::lock_guard lock(sem->m);
        sem->posts = fState ? 1 : 0;
    }
    *phev = h;
    return NO_ERROR;
}

APIRET DosCloseEventSem(HEV hev) { return close(hev, false); }

APIRET DosPostEventSem(HEV hev) {
    auto s = find(hev, false);
    if (!s) return ERROR_INVALID_HANDLE;
    std::lock_guard lock(s->m);
    // The count stops at 65535 and the post that would pass it is refused without waking anyone.
    if (s->posts == 0xFFFF) return ERROR_TOO_MANY_POSTS;
    ++s->posts;
    s->cv.notify_all();
    // A repeated post is counted although it returns an error code: from 0 the first post gives
    // NO_ERROR and count 1, the second gives ERROR_ALREADY_POSTED and count 2.
    return s->posts > 1 ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET DosResetEventSem(HEV hev, PULONG pulPostCt) {
    if (!pulPostCt) return ERROR_INVALID_PARAMETER;
    auto s = find(hev, false);
    if (!s) return ERROR_INVALID_HANDLE;
    std::lock_guard lock(s->m);
    *pulPostCt = s->posts;
    // The count has been stored for the caller by now, so it reads 0 in this case too.
    if (s->posts == 0) return ERROR_ALREADY_RESET;
    s->posts = 0;
    return NO_ERROR;
}

APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
    auto s = find(hev, false);
    if (!s) return ERROR_INVALID_HANDLE;
    std::unique_lock lock(s->m);
    if (s->posts > 0) return NO_ERROR;
    if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
    // Changed under the lock, which the wait gives up only while blocked, so close() sees the
    // thread as waiting for the whole of that time.
    ++s->waiting;
    bool ok = wait_for(lock, s->cv, ulTimeout, [&] { return s->posts > 0; });
    --s->waiting;
    return ok ? NO_ERROR : ERROR_TIMEOUT;
}

APIRET DosQueryEventSem(HEV hev, PULONG pulPostCt) {
    if (!pulPostCt) return ERROR_INVALID_PARAMETER;
    auto s = find(hev, false);
    if (!s) return ERROR_INVALID_HANDLE;
    std::lock_guard lock(s->m);
    *pulPostCt = s->posts;
    return NO_ERROR;
}

APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState) {
    if (!phmtx) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Sem> sem;
    ULONG h = 0;
    if (APIRET rc = create(pszName, true, flAttr, sem, h)) return rc;
    if (fState) {
        // The handle is already in the table, so ownership is set under the lock.
        std::lock_guard lock(sem->m);
        sem->owner = os2emu::detail::current_tid();
        sem->count = 1;
        watch_owner(sem->owner);
    }
    *phmtx = h;
    return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX hmtx) { return close(hmtx, true); }

APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
    auto s = find(hmtx, true);
    if (!s) return ERROR_INVALID_HANDLE;
    ULONG tid = os2emu::detail::current_tid();
    std::unique_lock lock(s->m);
    // A request by the owner nests without waiting, and each one needs its own release.
    if (s->owner == tid) {
        if (s->count == 0xFFFF) return ERROR_TOO_MANY_SEM_REQUESTS;
        ++s->count;
        return NO_ERROR;
    }
    // Registered before ownership can be gained, since a queued request is granted by another
    // thread, which cannot set this thread's watch.
    watch_owner(tid);
    if (s->owner == 0 && s->queue.empty()) {
        s->owner = tid;
        s->count = 1;
        bool died = s->owner_died;
        // Cleared on reading, so only the first new owner hears of the death.
        s->owner_died = false;
        return died ? ERROR_SEM_OWNER_DIED : NO_ERROR;
    }
    if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
    Waiter w{tid};
    s->queue.push_back(&w);
    // Waits for its own grant and not for a free owner field, which keeps newcomers from
    // overtaking the queue.
    bool ok = wait_for(lock, s->cv, ulTimeout, [&] { return w.granted; });
    if (!ok) {
        // The entry is still queued, as no one granted it. Left there, a later release would write
        // through a pointer to a dead stack variable.
        for (auto it = s->queue.begin(); it != s->queue.end(); ++it)
            if (*it == &w) {
                s->queue.erase(it);
                break;
            }
        return ERROR_TIMEOUT;
    }
    return w.owner_died ? ERROR_SEM_OWNER_DIED : NO_ERROR;
}

APIRET DosReleaseMutexSem(HMTX hmtx) {
    auto s = find(hmtx, true);
    if (!s) return ERROR_INVALID_HANDLE;
    std::lock_guard lock(s->m);
    if (s->owner != os2emu::detail::current_tid()) return ERROR_NOT_OWNER;
    // Inner releases only count down: after three requests, the first two releases keep the mutex
    // owned.
    if (--s->count > 0) return NO_ERROR;
    if (s->queue.empty()) {
        s->owner = 0;
        return NO_ERROR;
    }
    Waiter* next = s->queue.front();
    s->queue.pop_front();
    s->owner = next->tid;
    s->count = 1;
    next->granted = true;
    // All waiters share one condition variable, so all are woken and those without a grant sleep
    // again. Waking a single thread could pick the wrong one and leave the new owner asleep.
    s->cv.notify_all();
    return NO_ERROR;
}

}  // extern "C"

namespace os2emu {

// Threads blocked on either kind of semaphore, or -1 for an unknown handle.
int sem_waiters(unsigned long handle) {
    std::shared_ptr<Sem> s;
    {
        std::lock_guard lock(g_table_mutex);
        auto it = table().find(ULONG(handle));
        if (it == table().end()) return -1;
        s = it->second;
    }
    std::lock_guard lock(s->m);
    return s->is_mutex ? int(s->queue.size()) : s->waiting;
}

}  // namespace os2emu
