// The keyboard and display of a Windows machine: this process's console, or
// its standard input and output when they are no console.
//
// With standard output on a console, the console is painted through the
// console API (WriteConsoleOutputW with character attributes, the same in
// conhost, Windows Terminal and wine), in colour unless NO_COLOR is set and
// not empty; TERM is not consulted. Otherwise it goes out as plain text
// lines. With standard input on a console the keys are its key events
// (ReadConsoleInputW); otherwise standard input's bytes are the keys as from
// a file (LF, CR or CR LF is Enter). Ctrl+C, Ctrl+Break and closing the
// window write the records held back (the ending flush, whose lock the
// terminal sets), give the console back and end the program with status 130
// (kExitInterrupted, base/exit_status.h).
//
// The console's modes, code pages, colours and cursor are given back as they
// were found on every way out.
#pragma once

#include <memory>

#include "console/terminal.h"

namespace tleconv {

struct WindowsTerminalSettings {
  bool colours = true;       // NO_COLOR is unset or empty
  bool waitAtEnd = false;    // started from Explorer: a key is awaited before the window closes
};
WindowsTerminalSettings windowsTerminalSettingsFromEnvironment();

class WindowsTerminal {
 public:
  explicit WindowsTerminal(WindowsTerminalSettings settings);
  ~WindowsTerminal();  // gives the console back
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  Keyboard& keyboard() { return *keyboard_; }
  Display& display() { return *display_; }
  // 80, or 40 when the console window is narrower than 80 columns at start.
  int consoleWidth() const { return width_; }

  // Whether standard input is a console (its keys are key events).
  static bool inputIsConsole();

 private:
  int width_ = 80;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace tleconv
