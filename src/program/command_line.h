// What the command line asks for: help, the version, a usage error, or the
// name of the file to convert (or several names, converted one after
// another).
//
// The rules, in this order:
// - exactly one argument, `--help`, `-h`, `--version` or `-V`, that names no
//   existing file: the usage or the version;
// - any other argument before `--` that starts with "-" and names no existing
//   file: a usage error;
// - the first `--` is dropped; every other argument is a name;
// - the name is the arguments joined by single blanks, whole. With two or
//   more arguments whose joined name names no existing file but each of which
//   does, they are converted in turn instead, leaving out any that names the
//   output file itself.
// "Names an existing file" means that the program's own lookup (the exact
// name, then ignoring letter case, then without trailing blanks) reaches a
// regular file.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "files/file_identity.h"

namespace tleconv {

struct CommandLine {
  enum class Request { kConvert, kHelp, kVersion, kUsageError };
  Request request = Request::kConvert;
  // kConvert: the command tail, the names joined by single blanks (empty
  // when there are none, and the program asks for a name).
  Text joinedName;
  // kConvert: the files converted in turn; when there are any, the joined
  // name is not used.
  std::vector<Text> namesInTurn;
  // kUsageError: the argument that is no option and names no file.
  Text unknownOption;
};

// The regular file a name reaches, if any (the file system's regularFileNamed).
using FileLookup = std::function<std::optional<FileIdentity>(std::string_view name)>;

// Reads the arguments after the program's name.
CommandLine readCommandLine(const std::vector<Text>& arguments, const FileLookup& lookup);

// The short English texts of --help and --version, each ending in a new line.
Text usageText();
Text versionText();

}  // namespace tleconv
