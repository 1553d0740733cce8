// Threads that take no signal. While a BlockedSignals lives, the calling
// thread takes no signal, and a thread started meanwhile inherits that: its
// signals stay the caller's thread's. On Windows, which has no signal masks
// (the console control handler runs on a thread of its own), it does nothing.
#pragma once

#include <memory>

namespace tleconv {

class BlockedSignals {
 public:
  BlockedSignals();
  ~BlockedSignals();  // the calling thread's mask as it was
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace tleconv
