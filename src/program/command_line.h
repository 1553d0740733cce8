// What the command line asks for: help, the version, a usage error, or the
// name of the file to convert (or several names, converted one after
// another).
//
// The rules, in this order:
// - exactly one argument, `--help`, `-h`, `--version` or `-V`, that names no
//   existing file: the usage or the version; beside other arguments, one of
//   them is a usage error;
// - any other argument before `--` that starts with "-", is not "-" itself
//   and names no existing file: a usage error;
// - the first `--` is dropped; every other argument is a name;
// - "-" is standard input: never looked up, at most once, and a usage error
//   when standard input is a terminal (its keys are read raw there, so
//   nothing would end the element file);
// - the name is the arguments joined by single blanks, whole. With two or
//   more arguments whose joined name names no existing file but at least one
//   of which does (or is "-"), they are converted in turn instead, leaving
//   out any that names the output file itself; one that names nothing shows
//   the missing-file message in its turn.
// "Names an existing file" means that the program's own lookup (the exact
// name, then ignoring letter case, then without trailing blanks) reaches a
// stored file or a stream (FileSystem::fileNamed).
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "files/file_system.h"

namespace tleconv {

// The name that stands for standard input on the command line.
inline constexpr std::string_view kStandardInputName = "-";

struct CommandLine {
  enum class Request { kConvert, kHelp, kVersion, kUsageError };
  enum class UsageError {
    kNone,
    kUnknownOption,          // a word starting with "-" that names no file
    kOptionNotAlone,         // --help or --version beside other arguments
    kStandardInputTwice,     // "-" more than once
    kStandardInputTerminal,  // "-" while standard input is a terminal
  };
  Request request = Request::kConvert;
  UsageError usageError = UsageError::kNone;
  // kConvert: the command tail, the names joined by single blanks (empty
  // when there are none, and the program asks for a name); "-" is standard
  // input.
  Text joinedName;
  // kConvert: the files converted in turn, "-" standard input; when there
  // are any, the joined name is not used.
  std::vector<Text> namesInTurn;
  // kUsageError: the argument at fault.
  Text unknownOption;
};

// The file a name reaches, if any (FileSystem::fileNamed).
using FileLookup = std::function<std::optional<FileIdentity>(std::string_view name)>;

// Reads the arguments after the program's name.
CommandLine readCommandLine(const std::vector<Text>& arguments, const FileLookup& lookup,
                            bool standardInputIsTerminal);

// The line that says what is wrong with a usage error, without the program's
// name before it and the usage after it.
Text usageErrorMessage(const CommandLine& line);

// The short English texts of --help and --version, each ending in a new line.
Text usageText();
Text versionText();

}  // namespace tleconv
