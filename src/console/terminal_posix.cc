#include "console/terminal_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/screen_renderer.h"

namespace tleconv {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A lone Esc is Esc once no further byte has come within this delay.
constexpr milliseconds kEscapeDelay{50};
// While the program works, the screen is repainted at most 60 times a second.
constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / 60);
// A beep lasts a quarter second; beeps queue behind each other, but never
// more than a second of them, so thousands of 0x07 bytes never make the end
// wait for hours.
constexpr milliseconds kBeepLength{250};
constexpr milliseconds kBeepQueueLimit{1000};
// A script's text goes out in blocks, and at least this often while the
// program works.
constexpr std::size_t kScriptBlock = 64 * 1024;
constexpr milliseconds kScriptFlushInterval{100};

// Cancels a sequence cut short by a signal, then plain colours and a visible
// cursor. Shared by the signal handlers, the end and the destructor.
constexpr char kRestoreBytes[] = "\x18\x1b[0m\x1b[?25h";

// What the signal handlers may use: plain data, set before the handlers are
// installed and only read by them.
struct SignalRestore {
  volatile sig_atomic_t active = 0;  // the terminal is ours and must be given back
  bool restoreOutput = false;        // colours and cursor were changed
  bool restoreTermios = false;       // the keyboard was put into raw mode
  struct termios saved {};
  struct termios raw {};
  int wakeWrite = -1;  // the self-pipe that wakes the keyboard's wait
  volatile sig_atomic_t resized = 0;
};
SignalRestore gRestore;

// The signals that end the program and those after which it repaints.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void writeIgnoringErrors(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, 1000) <= 0) return;  // a stuck reader: drop the rest
    } else {
      return;  // the output is gone (a closed pipe, a full disk): nothing to do
    }
  }
}

void writeAll(std::string_view bytes) { writeIgnoringErrors(STDOUT_FILENO, bytes.data(), bytes.size()); }

// Async-signal-safe: the precomputed bytes and tcsetattr only.
void giveTerminalBack() {
  if (gRestore.restoreOutput) writeIgnoringErrors(STDOUT_FILENO, kRestoreBytes, sizeof kRestoreBytes - 1);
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

// SIGINT, SIGTERM, SIGHUP: give the terminal back, then end by the signal's
// own default action, so the exit status is the signal's.
extern "C" void onEndingSignal(int signal) {
  const int savedErrno = errno;
  if (gRestore.active) {
    giveTerminalBack();
    // The shell's prompt then starts on the row below the cursor's.
    if (gRestore.restoreOutput) writeIgnoringErrors(STDOUT_FILENO, "\r\n", 2);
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
  gRestore.resized = 1;
  wake();
  errno = savedErrno;
}

extern "C" void onResize(int) {
  const int savedErrno = errno;
  gRestore.resized = 1;
  wake();
  errno = savedErrno;
}

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

TerminalSize outputSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

}  // namespace

struct PosixTerminal::Parts : Keyboard, Display {
  Parts();
  ~Parts() override;

  // Keyboard
  Key readKey() override;
  // Display
  void show(const ConsoleState& state, bool now) override;
  void rowScrolledOff(const Cell* cells, int width) override;
  void screenCleared(const ConsoleState& state) override;
  void beep() override;
  void waitForBeep() override;
  void finish(const ConsoleState& state) override;

  void installSignals();
  void restoreSignals();
  void paint(const ConsoleState& state);
  void repaintAfterSignal();
  void soundDueBeeps();
  void writeScreenRows(const ConsoleState& state);
  void flushScript();

  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool rawKeys = false;  // both ends are the terminal: keys one by one, no echo
  int width = 80;

  // The keyboard.
  KeyDecoder decoder;
  bool inputEnded = false;
  Clock::time_point lastByteAt{};
  int wakeRead = -1;

  // The display on a terminal.
  ShownScreen shown;
  bool started = false;
  bool finished = false;
  ConsoleState lastShown{80};  // what the last paint showed, for a repaint while a key is awaited
  bool haveLastShown = false;
  Clock::time_point lastPaintAt{};

  // The display without a terminal.
  std::string script;
  Clock::time_point lastFlushAt{};

  // The beep.
  Clock::time_point soundingUntil{};
  std::deque<Clock::time_point> queuedBeeps;

  struct sigaction previous[5] {};  // INT, TERM, HUP, TSTP, WINCH
  bool installed[5] = {};
};

PosixTerminal::Parts::Parts()
    : inputIsTerminal(::isatty(STDIN_FILENO) == 1),
      outputIsTerminal(::isatty(STDOUT_FILENO) == 1),
      rawKeys(inputIsTerminal && outputIsTerminal),
      decoder(rawKeys ? KeyDecoder::Source::kTerminal : KeyDecoder::Source::kStream) {
  if (outputIsTerminal) {
    const TerminalSize size = outputSize();
    // A terminal narrower than the screen is the counterpart of a 40-column mode.
    if (size.columns > 0 && size.columns < 80) width = 40;
  }
  lastShown = ConsoleState(width);
  script.reserve(outputIsTerminal ? 0 : kScriptBlock);

  if (!outputIsTerminal) return;  // a script: nothing of the terminal is changed

  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = pipeEnds[0];
    gRestore.wakeWrite = pipeEnds[1];
  }
  gRestore.restoreOutput = outputIsTerminal;
  if (rawKeys && ::tcgetattr(STDIN_FILENO, &gRestore.saved) == 0) {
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

PosixTerminal::Parts::~Parts() {
  if (!finished) {
    if (outputIsTerminal) {
      giveTerminalBack();
    } else {
      flushScript();
    }
    gRestore.active = 0;
    restoreSignals();
  }
  if (wakeRead >= 0) ::close(wakeRead);
  if (gRestore.wakeWrite >= 0) ::close(gRestore.wakeWrite);
  gRestore.wakeWrite = -1;
  gRestore.restoreOutput = false;
  gRestore.restoreTermios = false;
  gRestore.resized = 0;
}

void PosixTerminal::Parts::installSignals() {
  const auto install = [this](int index, int signal, void (*handler)(int)) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0) return;
    // A signal ignored when the program started (nohup, a background job)
    // stays ignored.
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, &previous[index]) == 0) installed[index] = true;
  };
  for (int i = 0; i < 3; ++i) install(i, kEndingSignals[i], onEndingSignal);
  if (rawKeys) install(3, SIGTSTP, onStop);
  if (outputIsTerminal) install(4, SIGWINCH, onResize);
}

void PosixTerminal::Parts::restoreSignals() {
  constexpr int kSignals[5] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH};
  for (int i = 0; i < 5; ++i) {
    if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

Key PosixTerminal::Parts::readKey() {
  char bytes[4096];
  for (;;) {
    if (decoder.hasKey()) return decoder.takeKey();
    if (inputEnded) return Key{KeyKind::kEndOfInput, 0};
    repaintAfterSignal();
    soundDueBeeps();

    // Wait for a byte, for the end of an escape sequence's delay, for the
    // next queued beep, or for a signal's wake-up.
    int timeout = -1;
    const auto now = Clock::now();
    if (decoder.awaitingSequence()) {
      const auto left = lastByteAt + kEscapeDelay - now;
      if (left <= Clock::duration::zero()) {
        decoder.timeout();
        continue;
      }
      timeout = static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
    }
    if (!queuedBeeps.empty()) {
      const auto left = std::chrono::ceil<milliseconds>(queuedBeeps.front() - now).count();
      const int beepTimeout = static_cast<int>(std::max<long long>(left, 0));
      timeout = timeout < 0 ? beepTimeout : std::min(timeout, beepTimeout);
    }
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = ::poll(waits, wakeRead >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      inputEnded = true;  // no way to wait for a key: there will be none
      decoder.timeout();
      continue;
    }
    if (ready == 0) continue;  // a delay ran out: the loop looks again
    if (wakeRead >= 0 && (waits[1].revents & POLLIN) != 0) {
      char drain[64];
      while (::read(wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
      const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (count > 0) {
        lastByteAt = Clock::now();
        for (ssize_t i = 0; i < count; ++i) decoder.feed(static_cast<std::uint8_t>(bytes[i]));
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // The end of standard input (or a terminal hung up): an Esc still
        // pending is a key, and then no key will ever come.
        inputEnded = true;
        decoder.timeout();
      }
    }
  }
}

void PosixTerminal::Parts::show(const ConsoleState& state, bool now) {
  soundDueBeeps();
  if (!outputIsTerminal) {
    if (now || Clock::now() - lastFlushAt >= kScriptFlushInterval) flushScript();
    return;
  }
  if (now || gRestore.resized || Clock::now() - lastPaintAt >= kFrameInterval) paint(state);
}

void PosixTerminal::Parts::paint(const ConsoleState& state) {
  std::string out;
  if (!started || gRestore.resized) {
    gRestore.resized = 0;
    TerminalSize size = outputSize();
    if (size.rows <= 0 || size.columns <= 0) size = {kScreenRows, state.width};
    if (!started) {
      // The first paint: what the shell showed is pushed up into the
      // terminal's history, then every cell is painted explicitly.
      out += "\x1b[0m";
      out += "\x1b[" + std::to_string(size.rows) + ";1H";
      out.append(static_cast<std::size_t>(size.rows), '\n');
      started = true;
    } else {
      out += "\x1b[0m";  // after a resize the terminal's cells are anyone's guess
    }
    out += "\x1b[H\x1b[2J";
    shown.reset(std::min(size.rows, kScreenRows), std::min(size.columns, state.width));
  }
  out += renderDifference(shown, state);
  writeAll(out);
  lastPaintAt = Clock::now();
  lastShown.cells = state.cells;
  lastShown.row = state.row;
  lastShown.column = state.column;
  haveLastShown = true;
}

void PosixTerminal::Parts::repaintAfterSignal() {
  if (gRestore.resized && outputIsTerminal && haveLastShown) paint(lastShown);
}

void PosixTerminal::Parts::rowScrolledOff(const Cell* cells, int rowWidth) {
  if (outputIsTerminal) return;
  script += rowAsUtf8(cells, rowWidth);
  script.push_back('\n');
  if (script.size() >= kScriptBlock) flushScript();
}

void PosixTerminal::Parts::screenCleared(const ConsoleState& state) {
  // A script's log keeps what a clear takes off the screen.
  if (!outputIsTerminal) writeScreenRows(state);
}

void PosixTerminal::Parts::writeScreenRows(const ConsoleState& state) {
  int last = kScreenRows;
  while (last > 0 && rowAsUtf8(&state.cell(last, 1), state.width).empty()) --last;
  for (int row = 1; row <= last; ++row) {
    script += rowAsUtf8(&state.cell(row, 1), state.width);
    script.push_back('\n');
  }
  if (script.size() >= kScriptBlock) flushScript();
}

void PosixTerminal::Parts::flushScript() {
  lastFlushAt = Clock::now();
  if (script.empty()) return;
  writeAll(script);
  script.clear();
}

void PosixTerminal::Parts::beep() {
  if (!outputIsTerminal) return;  // a script has no bell
  const auto now = Clock::now();
  const auto start = std::max(now, soundingUntil);
  if (start - now >= kBeepQueueLimit) return;  // a second of beeps is already waiting
  soundingUntil = start + kBeepLength;
  if (start == now) {
    writeAll("\a");
  } else {
    queuedBeeps.push_back(start);
  }
}

void PosixTerminal::Parts::soundDueBeeps() {
  if (queuedBeeps.empty()) return;
  const auto now = Clock::now();
  while (!queuedBeeps.empty() && queuedBeeps.front() <= now) {
    writeAll("\a");
    queuedBeeps.pop_front();
  }
}

void PosixTerminal::Parts::waitForBeep() {
  for (;;) {
    soundDueBeeps();
    const auto now = Clock::now();
    if (now >= soundingUntil) return;
    const auto until = queuedBeeps.empty() ? soundingUntil : std::min(queuedBeeps.front(), soundingUntil);
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
    timespec pause{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
    ::nanosleep(&pause, nullptr);  // woken early by a signal: the loop looks again
  }
}

void PosixTerminal::Parts::finish(const ConsoleState& state) {
  if (finished) return;
  if (outputIsTerminal) {
    // The final cells, the visible cursor at the console's cursor, plain
    // colours, and the keyboard as it was.
    paint(state);
    writeAll("\x1b[0m\x1b[?25h");
    if (gRestore.restoreTermios) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.saved);
  } else {
    writeScreenRows(state);
    flushScript();
  }
  gRestore.active = 0;
  restoreSignals();
  finished = true;
}

PosixTerminal::PosixTerminal() : parts_(std::make_unique<Parts>()) {}

PosixTerminal::~PosixTerminal() = default;

Keyboard& PosixTerminal::keyboard() { return *parts_; }

Display& PosixTerminal::display() { return *parts_; }

int PosixTerminal::consoleWidth() const { return parts_->width; }

}  // namespace tleconv
