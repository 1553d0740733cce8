#include "program/command_line.h"

#include <algorithm>

#include "convert/channel_numbers.h"
#include "program/version.h"

namespace tleconv {
namespace {

constexpr std::string_view kEndOfOptions = "--";

bool isHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }
bool isVersion(std::string_view argument) { return argument == "--version" || argument == "-V"; }

Text joined(const std::vector<Text>& names) {
  Text name;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) name.push_back(' ');
    name += names[i];
  }
  return name;
}

}  // namespace

CommandLine readCommandLine(const std::vector<Text>& arguments, const FileLookup& lookup) {
  const auto namesFile = [&](std::string_view name) { return lookup(name).has_value(); };
  CommandLine line;

  // Help and version: the whole command line is the one option, and no file
  // goes by that name.
  if (arguments.size() == 1 && (isHelp(arguments[0]) || isVersion(arguments[0])) && !namesFile(arguments[0])) {
    line.request = isHelp(arguments[0]) ? CommandLine::Request::kHelp : CommandLine::Request::kVersion;
    return line;
  }

  // Up to the first "--", a word that starts with "-" is an option unless a
  // file goes by that name; there are no other options.
  std::vector<Text> names;
  bool optionsEnded = false;
  for (const Text& argument : arguments) {
    if (!optionsEnded && argument == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.starts_with('-') && !namesFile(argument)) {
      line.request = CommandLine::Request::kUsageError;
      line.unknownOption = argument;
      return line;
    }
    names.push_back(argument);
  }

  line.joinedName = joined(names);
  if (names.size() < 2 || namesFile(line.joinedName)) return line;
  if (!std::all_of(names.begin(), names.end(), namesFile)) return line;

  // Several files, each converted in turn into the one output; the output
  // itself (`tleconv *` in its folder) is no input.
  const std::optional<FileIdentity> output = lookup(kOutputFileName);
  for (const Text& name : names) {
    if (!output || lookup(name) != output) line.namesInTurn.push_back(name);
  }
  return line;
}

Text usageText() {
  return "Usage: tleconv [FILE...]\n"
         "       tleconv --help | --version\n"
         "Converts the element sets in each FILE into AMSAT InstantTrack verbose element\n"
         "records, appended to AMSAT.ITK in the current folder (emptied at the start).\n"
         "Without FILE it asks for a file name and offers to convert further files.\n"
         "\n"
         "  FILE...        several files are converted one after another; AMSAT.ITK\n"
         "                 itself is left out; words that together name one file\n"
         "                 (a name with blanks) name that file\n"
         "  --             ends the options: what follows are file names\n"
         "  -h, --help     shows this help\n"
         "  -V, --version  shows the version\n"
         "A file named like an option is given as ./-x or after --.\n"
         "\n"
         "Exit status: 0 every file converted, 1 a failure was shown, 2 a usage error,\n"
         "3 an internal error. See tleconv(1).\n";
}

Text versionText() {
  return Text("tleconv ") + kVersion +
         "\nConverts satellite element sets into AMSAT InstantTrack verbose element records.\n";
}

}  // namespace tleconv
