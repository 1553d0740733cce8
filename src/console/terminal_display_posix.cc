#include "console/terminal_display_posix.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "console/standard_output.h"

namespace tleconv {

namespace {

// While the program works, the screen is repainted at most 60 times a second.
constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / 60);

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

TerminalDisplay::TerminalDisplay(bool rawKeys, bool colours) : guard_(rawKeys), colours_(colours) {
  const TerminalSize size = outputSize();
  // A terminal narrower than the screen is the counterpart of a 40-column mode.
  if (size.columns > 0 && size.columns < 80) width_ = 40;
  lastShown_ = ConsoleState(width_);
}

void TerminalDisplay::show(const ConsoleState& state, bool now) {
  beeps_.soundDue();
  if (now || guard_.repaintRequested() || Clock::now() - lastPaintAt_ >= kFrameInterval) paint(state);
}

void TerminalDisplay::paint(const ConsoleState& state) {
  std::string out;
  const bool repaintAll = guard_.takeRepaintRequest();
  if (!started_ || repaintAll) {
    TerminalSize size = outputSize();
    if (size.rows <= 0 || size.columns <= 0) size = {kScreenRows, state.width};
    if (!started_) {
      // The first paint: what the shell showed is pushed up into the
      // terminal's history, then every cell is painted explicitly.
      out += "\x1b[0m";
      out += "\x1b[" + std::to_string(size.rows) + ";1H";
      out.append(static_cast<std::size_t>(size.rows), '\n');
      started_ = true;
    } else {
      out += "\x1b[0m";  // after a resize the terminal's cells are anyone's guess
    }
    out += "\x1b[H\x1b[2J";
    shown_.reset(std::min(size.rows, kScreenRows), std::min(size.columns, state.width));
  }
  out += renderDifference(shown_, state, colours_);
  writeStandardOutput(out);
  lastPaintAt_ = Clock::now();
  lastShown_.cells = state.cells;
  lastShown_.row = state.row;
  lastShown_.column = state.column;
  haveLastShown_ = true;
}

void TerminalDisplay::catchUp() {
  if (haveLastShown_ && guard_.repaintRequested()) paint(lastShown_);
  beeps_.soundDue();
}

std::optional<KeyWait::Clock::time_point> TerminalDisplay::nextDue() const { return beeps_.nextDue(); }

// The terminal keeps the rows that scroll off in its own history.
void TerminalDisplay::rowScrolledOff(const Cell*, int) {}

void TerminalDisplay::beep() { beeps_.beep(); }

void TerminalDisplay::waitForBeep() { beeps_.waitUntilQuiet(); }

void TerminalDisplay::finish(const ConsoleState& state, std::string_view reasons) {
  if (finished_) return;
  // The final cells, the visible cursor at the console's cursor, plain
  // colours, and the keyboard as it was; then the reasons, from the cursor
  // on.
  paint(state);
  writeStandardOutput("\x1b[0m\x1b[?25h");
  guard_.release();
  finished_ = true;
  writeStandardErrorText(reasons);
}

}  // namespace tleconv
