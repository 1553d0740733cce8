#include "console/terminal_guard_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/ending_flush.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

// Cancels a sequence cut short by a signal, then plain colours and a visible
// cursor.
constexpr char kRestoreBytes[] = "\x18\x1b[0m\x1b[?25h";

// What the signal handlers may use: plain data, set before the handlers are
// installed and only read by them.
struct SignalRestore {
  volatile sig_atomic_t active = 0;  // the terminal is ours and must be given back
  bool paintsScreen = true;          // standard output shows the painted screen
  bool echoesLine = true;            // standard error shows the edited line
  bool restoreTermios = false;       // the keyboard was put into raw mode
  struct termios saved {};
  struct termios raw {};
  int wakeWrite = -1;  // the self-pipe that wakes the keyboard's wait
  volatile sig_atomic_t repaint = 0;
};
SignalRestore gRestore;

// The signals that end the program, Ctrl+Z and the resize, in the order of
// the saved handlers.
constexpr int kEndingSignals = 4;
constexpr int kStopSignal = 4;
constexpr int kResizeSignal = 5;
constexpr int kHandledSignals[6] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH};

// Async-signal-safe: the precomputed bytes and tcsetattr only.
void giveTerminalBack() {
  if (gRestore.paintsScreen) writeStandardOutput(kRestoreBytes, sizeof kRestoreBytes - 1);
  if (gRestore.restoreTermios) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.saved);
}

void reraiseWithDefault(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
}

void wake() {
  if (gRestore.wakeWrite >= 0) {
    const char byte = 'w';
    [[maybe_unused]] const ssize_t ignored = ::write(gRestore.wakeWrite, &byte, 1);
  }
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT: the records converted so far written,
// the terminal given back, then the end by the signal's own default action,
// so the exit status is the signal's.
extern "C" void onEndingSignal(int signal) {
  const int savedErrno = errno;
  runEndingFlush();
  if (gRestore.active) {
    giveTerminalBack();
    // The shell's prompt then starts on the row below the cursor's (or below
    // the echoed line).
    if (gRestore.paintsScreen) {
      writeStandardOutput("\r\n", 2);
    } else if (gRestore.echoesLine) {
      writeStandardError("\r\n", 2);
    }
  }
  reraiseWithDefault(signal);
  errno = savedErrno;
}

// Ctrl+Z: give the terminal back while stopped; when continued, take it again
// and repaint everything (the shell has used the screen meanwhile).
extern "C" void onStop(int signal) {
  const int savedErrno = errno;
  if (gRestore.active) giveTerminalBack();
  reraiseWithDefault(signal);  // stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = onStop;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  ::sigaction(signal, &again, nullptr);
  if (gRestore.active && gRestore.restoreTermios) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.raw);
  gRestore.repaint = 1;
  wake();
  errno = savedErrno;
}

extern "C" void onResize(int) {
  const int savedErrno = errno;
  gRestore.repaint = 1;
  wake();
  errno = savedErrno;
}

}  // namespace

struct TerminalGuard::Previous {
  struct sigaction handlers[6] {};
  bool installed[6] = {};
};

TerminalGuard::TerminalGuard(EndingSignalsOnly)
    : rawKeys_(false), endingSignalsOnly_(true), previous_(std::make_unique<Previous>()) {
  gRestore.paintsScreen = false;
  gRestore.echoesLine = false;
  gRestore.active = 1;
  installSignals();
}

TerminalGuard::TerminalGuard(bool rawKeys, bool paintsScreen)
    : rawKeys_(rawKeys), previous_(std::make_unique<Previous>()) {
  gRestore.paintsScreen = paintsScreen;
  gRestore.echoesLine = !paintsScreen;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = pipeEnds[0];
    gRestore.wakeWrite = pipeEnds[1];
  }
  if (rawKeys_ && ::tcgetattr(STDIN_FILENO, &gRestore.saved) == 0) {
    // Keys one by one without echo; CR stays CR (Enter); no flow control so
    // Ctrl+S never freezes the screen; Ctrl+C keeps its signal.
    struct termios raw = gRestore.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    gRestore.raw = raw;
    gRestore.restoreTermios = true;
  }
  gRestore.active = 1;
  installSignals();
  if (gRestore.restoreTermios) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.raw);
}

TerminalGuard::~TerminalGuard() {
  if (!released_) {
    giveTerminalBack();
    gRestore.active = 0;
    restoreSignals();
  }
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (gRestore.wakeWrite >= 0) ::close(gRestore.wakeWrite);
  gRestore.wakeWrite = -1;
  gRestore.restoreTermios = false;
  gRestore.repaint = 0;
}

bool TerminalGuard::repaintRequested() const { return gRestore.repaint != 0; }

bool TerminalGuard::takeRepaintRequest() {
  const bool requested = gRestore.repaint != 0;
  gRestore.repaint = 0;
  return requested;
}

void TerminalGuard::release() {
  if (released_) return;
  if (gRestore.restoreTermios) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.saved);
  gRestore.active = 0;
  restoreSignals();
  released_ = true;
}

void TerminalGuard::installSignals() {
  // While one ending signal is handled the others wait, so the records are
  // never written by two handlers at once.
  sigset_t ending;
  sigemptyset(&ending);
  for (int i = 0; i < kEndingSignals; ++i) sigaddset(&ending, kHandledSignals[i]);
  const auto install = [this](int index, void (*handler)(int), const sigset_t& mask) {
    const int signal = kHandledSignals[index];
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0) return;
    // A signal ignored when the program started (nohup, a background job)
    // stays ignored.
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, &previous_->handlers[index]) == 0) previous_->installed[index] = true;
  };
  sigset_t none;
  sigemptyset(&none);
  for (int i = 0; i < kEndingSignals; ++i) install(i, onEndingSignal, ending);
  if (endingSignalsOnly_) return;
  if (rawKeys_) install(kStopSignal, onStop, none);
  install(kResizeSignal, onResize, none);
}

void TerminalGuard::restoreSignals() {
  for (int i = 0; i < 6; ++i) {
    if (previous_->installed[i]) ::sigaction(kHandledSignals[i], &previous_->handlers[i], nullptr);
    previous_->installed[i] = false;
  }
}

}  // namespace tleconv
