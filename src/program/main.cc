// tleconv: satellite element sets to AMSAT InstantTrack records.
//
// Usage: tleconv [element file...]
// Without a file name the program asks for one, and offers further files;
// "-" reads the element file from standard input. --help and --version print
// their text and touch no file; a usage error prints what is wrong and the
// usage on standard error and ends with status 2.
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminal_posix.h"
#include "files/channels.h"
#include "files/file_system_posix.h"
#include "program/command_line.h"
#include "program/exit_status.h"
#include "program/process_signals.h"
#include "program/program_driver.h"

namespace {

// Writes all the bytes; false when the output refuses them (a closed pipe,
// a full disk).
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The text of --help or --version on standard output: status 0, or 1 when it
// could not be written.
int printed(std::string_view text) { return writeAll(STDOUT_FILENO, text) ? tleconv::kExitSuccess : tleconv::kExitFailureShown; }

}  // namespace

int main(int argc, char** argv) {
  using tleconv::CommandLine;
  tleconv::setProcessSignals();
  tleconv::PosixFileSystem files;
  const std::vector<tleconv::Text> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line = tleconv::readCommandLine(
      arguments,
      [&files](std::string_view name) -> std::optional<tleconv::FileIdentity> {
        if (const auto file = files.fileNamed(name)) return file->identity;
        return std::nullopt;
      },
      ::isatty(STDIN_FILENO) == 1);

  switch (line.request) {
    case CommandLine::Request::kHelp:
      return printed(tleconv::usageText());
    case CommandLine::Request::kVersion:
      return printed(tleconv::versionText());
    case CommandLine::Request::kUsageError:
      writeAll(STDERR_FILENO, "tleconv: " + tleconv::usageErrorMessage(line) + "\n" + tleconv::usageText());
      return tleconv::kExitUsage;
    case CommandLine::Request::kConvert:
      break;
  }

  tleconv::PosixTerminal terminal;
  tleconv::ChannelTable channels(files);
  tleconv::Console console(terminal.consoleWidth(), terminal.keyboard(), terminal.display(),
                           line.namesInTurn.empty() ? line.joinedName : tleconv::Text());
  return tleconv::runProgram(console, channels, std::move(line.namesInTurn));
}
