// The console as plain UTF-8 text lines without escape codes, for a standard
// output that is no terminal (a file or pipe): the plain transcript
// (plain_transcript.h). There is no bell.
//
// With the keys on a terminal (`keysFromTerminal`), they are read one by one
// in raw mode, the terminal taken by a TerminalGuard that writes nothing to
// standard output, and the line being edited is echoed on standard error
// (line_echo.h), so the person typing sees the prompt and the typed text
// while standard output stays the plain transcript. Otherwise nothing of any
// terminal is changed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/display_posix.h"
#include "console/line_echo.h"
#include "console/plain_transcript.h"
#include "console/terminal_guard_posix.h"

namespace tleconv {

class ScriptDisplay : public PosixDisplay {
 public:
  explicit ScriptDisplay(bool keysFromTerminal = false);

  void show(const ConsoleState& state, bool now) override { transcript_.show(state, now); }
  void showBeforeWait(const ConsoleState&) override { transcript_.showBeforeWait(); }
  void rowScrolledOff(const Cell* cells, int width) override { transcript_.rowScrolledOff(cells, width); }
  void screenCleared(const ConsoleState& state) override { transcript_.screenCleared(state); }
  void beep() override {}
  void waitForBeep() override {}
  void lineEdited(std::string_view prompt, std::string_view typed, bool done) override;
  void finish(const ConsoleState& state, std::string_view reasons) override;

  void catchUp() override;
  std::optional<Clock::time_point> nextDue() const override { return std::nullopt; }
  int wakeDescriptor() const override { return guard_ ? guard_->wakeDescriptor() : -1; }

  int consoleWidth() const override { return 80; }
  bool rawKeys() const override { return guard_ && guard_->rawKeys(); }

 private:
  std::unique_ptr<TerminalGuard> guard_;  // the terminal's keys, or only the ending signals
  std::optional<LineEcho> echo_;          // the edited line on standard error
  PlainTranscript transcript_;
};

}  // namespace tleconv
