/*
 * Checks how program arguments become a request, file names or a usage error. The table test
 * builds a real folder for each row and passes the parser a lookup over it, so choices that depend
 * on existing files, name case and file identity run against actual directory entries. The second
 * test uses a lookup that finds nothing and passes the parsed line on to the message function,
 * tying each kind of usage error to its exact text.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "files/file_system_posix.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::TemporaryFolder;
using ::tleconv::testing::writeFile;
using Request = CommandLine::Request;

// The command line read in a folder holding these files (a name ending in
// "/" is a folder, one ending in "|" a FIFO without the "|"; "AMSAT.ITK" exists in every case, a hard link "out.lnk" to it too).
struct LineCase {
  const char* name;
  std::vector<Text> files;
  std::vector<Text> arguments;
  Request request;
  // The arguments joined by one blank each, without a leading "--". Blanks inside an argument
  // stay: "a.tle  " and "b.tle" give three blanks between the names. Empty for help, version and
  // usage errors.
  Text joinedName;
  // Filled only when several arguments are to be converted one after another. Empty means that the
  // joined name stands alone, even for a single existing file or a single "-".
  std::vector<Text> namesInTurn;
  // The argument a usage error is about. It may be a known one: "--help" beside a name, or a "-"
  // given twice or read from a terminal.
  Text unknownOption;
  bool inputIsTerminal = false;  // standard input is a terminal
};

const LineCase kLineCases[] = {
    {"no arguments", {}, {}, Request::kConvert, "", {}, ""},
    {"one name, whole however long", {}, {Text(5000, 'n')}, Request::kConvert, Text(5000, 'n'), {}, ""},
    {"help", {}, {"--help"}, Request::kHelp, "", {}, ""},
    {"short help", {}, {"-h"}, Request::kHelp, "", {}, ""},
    {"version", {}, {"--version"}, Request::kVersion, "", {}, ""},
    {"short version", {}, {"-V"}, Request::kVersion, "", {}, ""},
    {"a file named --help is converted", {"--help"}, {"--help"}, Request::kConvert, "--help", {}, ""},
    {"a file named -H is found ignoring case", {"-H"}, {"-h"}, Request::kConvert, "-h", {}, ""},
    {"a folder named -h is no file", {"-h/"}, {"-h"}, Request::kHelp, "", {}, ""},
    {"help beside a name", {"a.tle"}, {"a.tle", "--help"}, Request::kUsageError, "", {}, "--help"},
    {"help before a name", {"a.tle"}, {"--help", "a.tle"}, Request::kUsageError, "", {}, "--help"},
    {"version before a name", {"a.tle"}, {"-V", "a.tle"}, Request::kUsageError, "", {}, "-V"},
    {"an unknown option", {}, {"-x"}, Request::kUsageError, "", {}, "-x"},
    {"a lone dash is standard input", {}, {"-"}, Request::kConvert, "-", {}, ""},
    {"a dash is never looked up", {"-"}, {"-"}, Request::kConvert, "-", {}, ""},
    {"a dash after --", {}, {"--", "-"}, Request::kConvert, "-", {}, ""},
    {"a dash among files", {"a.tle"}, {"a.tle", "-", "b.tle"}, Request::kConvert, "a.tle - b.tle",
     {"a.tle", "-", "b.tle"}, ""},
    {"a dash and a missing file", {}, {"-", "b.tle"}, Request::kConvert, "- b.tle", {"-", "b.tle"}, ""},
    {"a dash inside a joined name that is a file", {"a - b.tle"}, {"a", "-", "b.tle"}, Request::kConvert,
     "a - b.tle", {}, ""},
    {"a dash twice", {"a.tle"}, {"-", "a.tle", "-"}, Request::kUsageError, "", {}, "-"},
    {"a dash from a terminal", {}, {"-"}, Request::kUsageError, "", {}, "-", true},
    {"a dash among files from a terminal", {"a.tle"}, {"a.tle", "-"}, Request::kUsageError, "", {}, "-", true},
    {"a terminal is no matter without a dash", {"a.tle"}, {"a.tle"}, Request::kConvert, "a.tle", {}, "", true},
    {"an option before the name", {"a.tle"}, {"-q", "a.tle"}, Request::kUsageError, "", {}, "-q"},
    {"an existing file named -x", {"-x"}, {"-x"}, Request::kConvert, "-x", {}, ""},
    {"./-x is a name", {}, {"./-x"}, Request::kConvert, "./-x", {}, ""},
    {"-- ends the options", {}, {"--", "-x"}, Request::kConvert, "-x", {}, ""},
    {"-- then --help", {}, {"--", "--help"}, Request::kConvert, "--help", {}, ""},
    {"a second -- is a name", {}, {"--", "--"}, Request::kConvert, "--", {}, ""},
    {"-- alone leaves no name", {}, {"--"}, Request::kConvert, "", {}, ""},
    {"two files in turn", {"a.tle", "B.TLE"}, {"a.tle", "b.tle"}, Request::kConvert, "a.tle b.tle", {"a.tle", "b.tle"}, ""},
    {"the output is left out", {"a.tle", "b.tle"}, {"AMSAT.ITK", "a.tle", "amsat.itk", "b.tle", "out.lnk"},
     Request::kConvert, "AMSAT.ITK a.tle amsat.itk b.tle out.lnk", {"a.tle", "b.tle"}, ""},
    {"only the output: the joined name", {}, {"AMSAT.ITK", "AMSAT.ITK"}, Request::kConvert, "AMSAT.ITK AMSAT.ITK", {}, ""},
    {"the joined name wins", {"my elements.txt", "my", "elements.txt"}, {"my", "elements.txt"}, Request::kConvert,
     "my elements.txt", {}, ""},
    {"one missing: each in turn", {"a.tle", "b.tle"}, {"a.tle", "typo.tle", "b.tle"}, Request::kConvert,
     "a.tle typo.tle b.tle", {"a.tle", "typo.tle", "b.tle"}, ""},
    {"a folder among them: each in turn", {"a.tle", "dir/"}, {"a.tle", "dir"}, Request::kConvert, "a.tle dir",
     {"a.tle", "dir"}, ""},
    {"none names a file: the joined name", {"dir/"}, {"dir", "missing.tle"}, Request::kConvert, "dir missing.tle", {},
     ""},
    {"two FIFOs in turn", {"f1|", "f2|"}, {"f1", "f2"}, Request::kConvert, "f1 f2", {"f1", "f2"}, ""},
    {"names after --, in turn", {"-x", "a.tle"}, {"--", "-x", "a.tle"}, Request::kConvert, "-x a.tle", {"-x", "a.tle"}, ""},
    {"trailing blanks found as by opening", {"a.tle", "b.tle"}, {"a.tle  ", "b.tle"}, Request::kConvert, "a.tle   b.tle",
     {"a.tle  ", "b.tle"}, ""},
    {"a name with a comma and non-ASCII bytes", {"x,y.tle", "\xc3\xa9.tle"}, {"x,y.tle", "\xc3\xa9.tle"},
     Request::kConvert, "x,y.tle \xc3\xa9.tle", {"x,y.tle", "\xc3\xa9.tle"}, ""},
};

TEST(CommandLine, ReadsRequestsAndNames) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row keeps one row's files from deciding the next row's lookups.
    TemporaryFolder folder;
    writeFile(folder.file("AMSAT.ITK"), "");
    // A hard link shares the file's identity under an unrelated name, so leaving "out.lnk" out
    // takes more than comparing names.
    ASSERT_EQ(link(folder.file("AMSAT.ITK").c_str(), folder.file("out.lnk").c_str()), 0);
    for (const Text& file : c.files) {
      if (file.ends_with('/')) {
        ASSERT_EQ(mkdir(folder.file(file).c_str(), 0755), 0);
      } else if (file.ends_with('|')) {
        // "f1|" becomes the FIFO "f1". No writer ever opens it, so a lookup that opened it for
        // blocking reads would hang here.
        ASSERT_EQ(mkfifo(folder.file(file.substr(0, file.size() - 1)).c_str(), 0644), 0);
      } else {
        // Empty content is enough, since parsing depends on names and identities alone.
        writeFile(folder.file(file), "");
      }
    }
    const PosixFileSystem files(folder.path());
    // Gives an identity for a name that can be found as a file, and no value otherwise. It holds a
    // reference to `files`, which therefore has to outlive the call below.
    const auto lookup = [&files](std::string_view name) -> std::optional<FileIdentity> {
      if (const auto file = files.fileNamed(name)) return file->identity;
      return std::nullopt;
    };
    const CommandLine line = readCommandLine(c.arguments, lookup, c.inputIsTerminal);
    // These checks don't stop the test, so a failing row shows all its wrong fields and the later
    // rows still run.
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.joinedName, c.joinedName);
    EXPECT_EQ(line.namesInTurn, c.namesInTurn);
    EXPECT_EQ(line.unknownOption, c.unknownOption);
  }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
  // With no file to be found, "-x" can't be taken as a name, and "--help" beside "a.tle" is an
  // error whether or not that file exists.
  const auto noFile = [](std::string_view) { return std::optional<FileIdentity>(); };
  struct MessageCase {
    std::vector<Text> arguments;
    bool inputIsTerminal;
    Text message;
  };
  // The last two rows both fail on "-" but need different texts. The message function receives
  // only the parsed line, so that line has to carry the difference between a repeated dash and a
  // terminal.
  const MessageCase kCases[] = {
      {{"-x"}, false, "unknown option -x (a file of that name is given as ./-x or after --)"},
      {{"--help", "a.tle"}, false, "--help and --version take no other arguments"},
      {{"a.tle", "--version"}, false, "--help and --version take no other arguments"},
      {{"-", "-"}, false, "- (standard input) may be given only once"},
      {{"-"}, true,
       "- reads the element file from standard input, which is a terminal here (give the file by name, or "
       "through < or a pipe)"},
  };
  for (const MessageCase& c : kCases) {
    SCOPED_TRACE(c.message);
    const CommandLine line = readCommandLine(c.arguments, noFile, c.inputIsTerminal);
    EXPECT_EQ(line.request, Request::kUsageError);
    EXPECT_EQ(usageErrorMessage(line), c.message);
  }
}

}  // namespace
}  // namespace tleconv
