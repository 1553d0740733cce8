#include "console/pause.h"

#include <time.h>

namespace tleconv {

void pauseFor(std::chrono::nanoseconds length) {
  if (length.count() <= 0) return;
  timespec pause{static_cast<time_t>(length.count() / 1000000000), static_cast<long>(length.count() % 1000000000)};
  ::nanosleep(&pause, nullptr);  // woken early by a signal: the caller looks again
}

}  // namespace tleconv
