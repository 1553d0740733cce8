/*
 * Picks the display from standard output and the environment, then builds the keyboard on top of
 * it, decoding keys as a terminal's or a stream's by what the display says of raw mode.
 */
#include "console/terminal_posix.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/script_display_posix.h"
#include "console/terminal_display_posix.h"

namespace tleconv {

TerminalSettings terminalSettingsFromEnvironment() {
  const char* term = std::getenv("TERM");
  const char* noColor = std::getenv("NO_COLOR");
  TerminalSettings settings;
  // An unset variable gives null, so that test comes before the two that read the string.
  settings.paintable = term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
  settings.colours = noColor == nullptr || *noColor == '\0';
  return settings;
}

std::unique_ptr<PosixDisplay> makeStandardOutputDisplay(bool inputIsTerminal, TerminalSettings settings) {
  if (::isatty(STDOUT_FILENO) == 1 && settings.paintable) {
    return std::make_unique<TerminalDisplay>(inputIsTerminal, settings.colours);
  }
  return std::make_unique<ScriptDisplay>(inputIsTerminal);
}

// Members are built in declaration order, so display_ already exists when the keyboard's
// initialiser calls rawKeys() on it.
PosixTerminal::PosixTerminal()
    : display_(makeStandardOutputDisplay(::isatty(STDIN_FILENO) == 1, terminalSettingsFromEnvironment())),
      keyboard_(std::make_unique<RawKeyboard>(
          display_->rawKeys() ? KeyDecoder::Source::kTerminal : KeyDecoder::Source::kStream, *display_)) {}

PosixTerminal::~PosixTerminal() = default;

}  // namespace tleconv
