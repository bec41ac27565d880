// System values, hard-error switch, module release, memory, sleeping and the
// small thread ids.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "bsedos.h"
#include "emu_internal.h"
#include "os2emu.h"

namespace os2emu::detail {
namespace {

// Starts at 2 because 1 is kept for the process's main thread.
std::atomic<ULONG> g_next_tid{2};
// Zero means that this thread has no number yet.
thread_local ULONG t_tid = 0;

// Guards the set of blocks handed out by DosAllocMem.
std::mutex g_mem_mutex;
std::unordered_set<void*>& allocations() {
    static std::unordered_set<void*> set;
    return set;
}

std::atomic<ULONG> g_harderr{FERR_ENABLEHARDERR};

// Caps instead of cutting off the high bits: 8 GiB becomes 0xFFFFFFFF, where a plain cast to 32
// bits would give 0.
ULONG clamp32(unsigned long long v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(v); }

}  // namespace

// Yields the value before the increment, so the first call gets 2 and concurrent calls get
// different numbers.
ULONG next_tid() { return g_next_tid.fetch_add(1); }

// Acts on the calling thread only, so a new thread has to call it itself, and before its first
// current_tid(), which would otherwise use up another number.
void adopt_tid(ULONG tid) { t_tid = tid; }

ULONG current_tid() {
    // On Linux the main thread's kernel id equals the process id, which is how it is recognised.
    // Other threads without an adopted number draw one here and keep it.
    if (t_tid == 0) t_tid = ::syscall(SYS_gettid) == ::getpid() ? 1 : next_tid();
    return t_tid;
}

}  // namespace os2emu::detail

extern "C" {

// Fills one ULONG for each index from iStart to iLast, both included.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    using os2emu::detail::clamp32;
    if (iStart < 1 || iLast > QSV_MAX || iStart > iLast || !pBuf) return ERROR_INVALID_PARAMETER;
    // Indexes 5 to 7 need room for three values. The check comes before any write, so a short
    // buffer is left untouched.
    if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    ULONG* out = static_cast<ULONG*>(pBuf);
    // sysconf gives -1 for a value it cannot supply; the tests below turn that into a size of 0.
    long pages = ::sysconf(_SC_PHYS_PAGES), avail = ::sysconf(_SC_AVPHYS_PAGES), psize = ::sysconf(_SC_PAGESIZE);
    unsigned long long phys = pages > 0 ? (unsigned long long)pages * psize : 0;
    unsigned long long free = avail > 0 ? (unsigned long long)avail * psize : 0;
    for (ULONG i = iStart; i <= iLast; ++i) {
        // An index without a case below reports 0.
        ULONG v = 0;
        switch (i) {
            case QSV_MAX_PATH_LENGTH: v = CCHMAXPATH; break;
            case QSV_MAX_TEXT_SESSIONS: v = 16; break;
            case QSV_MAX_PM_SESSIONS: v = 16; break;
            case QSV_MAX_VDM_SESSIONS: v = 240; break;
            // Turns a drive letter into its number, counted from A as 1: 'C' - '@' is 3.
            case QSV_BOOT_DRIVE: v = ULONG(os2emu::boot_drive() - '@'); break;
            case QSV_DYN_PRI_VARIATION: v = 1; break;
            case QSV_MAX_WAIT: v = 3; break;
            case QSV_MIN_SLICE: v = 32; break;
            case QSV_MAX_SLICE: v = 248; break;
            case QSV_PAGE_SIZE: v = 4096; break;
            case QSV_VERSION_MAJOR: v = 20; break;
            case QSV_VERSION_MINOR: v = 45; break;
            case QSV_VERSION_REVISION: v = 0; break;
            case QSV_MS_COUNT: {
                // Milliseconds since the host started, wrapping as OS/2's count does.
                struct timespec ts;
                ::clock_gettime(CLOCK_MONOTONIC, &ts);
                // Whole seconds and the nanosecond rest are joined in 64 bits before the cast: 12
                // s and 345000000 ns give 12345.
                v = ULONG((unsigned long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
                break;
            }
            case QSV_TIME_LOW: v = ULONG((unsigned long long)::time(nullptr)); break;
            // The part of the seconds count above 32 bits, to be joined with QSV_TIME_LOW.
            case QSV_TIME_HIGH: v = ULONG((unsigned long long)::time(nullptr) >> 32); break;
            case QSV_TOTPHYSMEM: v = clamp32(phys); break;
            case QSV_TOTRESMEM: v = clamp32(phys / 16); break;
            case QSV_TOTAVAILMEM: v = clamp32(free); break;
            // Reports the free memory, but at most 512 MiB; the shared figure below stops at 256
            // MiB.
            case QSV_MAXPRMEM: v = clamp32(std::min(free, 512ull << 20)); break;
            case QSV_MAXSHMEM: v = clamp32(std::min(free, 256ull << 20)); break;
            case QSV_TIMER_INTERVAL: v = 310; break;  // tenths of a millisecond
            case QSV_MAX_COMP_LENGTH: v = CCHMAXPATHCOMP - 1; break;
        }
        // Results are packed from the start of the buffer, so the value for iStart lands in slot
        // 0.
        out[i - iStart] = v;
    }
    return NO_ERROR;
}

APIRET DosError(ULONG error) {
    if (error > (FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION)) return ERROR_INVALID_PARAMETER;
    // Nothing here ever pops up; the setting is only kept.
    os2emu::detail::g_harderr = error;
    return NO_ERROR;
}

APIRET DosReplaceModule(PCSZ, PCSZ, PCSZ) {
    // The host never locks a running program's file against replacement.
    return NO_ERROR;
}

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
    if (!ppb) return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    // The caller's pointer is already null at this point, so a refused request does not leave an
    // old address in it.
    if (cb == 0 || (flag & ~(PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_TILE | 0x0008u)) != 0)
        return ERROR_INVALID_PARAMETER;
    // OS/2 hands out whole pages of zeroes.
    void* p = std::calloc(1, cb);
    // Failure returns before anything is recorded, so a null pointer does not enter the set.
    if (!p) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard lock(os2emu::detail::g_mem_mutex);
    // DosFreeMem accepts only addresses recorded here.
    os2emu::detail::allocations().insert(p);
    *ppb = p;
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb) {
    {
        std::lock_guard lock(os2emu::detail::g_mem_mutex);
        // An unknown or already freed address is refused here and does not reach free(). The entry
        // goes before the memory does: in the other order, another thread could be given the same
        // address and have its new record erased.
        if (os2emu::detail::allocations().erase(pb) == 0) return ERROR_INVALID_ADDRESS;
    }
    std::free(pb);
    return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
    // A zero sleep gives up the rest of the time slice without a timed wait.
    if (msec == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return NO_ERROR;
}

APIRET DosBeep(ULONG freq, ULONG) {
    // The range OS/2 accepts; there is no speaker to sound.
    if (freq < 0x25 || freq > 0x7FFF) return ERROR_INVALID_FREQUENCY;
    return NO_ERROR;
}

}  // extern "C"
