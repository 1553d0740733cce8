// The console as plain UTF-8 text lines without escape codes, the transcript
// that goes to a standard output that is no terminal (a file or pipe): each
// row once and in order, as it scrolls off, when a prompt waits for a key
// (every row above the prompt's), when a clear takes it away, and at the end
// (the final screen up to its last non-blank row). The text goes out on
// standard output in blocks, and at least every tenth of a second while the
// program works.
//
// Plain C++ over the console's state: each platform's plain display keeps
// one and adds only its own manners (the keys, the echoed line, the signals).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace tleconv {

class PlainTranscript {
 public:
  using Clock = std::chrono::steady_clock;
  using Writer = std::function<void(std::string_view)>;
  using Now = std::function<Clock::time_point()>;

  // Onto standard output, timed by the steady clock.
  PlainTranscript();
  // Onto `write`, timed by `now` (a test's own clock).
  PlainTranscript(Writer write, Now now);
  ~PlainTranscript();  // writes what is still held back

  // The console was shown; `now` comes before a key is awaited. When a line's
  // editing begins, the rows above the prompt's row can no longer change (a
  // conversion's rows, its count among them, are done), so those not yet out
  // are written then, and whoever reads the transcript sees the outcome
  // before the answer is typed.
  void show(const ConsoleState& state, bool now);
  // The program is about to wait for something other than a key: what is
  // held back goes out, and no row is written before it is final.
  void showBeforeWait() { flush(); }
  // The line being edited is done: the next wait for a key begins a new one.
  void lineDone() { editing_ = false; }
  void rowScrolledOff(const Cell* cells, int width);
  void screenCleared(const ConsoleState& state);
  // The rows not yet out, then everything written; nothing after it.
  void finish(const ConsoleState& state);
  bool finished() const { return finished_; }

 private:
  // The rows not yet out above row `end`.
  void writeRowsBefore(const ConsoleState& state, int end);
  void writeScreenRows(const ConsoleState& state);
  void flush();

  Writer write_;
  Now now_;
  std::string script_;
  Clock::time_point lastFlushAt_{};
  bool finished_ = false;
  int rowsOut_ = 0;       // the screen's top rows already written (at a prompt)
  bool editing_ = false;  // a line is being edited: its rows are written as they scroll or at the end
};

}  // namespace tleconv
