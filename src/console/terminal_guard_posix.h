// Takes the terminal for the program and gives it back as it was found.
//
// While a guard lives: the keyboard is in raw mode when asked (keys one by
// one, no echo, CR as Enter, no flow control, Ctrl+C keeps its signal);
// SIGINT, SIGTERM, SIGHUP and SIGQUIT write the records converted so far
// (base/ending_flush.h), give the terminal back (plain colours, a visible
// cursor, the saved settings) and then end the program by the signal's own
// default action; Ctrl+Z gives it back while stopped and takes it again when
// continued; SIGWINCH and SIGCONT ask for a repaint and wake the keyboard's
// wait. A signal that was ignored when the program started stays ignored.
//
// The end: release() once the display has written its own end, or the
// destructor, which also resets the colours and shows the cursor. Only one
// guard may live at a time (the signal handlers share one record).
//
// A guard for a screen that is not painted (`paintsScreen` false: plain text
// on standard output, the edited line echoed on standard error) writes no
// byte to standard output; an ending signal ends the echoed line with a new
// line on standard error instead. A guard for no terminal at all (plain text
// out, keys from a file or a pipe) only sees the ending signals through: the
// records written, then the signal's default action.
#pragma once

#include <memory>

namespace tleconv {

class TerminalGuard {
 public:
  explicit TerminalGuard(bool rawKeys, bool paintsScreen = true);
  struct EndingSignalsOnly {};
  explicit TerminalGuard(EndingSignalsOnly);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // True when the keyboard was put into raw mode (keys one by one).
  bool rawKeys() const { return rawKeys_; }
  // Becomes readable when a signal asks for a repaint; -1 when there is none.
  int wakeDescriptor() const { return wakeRead_; }
  // A resize or a return from Ctrl+Z came since the last takeRepaintRequest.
  bool repaintRequested() const;
  // Clears the request and says whether there was one.
  bool takeRepaintRequest();
  // Gives the keyboard its saved settings and the signals their previous
  // handlers; the output is the caller's to restore.
  void release();

 private:
  void installSignals();
  void restoreSignals();

  bool rawKeys_;
  bool endingSignalsOnly_ = false;
  bool released_ = false;
  int wakeRead_ = -1;
  struct Previous;
  std::unique_ptr<Previous> previous_;  // the handlers the guard replaced
};

}  // namespace tleconv
