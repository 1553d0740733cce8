/*
 * Runs the callback with signals blocked and restores the caller's mask on both ways out, by
 * return and by exception.
 */
#include <pthread.h>
#include <signal.h>

#include "base/thread_signals.h"

namespace tleconv {

void startWithoutSignals(const std::function<void()>& start) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  try {
    start();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace tleconv
