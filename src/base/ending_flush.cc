/*
 * Keeps one flush and one optional lock in atomics; registering and running the flush both happen
 * inside an EndingFlushHold.
 */
#include "base/ending_flush.h"

#include <atomic>

namespace tleconv {
namespace {

// Read by signal handlers: lock-free atomics only.
std::atomic<EndingFlushLock*> gLock{nullptr};
std::atomic<EndingFlush*> gFlush{nullptr};
static_assert(std::atomic<EndingFlush*>::is_always_lock_free);

}  // namespace

void setEndingFlushLock(EndingFlushLock* lock) noexcept { gLock.store(lock); }

// The pointer is loaded once and kept, so the destructor unlocks the lock taken here even if gLock
// has changed since.
EndingFlushHold::EndingFlushHold() noexcept : lock_(gLock.load()) {
  if (lock_ != nullptr) lock_->lock();
}

EndingFlushHold::~EndingFlushHold() {
  if (lock_ != nullptr) lock_->unlock();
}

void registerEndingFlush(EndingFlush* flush) noexcept {
  EndingFlushHold hold;
  gFlush.store(flush);
}

void runEndingFlush() noexcept {
  EndingFlushHold hold;
  if (EndingFlush* flush = gFlush.load()) flush->flushBeforeEnd();
}

}  // namespace tleconv
