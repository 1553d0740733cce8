#include "console/terminal_posix.h"

#include <unistd.h>

#include "console/script_display.h"
#include "console/terminal_display.h"

namespace tleconv {

std::unique_ptr<PosixDisplay> makeStandardOutputDisplay(bool inputIsTerminal) {
  if (::isatty(STDOUT_FILENO) == 1) return std::make_unique<TerminalDisplay>(inputIsTerminal);
  return std::make_unique<ScriptDisplay>();
}

PosixTerminal::PosixTerminal()
    : display_(makeStandardOutputDisplay(::isatty(STDIN_FILENO) == 1)),
      keyboard_(std::make_unique<RawKeyboard>(
          display_->rawKeys() ? KeyDecoder::Source::kTerminal : KeyDecoder::Source::kStream, *display_)) {}

PosixTerminal::~PosixTerminal() = default;

}  // namespace tleconv
