#pragma once

namespace sfxace {

// Installs my_signalhandler for the interrupt signal.
void set_handler();
// Only records the break: the extraction loop reports it and stops at its
// next check, outside the signal.
void my_signalhandler(int sig_number);

}  // namespace sfxace
