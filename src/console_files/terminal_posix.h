// The keyboard and display of a POSIX machine.
//
// On a terminal: raw keys through termios (no echo, CR as Enter, signals kept),
// cells painted with ANSI/VT sequences on the main screen, repaints of changed
// cells only, at most about 60 a second unless asked now, a repaint after
// SIGWINCH, BEL for the beep, and the terminal given back as found on every
// exit (normal end, SIGINT, SIGTERM, SIGHUP).
//
// Without a terminal: standard input's bytes are the keys, and standard output
// gets plain text lines: each row that scrolls off, and the final screen.
#pragma once

#include <memory>

#include "console_files/terminal.h"

namespace tleconv {

// The keyboard and display of this process's standard input and output.
class PosixTerminal {
 public:
  PosixTerminal();  // sets up the terminal when there is one
  ~PosixTerminal();  // gives it back
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  Keyboard& keyboard();
  Display& display();
  // 80, or 40 when standard output is a terminal narrower than 80 columns.
  int consoleWidth() const;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace tleconv
