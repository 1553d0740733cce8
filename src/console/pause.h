// The platform's pause: the calling thread waits a while, for the beep
// queue's wait until the beeps have sounded.
#pragma once

#include <chrono>

namespace tleconv {

// Waits about `length`, or less when a signal comes (POSIX): the caller looks
// again at what it waits for.
void pauseFor(std::chrono::nanoseconds length);

}  // namespace tleconv
