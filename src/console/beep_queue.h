// The terminal's beep: BEL, a quarter second each, queued behind each other up
// to one second in all; beeps beyond that are dropped, so thousands of 0x07
// bytes never make the end wait for hours.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

namespace tleconv {

class BeepQueue {
 public:
  using Clock = std::chrono::steady_clock;

  // Sounds a beep now when none is sounding, or queues it behind the others.
  void beep();
  // Sounds the queued beeps whose time has come.
  void soundDue();
  // When the next queued beep is due; nothing when none is queued.
  std::optional<Clock::time_point> nextDue() const;
  // Returns once no beep is sounding any more, sounding the queued ones on time.
  void waitUntilQuiet();

 private:
  Clock::time_point soundingUntil_{};
  std::deque<Clock::time_point> queued_;
};

}  // namespace tleconv
