// Anchor blocks, message queues, sent and posted messages, timers and the
// synthesized WM_PAINT.
#include <algorithm>

#include "pmint.h"
#include "pmscreen.h"

namespace pm {

namespace {
thread_local Queue* tls_queue = nullptr;
thread_local HAB tls_hab = 0;

// A thread that ends with its queue still there takes the queue and its
// windows along, so that nobody waits on it for ever.
struct QueueGuard {
    bool armed = false;
    ~QueueGuard() {
        if (tls_queue) WinDestroyMsgQueue(tls_queue->hmq);
    }
};
thread_local QueueGuard tls_guard;
}  // namespace

Queue* my_queue() { return tls_queue; }

void notify_queue(Queue* q) {
    if (q) q->cv.notify_all();
}

void notify_all_queues() {
    for (auto& [h, q] : state().queues) q->cv.notify_all();
}

MRESULT call_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP proc;
    {
        auto& s = state();
        Lock lk(s.m);
        Window* w = find(hwnd);
        if (!w || !w->proc) return 0;
        proc = w->proc;
    }
    return proc(hwnd, msg, mp1, mp2);
}

bool process_one_sent(Lock& lk, Queue* q) {
    if (!q || q->sent.empty()) return false;
    SentMsg* sm = q->sent.front();
    q->sent.pop_front();
    q->in_send++;
    lk.unlock();
    MRESULT r = sm->fn ? sm->fn() : call_proc(sm->hwnd, sm->msg, sm->mp1, sm->mp2);
    lk.lock();
    q->in_send--;
    sm->result = r;
    sm->done = true;
    sm->wake->notify_all();
    return true;
}

// Hands sm to the target queue and waits for its answer, serving messages
// sent to this thread meanwhile so that two threads sending to each other
// cannot lock up.
static MRESULT send_and_wait(Lock& lk, Queue* target, SentMsg& sm) {
    Queue* me = tls_queue;
    std::condition_variable local;
    sm.wake = me ? &me->cv : &local;
    target->sent.push_back(&sm);
    target->cv.notify_all();
    while (!sm.done) {
        if (process_one_sent(lk, me)) continue;
        sm.wake->wait(lk);
    }
    return sm.result;
}

bool run_on_owner(HWND hwnd, const std::function<MRESULT()>& fn, MRESULT* result) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w || !w->queue || w->queue == tls_queue) return false;
    SentMsg sm;
    sm.hwnd = hwnd;
    sm.fn = fn;
    *result = send_and_wait(lk, w->queue, sm);
    return true;
}

static bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (first || last) {
        if (first <= last ? (m.msg < first || m.msg > last) : (m.msg > last && m.msg < first)) return false;
    }
    if (!filter) return true;
    for (Window* w = find(m.hwnd); w && w->hwnd > HWND_OBJECT; w = find(w->parent))
        if (w->hwnd == filter) return true;
    return false;
}

static bool paintable(const Window* w) { return !w->destroying && !w->invalid.empty() && visible_on_screen(w); }

// The next message for queue q by PM's order: sent messages (handled here),
// posted messages, input, timers, paint.
static bool next_message(Lock& lk, Queue* q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove,
                         bool wait) {
    auto& s = state();
    for (;;) {
        while (process_one_sent(lk, q)) {
        }
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (!matches(*it, filter, first, last)) continue;
            *out = *it;
            if (remove) q->posted.erase(it);
            return true;
        }
        while (!s.sysq.empty()) {
            InputEvent ev = s.sysq.front();
            QMSG m{};
            if (!route_input(ev, &m)) {
                if (!ev.key) s.pointer = ev.pt;  // the pointer moves even where no window takes it
                s.sysq.pop_front();
                continue;
            }
            Window* tw = find(m.hwnd);
            if (tw->queue != q) {
                notify_queue(tw->queue);
                break;
            }
            if (!matches(m, filter, first, last)) break;
            m.time = now_ms();
            m.ptl = s.pointer;
            if (remove) {
                s.sysq.pop_front();
                input_delivered(ev, m);
                if (ev.key) translate_accel(ev, &m);
            }
            *out = m;
            return true;
        }
        auto now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (auto& t : s.timers) {
            if (t.queue != q) continue;
            QMSG m{t.hwnd, WM_TIMER, MPFROMSHORT(t.id), 0, now_ms(), s.pointer, 0};
            if (!matches(m, filter, first, last)) continue;
            if (t.due <= now) {
                if (remove) t.due = now + std::chrono::milliseconds(t.interval);
                *out = m;
                return true;
            }
            next = std::min(next, t.due);
        }
        for (auto& [h, w] : s.windows) {
            if (w->queue != q || !paintable(w.get())) continue;
            // Parents paint before their children.
            bool parent_first = false;
            for (Window* a = find(w->parent); a && a->hwnd > HWND_OBJECT; a = find(a->parent))
                if (a->queue == q && paintable(a)) parent_first = true;
            if (parent_first) continue;
            QMSG m{h, WM_PAINT, 0, 0, now_ms(), s.pointer, 0};
            if (!matches(m, filter, first, last)) continue;
            *out = m;
            return true;
        }
        if (!wait) return false;
        ++q->waiting;
        if (next == Clock::time_point::max())
            q->cv.wait(lk);
        else
            q->cv.wait_until(lk, next);
        --q->waiting;
    }
}

}  // namespace pm

using namespace pm;

// ---- Anchor blocks and queues ---------------------------------------------

HAB WinInitialize(ULONG) {
    pm_screen_start();
    auto& s = state();
    Lock lk(s.m);
    if (!tls_hab) tls_hab = s.next_hab++;
    return tls_hab;
}

BOOL WinTerminate(HAB hab) {
    auto& s = state();
    Lock lk(s.m);
    if (!hab || hab != tls_hab) return FALSE;
    s.hab_queue.erase(hab);
    tls_hab = 0;
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
    auto& s = state();
    Lock lk(s.m);
    if (!hab || hab != tls_hab || tls_queue) return 0;
    auto q = std::make_unique<Queue>();
    q->hmq = s.next_hmq++;
    q->hab = hab;
    tls_queue = q.get();
    tls_guard.armed = true;  // makes sure the guard exists on this thread
    s.hab_queue[hab] = q.get();
    HMQ h = q->hmq;
    s.queues[h] = std::move(q);
    return h;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    auto& s = state();
    Lock lk(s.m);
    auto it = s.queues.find(hmq);
    if (it == s.queues.end() || it->second.get() != tls_queue) return FALSE;
    Queue* q = it->second.get();
    // The windows of the queue go with it, top-most ancestors first.
    std::vector<HWND> mine;
    for (auto& [h, w] : s.windows)
        if (w->queue == q && !w->destroying) {
            Window* p = find(w->parent);
            if (!p || p->queue != q) mine.push_back(h);
        }
    lk.unlock();
    for (HWND h : mine) WinDestroyWindow(h);
    lk.lock();
    while (process_one_sent(lk, q)) {
    }
    std::erase_if(s.timers, [&](const Timer& t) { return t.queue == q; });
    for (auto& [h, w] : s.windows)
        if (w->queue == q) w->queue = nullptr;
    s.hab_queue.erase(q->hab);
    tls_queue = nullptr;
    s.queues.erase(it);
    return TRUE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    return w && w->queue ? w->queue->hab : 0;
}

// ---- Messages -------------------------------------------------------------

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    auto& s = state();
    Lock lk(s.m);
    Queue* q = tls_queue;
    if (!q || !pqmsg) return FALSE;
    next_message(lk, q, pqmsg, hwndFilter, first, last, true, true);
    return pqmsg->msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
    auto& s = state();
    Lock lk(s.m);
    Queue* q = tls_queue;
    if (!q || !pqmsg) return FALSE;
    return next_message(lk, q, pqmsg, hwndFilter, first, last, (fl & PM_REMOVE) != 0, false);
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (!pqmsg || !pqmsg->hwnd) return 0;
    {
        auto& s = state();
        Lock lk(s.m);
        Window* w = find(pqmsg->hwnd);
        if (!w || w->queue != tls_queue) return 0;
    }
    return call_proc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

static BOOL post_to(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!q) return FALSE;
    q->posted.push_back(QMSG{hwnd, msg, mp1, mp2, now_ms(), state().pointer, 0});
    q->cv.notify_all();
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = state();
    Lock lk(s.m);
    if (!hwnd) return post_to(tls_queue, 0, msg, mp1, mp2);
    Window* w = find_live(hwnd);
    return w ? post_to(w->queue, hwnd, msg, mp1, mp2) : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = state();
    Lock lk(s.m);
    auto it = s.queues.find(hmq);
    return it == s.queues.end() ? FALSE : post_to(it->second.get(), 0, msg, mp1, mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    if (!w || !w->queue) return 0;
    if (w->queue == tls_queue) {
        lk.unlock();
        return call_proc(hwnd, msg, mp1, mp2);
    }
    SentMsg sm;
    sm.hwnd = hwnd;
    sm.msg = msg;
    sm.mp1 = mp1;
    sm.mp2 = mp2;
    return send_and_wait(lk, w->queue, sm);
}

BOOL WinInSendMsg(HAB) {
    auto& s = state();
    Lock lk(s.m);
    return tls_queue && tls_queue->in_send > 0;
}

// ---- Timers ---------------------------------------------------------------

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    auto& s = state();
    Lock lk(s.m);
    Queue* q = nullptr;
    if (hwnd) {
        Window* w = find_live(hwnd);
        if (!w || !w->queue) return 0;
        q = w->queue;
        for (auto& t : s.timers)
            if (t.hwnd == hwnd && t.id == idTimer) {
                t.interval = dtTimeout;
                t.due = Clock::now() + std::chrono::milliseconds(dtTimeout);
                return idTimer;
            }
    } else {
        q = tls_queue;
        if (!q) {
            auto it = s.hab_queue.find(hab);
            q = it == s.hab_queue.end() ? nullptr : it->second;
        }
        if (!q) return 0;
    }
    if ((LONG)s.timers.size() >= sysvalue(SV_CTIMERS)) return 0;
    if (!hwnd) {
        // Window-less timers get ids of the system's own, above the
        // application's range.
        auto used = [&](ULONG id) {
            return std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
        };
        do {
            idTimer = s.next_timer++;
            if (s.next_timer > 0xFFFF) s.next_timer = TID_USERMAX + 1;
        } while (used(idTimer));
    } else if (idTimer == 0 || idTimer > TID_USERMAX) {
        return 0;
    }
    s.timers.push_back(Timer{q, hwnd, idTimer, dtTimeout, Clock::now() + std::chrono::milliseconds(dtTimeout)});
    q->cv.notify_all();
    return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    auto& s = state();
    Lock lk(s.m);
    auto n = std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
    return n ? TRUE : FALSE;
}
