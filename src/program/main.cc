// tleconv: satellite element sets to AMSAT InstantTrack records.
//
// Usage: tleconv [element file...]
// Without a file name the program asks for one, and offers further files.
// --help and --version print their text and touch no file; an unknown option
// prints the usage on standard error and ends with status 2.
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/channels.h"
#include "program/command_line.h"
#include "program/exit_status.h"
#include "program/platform.h"
#include "program/program_driver.h"

int main(int argc, char** argv) {
  using tleconv::CommandLine;
  const std::unique_ptr<tleconv::Platform> platform = tleconv::makePlatform(argc, argv);
  CommandLine line = tleconv::readCommandLine(platform->arguments(), [&platform](std::string_view name) {
    return platform->regularFileNamed(name);
  });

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
      platform->writeError("tleconv: unknown option " + line.unknownOption + " (a file of that name is given as ./" +
                           line.unknownOption + " or after --)\n" + tleconv::usageText());
      return tleconv::kExitUsage;
    case CommandLine::Request::kConvert:
      break;
  }

  platform->openTerminal();
  tleconv::ChannelTable channels(platform->files());
  tleconv::Console console(platform->consoleWidth(), platform->keyboard(), platform->display(),
                           line.namesInTurn.empty() ? line.joinedName : tleconv::Text());
  return tleconv::runProgram(console, channels, std::move(line.namesInTurn));
}
