// Thread start and end, thread ids and the runtime's clock.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "emu_internal.h"
#include "os2crt.h"

namespace crt {
namespace {

// Every thread gets at least this much stack, whatever smaller size is asked.
constexpr size_t kMinStack = 1u << 20;

// Carries the start function, its argument and the chosen thread id to the new thread;
// _beginthread allocates it and trampoline frees it.
struct Start {
    void (*fn)(void*);
    void* arg;
    ULONG tid;
};

void* trampoline(void* p) {
    std::unique_ptr<Start> s(static_cast<Start*>(p));
    os2emu::detail::adopt_tid(s->tid);
    auto fn = s->fn;
    auto arg = s->arg;
    // Freed before fn runs, so the block is not held for the whole life of the thread.
    s.reset();
    fn(arg);
    return nullptr;
}

long long now_ms() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

const long long g_start_ms = now_ms();

}  // namespace

int _beginthread(void (*start)(void*), void*, unsigned stack_size, void* arg) {
    if (!start) {
        errno = EINVAL;
        return -1;
    }
    size_t page = size_t(::sysconf(_SC_PAGESIZE));
    size_t size = stack_size < kMinStack ? kMinStack : size_t(stack_size);
    // Rounds up to whole pages: with 4096-byte pages, 1048577 becomes 1052672.
    size = (size + page - 1) / page * page;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return -1;
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = ::pthread_attr_setstacksize(&attr, size);
    auto s = std::make_unique<Start>(Start{start, arg, os2emu::detail::next_tid()});
    // Read before the thread starts, since trampoline may already have freed the block when
    // pthread_create returns.
    int tid = int(s->tid);
    pthread_t th;
    if (rc == 0) rc = ::pthread_create(&th, &attr, trampoline, s.get());
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    // The new thread owns the block from here; on the failure path above, s still frees it.
    s.release();
    return tid;
}

void _endthread() { ::pthread_exit(nullptr); }

int _gettid() { return int(os2emu::detail::current_tid()); }

long clock() { return long((now_ms() - g_start_ms) / (1000 / CLOCKS_PER_SEC_OS2)); }

}  // namespace crt
