#include "program/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
// "/" is a folder; "AMSAT.ITK" exists in every case, a hard link "out.lnk" to it too).
struct LineCase {
  const char* name;
  std::vector<Text> files;
  std::vector<Text> arguments;
  Request request;
  Text joinedName;
  std::vector<Text> namesInTurn;
  Text unknownOption;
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
    {"help beside a name is an unknown option", {"a.tle"}, {"a.tle", "--help"}, Request::kUsageError, "", {}, "--help"},
    {"an unknown option", {}, {"-x"}, Request::kUsageError, "", {}, "-x"},
    {"a lone dash", {}, {"-"}, Request::kUsageError, "", {}, "-"},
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
    {"one missing: the joined name", {"a.tle"}, {"a.tle", "missing.tle"}, Request::kConvert, "a.tle missing.tle", {}, ""},
    {"a folder among them: the joined name", {"a.tle", "dir/"}, {"a.tle", "dir"}, Request::kConvert, "a.tle dir", {}, ""},
    {"names after --, in turn", {"-x", "a.tle"}, {"--", "-x", "a.tle"}, Request::kConvert, "-x a.tle", {"-x", "a.tle"}, ""},
    {"trailing blanks found as by opening", {"a.tle", "b.tle"}, {"a.tle  ", "b.tle"}, Request::kConvert, "a.tle   b.tle",
     {"a.tle  ", "b.tle"}, ""},
    {"a name with a comma and non-ASCII bytes", {"x,y.tle", "\xc3\xa9.tle"}, {"x,y.tle", "\xc3\xa9.tle"},
     Request::kConvert, "x,y.tle \xc3\xa9.tle", {"x,y.tle", "\xc3\xa9.tle"}, ""},
};

TEST(CommandLine, ReadsRequestsAndNames) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("AMSAT.ITK"), "");
    ASSERT_EQ(link(folder.file("AMSAT.ITK").c_str(), folder.file("out.lnk").c_str()), 0);
    for (const Text& file : c.files) {
      if (file.ends_with('/')) {
        ASSERT_EQ(mkdir(folder.file(file).c_str(), 0755), 0);
      } else {
        writeFile(folder.file(file), "");
      }
    }
    const PosixFileSystem files(folder.path());
    const CommandLine line =
        readCommandLine(c.arguments, [&files](std::string_view name) { return files.regularFileNamed(name); });
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.joinedName, c.joinedName);
    EXPECT_EQ(line.namesInTurn, c.namesInTurn);
    EXPECT_EQ(line.unknownOption, c.unknownOption);
  }
}

}  // namespace
}  // namespace tleconv
