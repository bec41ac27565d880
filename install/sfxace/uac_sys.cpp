#include "uac_sys.h"

#include <csignal>

#include "globals.h"

namespace sfxace {

void my_signalhandler(int sig_number) {
    (void)sig_number;
    user_break = 1;
}

void set_handler() { std::signal(SIGINT, my_signalhandler); }

}  // namespace sfxace
