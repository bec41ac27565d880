#pragma once

#include <atomic>
#include <csignal>

namespace sfxace {

// Installs my_signalhandler for the interrupt signal and for the request to
// terminate (SIGTERM, from a service manager or `timeout`).
void set_handler();
// An interrupt only records the break: the extraction loop reports it and
// stops at its next check, outside the signal. A termination request ends the
// process at once unless a destination file is being written; then the loop
// stops at its next check, removes the cut-short file and ends the process
// (end_after_signal).
void my_signalhandler(int sig_number);

// Set by the termination request; cancel() stops the loop without a message.
extern std::atomic<int> term_pending;
// 1 from just before a destination file is opened until the loop is done with
// it (handed on to be closed and dated, or removed when cut short).
extern std::atomic<int> dest_open;
// 1 while written files wait to be closed and dated by the loop's helper
// thread; a termination request then waits for them too.
extern std::atomic<int> files_finishing;

// Ends the process as the termination request would have, so that the parent
// sees the signal.
[[noreturn]] void end_after_signal();

}  // namespace sfxace
