// The keyboard and display of a POSIX machine: this process's standard input
// and output.
//
// With standard output on a terminal that can show it, the console is
// painted there (terminal_display_posix.h), in colour unless NO_COLOR is set
// and not empty. Otherwise (no terminal, or TERM unset, empty or "dumb") it
// goes out as plain text lines (script_display_posix.h). With standard input
// on a terminal the keys are read one by one in raw mode, and when the screen
// is not painted the line being edited is echoed on standard error; otherwise
// standard input's bytes are the keys as from a file (LF, CR or CR LF is
// Enter; raw_keyboard_posix.h).
#pragma once

#include <memory>

#include "console/display_posix.h"
#include "console/raw_keyboard_posix.h"
#include "console/terminal.h"

namespace tleconv {

// What the environment says about the terminal.
struct TerminalSettings {
  bool paintable = true;  // TERM names a terminal that can be painted (not unset, empty or "dumb")
  bool colours = true;    // NO_COLOR is unset or empty
};
TerminalSettings terminalSettingsFromEnvironment();

// The display for this process's standard output: a painted terminal when it
// is one that can be painted, plain text lines otherwise. `inputIsTerminal`:
// standard input is a terminal, whose keys are read raw.
std::unique_ptr<PosixDisplay> makeStandardOutputDisplay(bool inputIsTerminal, TerminalSettings settings);

class PosixTerminal {
 public:
  PosixTerminal();  // sets up the terminal when there is one
  ~PosixTerminal();  // gives it back
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  Keyboard& keyboard() { return *keyboard_; }
  Display& display() { return *display_; }
  // 80, or 40 when standard output is a terminal narrower than 80 columns.
  int consoleWidth() const { return display_->consoleWidth(); }

 private:
  std::unique_ptr<PosixDisplay> display_;
  std::unique_ptr<RawKeyboard> keyboard_;  // waits on the display, so it goes first
};

}  // namespace tleconv
