// The console painted on a terminal with ANSI/VT sequences, on the main
// screen: the first paint pushes what the shell showed up into the terminal's
// history, later ones repaint only the cells that changed, at most about 60
// times a second unless asked now; a resize or a return from Ctrl+Z repaints
// everything (also while a key is awaited); BEL sounds the beep. The
// terminal is taken by a TerminalGuard and given back as found on every exit.
// Without colours (NO_COLOR) the cells are painted in the terminal's default
// colours: the same characters and layout.
#pragma once

#include <chrono>
#include <optional>

#include "console/beep_queue.h"
#include "console/console.h"
#include "console/display_posix.h"
#include "console/screen_renderer.h"
#include "console/terminal_guard_posix.h"

namespace tleconv {

class TerminalDisplay : public PosixDisplay {
 public:
  // `rawKeys`: the keys come from the terminal too, and are read one by one.
  // `colours`: the cells' colour attributes are painted.
  explicit TerminalDisplay(bool rawKeys, bool colours = true);

  void show(const ConsoleState& state, bool now) override;
  void rowScrolledOff(const Cell* cells, int width) override;
  void beep() override;
  void waitForBeep() override;
  void finish(const ConsoleState& state, std::string_view reasons) override;

  void catchUp() override;
  std::optional<Clock::time_point> nextDue() const override;
  int wakeDescriptor() const override { return guard_.wakeDescriptor(); }

  int consoleWidth() const override { return width_; }
  bool rawKeys() const override { return guard_.rawKeys(); }

 private:
  void paint(const ConsoleState& state);

  TerminalGuard guard_;
  int width_ = 80;
  bool colours_ = true;
  ShownScreen shown_;
  bool started_ = false;
  bool finished_ = false;
  ConsoleState lastShown_{80};  // what the last paint showed, for a repaint while a key is awaited
  bool haveLastShown_ = false;
  Clock::time_point lastPaintAt_{};
  BeepQueue beeps_;
};

}  // namespace tleconv
