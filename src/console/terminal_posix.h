// The keyboard and display of a POSIX machine: this process's standard input
// and output.
//
// With standard output on a terminal, the console is painted there
// (terminal_display.h); otherwise it goes out as plain text lines
// (script_display.h). With both ends on the terminal, the keys are read one
// by one in raw mode; otherwise standard input's bytes are the keys as from a
// file (LF, CR or CR LF is Enter), and a terminal on the keyboard's side
// keeps its own line editing and echo (raw_keyboard.h).
#pragma once

#include <memory>

#include "console/posix_display.h"
#include "console/raw_keyboard.h"
#include "console/terminal.h"

namespace tleconv {

// The display for this process's standard output: a painted terminal when it
// is one, plain text lines otherwise. `inputIsTerminal`: standard input is a
// terminal too.
std::unique_ptr<PosixDisplay> makeStandardOutputDisplay(bool inputIsTerminal);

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
