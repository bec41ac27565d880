#include "uac_sys.h"

#include <cstdlib>

#include "globals.h"

namespace sfxace {

// Shared by the handler, the loop and the loop's helper thread.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free flags");
std::atomic<int> term_pending{0};
std::atomic<int> dest_open{0};
std::atomic<int> files_finishing{0};

namespace {
// Inside the handler the signal is held until the handler returns, and then
// ends the process.
void terminate_by_default() {
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
}
}  // namespace

void end_after_signal() {
    terminate_by_default();
    std::_Exit(128 + SIGTERM);  // only if the signal could not end it
}

void my_signalhandler(int sig_number) {
    if (sig_number == SIGTERM) {
        term_pending = 1;
        // Nothing half-written: nothing to clean up, and no dialog or script
        // may hold the process up.
        if (!dest_open && !files_finishing) terminate_by_default();
        return;
    }
    user_break = 1;
}

void set_handler() {
    std::signal(SIGINT, my_signalhandler);
    std::signal(SIGTERM, my_signalhandler);
}

}  // namespace sfxace
