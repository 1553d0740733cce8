// The keyboard and display of a POSIX machine.
//
// On a terminal: raw keys through termios (no echo, CR as Enter, signals kept),
// cells painted with ANSI/VT sequences on the main screen, repaints of changed
// cells only, at most about 60 a second unless asked now, a repaint after
// SIGWINCH, BEL for the beep, and the terminal given back as found on every
// exit (normal end, SIGINT, SIGTERM, SIGHUP).
//
// Without a terminal: standard input's bytes are the keys (LF, CR or CR LF is
// Enter; at its end a wait for a key gives kEndOfInput for ever), and standard
// output gets plain UTF-8 text lines without escape codes: each row as it
// scrolls off, the rows a clear takes away (up to the last non-blank one), and
// at the end the final screen up to its last non-blank row. There is no bell.
//
// Mixed cases: with the screen on a terminal and the keys from a file or pipe,
// the screen is painted and the keys are read as from a file (the terminal's
// settings are left alone). With the keys from a terminal and the text going
// to a file or pipe, the terminal keeps its own line editing and echo, and a
// line typed there is read as from a file.
//
// The beep: BEL, a quarter second each, queued behind each other up to one
// second in all; beeps beyond that are dropped, so the end never waits long.
#pragma once

#include <memory>

#include "console/terminal.h"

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
