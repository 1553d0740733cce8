// The console as plain UTF-8 text lines without escape codes, for a standard
// output that is no terminal (a file or pipe): each row as it scrolls off,
// the rows a clear takes away (up to the last non-blank one), and at the end
// the final screen up to its last non-blank row. The text goes out in blocks,
// and at least every tenth of a second while the program works. There is no
// bell, and nothing of the terminal is changed.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "console/posix_display.h"

namespace tleconv {

class ScriptDisplay : public PosixDisplay {
 public:
  ScriptDisplay();
  ~ScriptDisplay() override;  // writes what is still held back

  void show(const ConsoleState& state, bool now) override;
  void rowScrolledOff(const Cell* cells, int width) override;
  void screenCleared(const ConsoleState& state) override;
  void beep() override {}
  void waitForBeep() override {}
  void finish(const ConsoleState& state) override;

  void catchUp() override {}
  std::optional<Clock::time_point> nextDue() const override { return std::nullopt; }
  int wakeDescriptor() const override { return -1; }

  int consoleWidth() const override { return 80; }
  bool rawKeys() const override { return false; }

 private:
  void writeScreenRows(const ConsoleState& state);
  void flush();

  std::string script_;
  Clock::time_point lastFlushAt_{};
  bool finished_ = false;
};

}  // namespace tleconv
