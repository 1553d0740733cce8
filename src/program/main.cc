// tleconv: satellite element sets to AMSAT InstantTrack records.
//
// Usage: tleconv [element file...]
// Without a file name the program asks for one, and offers further files;
// "-" reads the element file from standard input. --help and --version print
// their text and touch no file; a usage error prints what is wrong and the
// usage on standard error and ends with status 2.
#include <optional>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "console/console.h"
#include "files/channels.h"
#include "program/command_line.h"
#include "program/platform.h"
#include "program/program_driver.h"

int main(int argc, char** argv) {
  using tleconv::CommandLine;
  const std::unique_ptr<tleconv::Platform> platform = tleconv::makePlatform(argc, argv);
  tleconv::FileSystem& files = platform->files();
  CommandLine line = tleconv::readCommandLine(
      platform->arguments(),
      [&files](std::string_view name) -> std::optional<tleconv::FileIdentity> {
        if (const auto file = files.fileNamed(name)) return file->identity;
        return std::nullopt;
      },
      platform->standardInputIsTerminal());

  // The text of --help or --version on standard output: status 0, or 1 when
  // it could not be written.
  const auto printed = [&platform](std::string_view text) {
    return platform->writeOutput(text) ? tleconv::kExitSuccess : tleconv::kExitFailureShown;
  };
  switch (line.request) {
    case CommandLine::Request::kHelp:
      return printed(tleconv::usageText());
    case CommandLine::Request::kVersion:
      return printed(tleconv::versionText());
    case CommandLine::Request::kUsageError:
      platform->writeError("tleconv: " + tleconv::usageErrorMessage(line) + "\n" + tleconv::usageText());
      return tleconv::kExitUsage;
    case CommandLine::Request::kConvert:
      break;
  }

  platform->openTerminal();
  tleconv::ChannelTable channels(files);
  tleconv::Console console(platform->consoleWidth(), platform->keyboard(), platform->display(),
                           line.namesInTurn.empty() ? line.joinedName : tleconv::Text());
  return tleconv::runProgram(console, channels, std::move(line.namesInTurn));
}
