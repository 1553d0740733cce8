/*
 * Spaces beeps by start times. A beep moves soundingUntil_ on and either writes BEL at once or
 * queues its start; queued ones sound only when soundDue is called, and nextDue tells when that
 * is.
 */
#include "console/beep_queue.h"

#include <algorithm>

#include "console/pause.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBeepLength{250};
constexpr milliseconds kBeepQueueLimit{1000};

}  // namespace

void BeepQueue::beep() {
  const auto now = Clock::now();
  const auto start = std::max(now, soundingUntil_);
  // Five calls at one instant, from quiet: starts at 0, 250, 500 and 750 ms are taken, the fifth,
  // at 1000, is dropped.
  if (start - now >= kBeepQueueLimit) return;  // a second of beeps is already waiting
  soundingUntil_ = start + kBeepLength;
  if (start == now) {
    writeStandardOutput("\a");
  } else {
    queued_.push_back(start);
  }
}

void BeepQueue::soundDue() {
  if (queued_.empty()) return;
  const auto now = Clock::now();
  // soundingUntil_ never moves back, so the front is the earliest start.
  while (!queued_.empty() && queued_.front() <= now) {
    writeStandardOutput("\a");
    queued_.pop_front();
  }
}

std::optional<BeepQueue::Clock::time_point> BeepQueue::nextDue() const {
  if (queued_.empty()) return std::nullopt;
  return queued_.front();
}

void BeepQueue::waitUntilQuiet() {
  for (;;) {
    soundDue();
    const auto now = Clock::now();
    if (now >= soundingUntil_) return;
    // With the queue empty, the last beep's end is still waited for.
    const auto until = queued_.empty() ? soundingUntil_ : std::min(queued_.front(), soundingUntil_);
    pauseFor(std::chrono::duration_cast<std::chrono::nanoseconds>(until - now));  // the loop looks again
  }
}

}  // namespace tleconv
