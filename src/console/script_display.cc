#include "console/script_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/screen_renderer.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

constexpr std::size_t kScriptBlock = 64 * 1024;
constexpr std::chrono::milliseconds kScriptFlushInterval{100};

// The width of the terminal on standard error; 80 when it does not say.
int standardErrorColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

}  // namespace

ScriptDisplay::ScriptDisplay(bool keysFromTerminal) {
  script_.reserve(kScriptBlock);
  if (!keysFromTerminal) {
    // No terminal to take, but the records held must still be written before
    // an ending signal ends the program.
    guard_ = std::make_unique<TerminalGuard>(TerminalGuard::EndingSignalsOnly{});
    return;
  }
  guard_ = std::make_unique<TerminalGuard>(true, false);
  echo_.emplace(standardErrorColumns(), [](std::string_view bytes) { writeStandardError(bytes); });
}

ScriptDisplay::~ScriptDisplay() {
  if (!finished_) flush();
}

// After a return from Ctrl+Z the shell has used the terminal: the edited
// line is shown again.
void ScriptDisplay::catchUp() {
  if (guard_ && guard_->takeRepaintRequest() && echo_) echo_->redraw();
}

// `now` comes before a key is awaited. When a line's editing begins, the rows
// above the prompt's row can no longer change (a conversion's rows, its
// count among them, are done), so those not yet out are written then, and
// whoever reads the transcript sees the outcome before the answer is typed.
void ScriptDisplay::show(const ConsoleState& state, bool now) {
  if (now && !editing_) {
    editing_ = true;
    writeRowsBefore(state, state.row);
  }
  if (now || Clock::now() - lastFlushAt_ >= kScriptFlushInterval) flush();
}

void ScriptDisplay::lineEdited(std::string_view prompt, std::string_view typed, bool done) {
  if (done) editing_ = false;
  if (echo_) echo_->show(prompt, typed, done);
}

// A row already written at a prompt is not written again when it scrolls off.
void ScriptDisplay::rowScrolledOff(const Cell* cells, int rowWidth) {
  if (rowsOut_ > 0) {
    --rowsOut_;
    return;
  }
  script_ += rowAsUtf8(cells, rowWidth);
  script_.push_back('\n');
  if (script_.size() >= kScriptBlock) flush();
}

// The log keeps what a clear takes off the screen.
void ScriptDisplay::screenCleared(const ConsoleState& state) {
  writeScreenRows(state);
  rowsOut_ = 0;
}

void ScriptDisplay::writeRowsBefore(const ConsoleState& state, int end) {
  for (int row = rowsOut_ + 1; row < end; ++row) {
    script_ += rowAsUtf8(&state.cell(row, 1), state.width);
    script_.push_back('\n');
  }
  if (end - 1 > rowsOut_) rowsOut_ = end - 1;
  if (script_.size() >= kScriptBlock) flush();
}

// The rows not yet out, up to the last one that is not blank.
void ScriptDisplay::writeScreenRows(const ConsoleState& state) {
  int last = kScreenRows;
  while (last > rowsOut_ && rowAsUtf8(&state.cell(last, 1), state.width).empty()) --last;
  writeRowsBefore(state, last + 1);
}

void ScriptDisplay::flush() {
  lastFlushAt_ = Clock::now();
  if (script_.empty()) return;
  writeStandardOutput(script_);
  script_.clear();
}

void ScriptDisplay::finish(const ConsoleState& state) {
  if (finished_) return;
  writeScreenRows(state);
  flush();
  if (guard_) guard_->release();
  finished_ = true;
}

}  // namespace tleconv
