#include "console/script_display_posix.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

// The width of the terminal on standard error; 80 when it does not say.
int standardErrorColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

}  // namespace

ScriptDisplay::ScriptDisplay(bool keysFromTerminal) {
  if (!keysFromTerminal) {
    // No terminal to take, but the records held must still be written before
    // an ending signal ends the program.
    guard_ = std::make_unique<TerminalGuard>(TerminalGuard::EndingSignalsOnly{});
    return;
  }
  guard_ = std::make_unique<TerminalGuard>(true, false);
  echo_.emplace(standardErrorColumns(), [](std::string_view bytes) { writeStandardError(bytes); });
}

// After a return from Ctrl+Z the shell has used the terminal: the edited
// line is shown again.
void ScriptDisplay::catchUp() {
  if (guard_ && guard_->takeRepaintRequest() && echo_) echo_->redraw();
}

void ScriptDisplay::lineEdited(std::string_view prompt, std::string_view typed, bool done) {
  if (done) transcript_.lineDone();
  if (echo_) echo_->show(prompt, typed, done);
}

void ScriptDisplay::finish(const ConsoleState& state, std::string_view reasons) {
  if (transcript_.finished()) return;
  transcript_.finish(state);
  if (guard_) guard_->release();
  writeStandardErrorText(reasons);
}

}  // namespace tleconv
