#include "base/thread_signals.h"

namespace tleconv {

// The console's control events come on a thread the system starts for them;
// no signal mask is inherited, so there is nothing to block.
void startWithoutSignals(const std::function<void()>& start) { start(); }

}  // namespace tleconv
