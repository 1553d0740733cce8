// Threads that take no signal. The program's signals (Ctrl+C, SIGTERM, a
// closed terminal) are handled on the main thread, where the terminal is
// restored and the records are kept; a helper thread must never be the one
// the system picks to deliver them to.
#pragma once

#include <functional>

namespace tleconv {

// Runs `start`, which starts a thread, with every signal blocked on the
// calling thread, so that the thread started inherits a mask that blocks
// them all; the caller's own mask is back as it was when this returns, also
// when `start` throws. Where the platform delivers no signals to threads
// (the Windows console's events come on a thread of their own), it just runs
// `start`.
void startWithoutSignals(const std::function<void()>& start);

}  // namespace tleconv
