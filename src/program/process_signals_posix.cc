/*
 * Ignores two signals process-wide, so the write call itself returns the error.
 */
#include <csignal>

#include "program/process_signals.h"

namespace tleconv {

void setProcessSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tleconv
