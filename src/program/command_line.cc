/*
 * Turns the program's words into a request and supplies the help, version and error texts.
 * readCommandLine works in stages and returns once the answer is settled: a lone option, the
 * sorting of words into names, one joined name against several in turn, and last the checks on
 * standard input. Files are reached only through the lookup passed in, so what exists on disk can
 * change what a word means. usageErrorMessage depends on the fields set by the usageError lambda,
 * so it suits only a line whose request is kUsageError.
 */
#include "program/command_line.h"

#include <algorithm>

#include "convert/channel_numbers.h"
#include "program/version.h"

namespace tleconv {
namespace {

constexpr std::string_view kEndOfOptions = "--";

bool isHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }
bool isVersion(std::string_view argument) { return argument == "--version" || argument == "-V"; }

// An empty argument still gets its blank: "a", "" and "b" give "a", two blanks and "b".
Text joined(const std::vector<Text>& names) {
  Text name;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) name.push_back(' ');
    name += names[i];
  }
  return name;
}

}  // namespace

CommandLine readCommandLine(const std::vector<Text>& arguments, const FileLookup& lookup,
                            bool standardInputIsTerminal) {
  const auto isStandardInput = [](std::string_view name) { return name == kStandardInputName; };
  const auto namesFile = [&](std::string_view name) { return lookup(name).has_value(); };
  CommandLine line;
  // Fills the captured line and returns a copy of it. The joined name is cleared because the
  // standard input checks run after it is set; namesInTurn is still empty at every call.
  const auto usageError = [&line](CommandLine::UsageError error, const Text& argument) {
    line.request = CommandLine::Request::kUsageError;
    line.usageError = error;
    line.joinedName.clear();
    line.unknownOption = argument;
    return line;
  };

  // Help and version: the whole command line is the one option, and no file
  // goes by that name.
  if (arguments.size() == 1 && (isHelp(arguments[0]) || isVersion(arguments[0])) && !namesFile(arguments[0])) {
    // The condition above leaves only the help and version spellings, so what is not help is
    // version.
    line.request = isHelp(arguments[0]) ? CommandLine::Request::kHelp : CommandLine::Request::kVersion;
    return line;
  }

  // Up to the first "--", a word that starts with "-" is an option unless a
  // file goes by that name, or it is "-"; help and version are the only
  // options, and only alone.
  std::vector<Text> names;
  bool optionsEnded = false;
  for (const Text& argument : arguments) {
    // Only the first one is dropped: `-- --` gives the single name "--", and `-- --help` a file
    // name.
    if (!optionsEnded && argument == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    // "-" is tested before the lookup, so a file of that name is not asked for.
    if (!optionsEnded && argument.starts_with('-') && !isStandardInput(argument) && !namesFile(argument)) {
      // The first word at fault decides the error: `--bad --help` reports --bad as unknown, `x
      // --help` reports --help as not alone.
      const bool alone = isHelp(argument) || isVersion(argument);
      return usageError(alone ? CommandLine::UsageError::kOptionNotAlone : CommandLine::UsageError::kUnknownOption,
                        argument);
    }
    names.push_back(argument);
  }

  line.joinedName = joined(names);
  // The joined name wins over its words. For `my file.txt`, an existing "my file.txt" is one file;
  // if only "my" exists, both words take a turn; if nothing does, the whole joined name is kept.
  const bool severalInTurn = names.size() >= 2 && !namesFile(line.joinedName) &&
                             std::any_of(names.begin(), names.end(), [&](const Text& name) {
                               return isStandardInput(name) || namesFile(name);
                             });
  // Must come before the counting of "-": in `a - b` that names the file "a - b", the "-" is part
  // of a name and not standard input.
  if (names.size() >= 2 && !severalInTurn) return line;

  // Standard input: once, and never a terminal.
  const auto readers = std::count_if(names.begin(), names.end(), isStandardInput);
  if (readers > 1) return usageError(CommandLine::UsageError::kStandardInputTwice, Text(kStandardInputName));
  if (readers == 1 && standardInputIsTerminal) {
    return usageError(CommandLine::UsageError::kStandardInputTerminal, Text(kStandardInputName));
  }
  // At most one name is left here, and joinedName already holds it, or is empty without arguments.
  if (!severalInTurn) return line;

  // Several files, each converted in turn into the one output; the output
  // itself (`tleconv *` in its folder) is no input. A word that names no
  // file takes its turn too, and shows that it names none.
  const std::optional<FileIdentity> output = lookup(kOutputFileName);
  // Identities are compared, not spellings, so another name that reaches the output is left out
  // too. Without an existing output nothing is left out, and a name that reaches no file differs
  // from it and stays.
  for (const Text& name : names) {
    if (isStandardInput(name) || !output || lookup(name) != output) line.namesInTurn.push_back(name);
  }
  return line;
}

// The switch has no default, so a compiler that checks enum switches can point out a new error
// without a message.
Text usageErrorMessage(const CommandLine& line) {
  switch (line.usageError) {
    case CommandLine::UsageError::kOptionNotAlone:
      return "--help and --version take no other arguments";
    case CommandLine::UsageError::kStandardInputTwice:
      return "- (standard input) may be given only once";
    case CommandLine::UsageError::kStandardInputTerminal:
      return "- reads the element file from standard input, which is a terminal here "
             "(give the file by name, or through < or a pipe)";
    case CommandLine::UsageError::kUnknownOption:
    case CommandLine::UsageError::kNone:
      break;
  }
  return "unknown option " + line.unknownOption + " (a file of that name is given as ./" + line.unknownOption +
         " or after --)";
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
         "                 (a name with blanks) name that file; otherwise each word\n"
         "                 is a file of its own, and one that names a file is\n"
         "                 converted (and gains an empty line) even when it was\n"
         "                 meant as part of a longer name\n"
         "  -              reads the element file from standard input (once; a file\n"
         "                 named - is given as ./-)\n"
         "  --             ends the options: what follows are file names\n"
         "  -h, --help     shows this help\n"
         "  -V, --version  shows the version\n"
         "A file named like an option is given as ./-x or after --.\n"
         "\n"
         "Exit status: 0 every file converted, 1 a failure was shown, 2 a usage error,\n"
         "3 an internal error. See tleconv(1).\n";
}

// Starting from a Text makes each + join text.
Text versionText() {
  return Text("tleconv ") + kVersion +
         "\nConverts satellite element sets into AMSAT InstantTrack verbose element records.\n";
}

}  // namespace tleconv
