/*
 * Blocks signals for the calling thread and later restores the saved mask, so an object must be
 * destroyed on the thread that made it.
 */
#include <pthread.h>
#include <signal.h>

#include "base/signal_mask.h"

namespace tleconv {

struct BlockedSignals::Saved {
  sigset_t previous;
};

BlockedSignals::BlockedSignals() : saved_(std::make_unique<Saved>()) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved_->previous);
}

BlockedSignals::~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &saved_->previous, nullptr); }

}  // namespace tleconv
