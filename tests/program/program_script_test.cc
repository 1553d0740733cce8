// The built program without a terminal: standard input's bytes are the keys
// and standard output gets the screen as plain text lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv::testing {
namespace {

TEST(ProgramScript, AFileOnTheCommandLineWithoutATerminal) {
  TemporaryFolder folder;
  writeFile(folder.file("amateur.tle"), readFile(kSample));
  const auto outcome = runInFolder(kProgram, folder.path(), {"amateur.tle"}, "");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << "escape codes in the script output";
  EXPECT_NE(outcome.output.find(kTitle + "\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(kStatus + "  35\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(kSuccess + "\n"), std::string::npos);
  EXPECT_EQ(outcome.output.find(kNamePrompt), std::string::npos);
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 35);
  EXPECT_EQ(readFile(folder.file("amateur.tle")), readFile(kSample) + "\r\n");
}

TEST(ProgramScript, NamesAndAnswersFromAPipe) {
  TemporaryFolder folder;
  writeFile(folder.file("a.txt"), readFile(kSample));
  writeFile(folder.file("B.TXT"), readFile(kSample));
  const auto outcome = runInFolder(kProgram, folder.path(), {}, "a.txt\no\nb.txt\nn\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(countOf(outcome.output, kNamePrompt), 2) << outcome.output;
  EXPECT_NE(outcome.output.find(kNamePrompt + " a.txt\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(kAnotherPrompt + " n\n"), std::string::npos);
  EXPECT_EQ(countOf(outcome.output, kSuccess), 2);
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 70);
}

TEST(ProgramScript, CrLfAnswersCountOnce) {
  TemporaryFolder folder;
  writeFile(folder.file("a.txt"), readFile(kSample));
  const auto outcome = runInFolder(kProgram, folder.path(), {}, "a.txt\r\nn\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(countOf(outcome.output, kAnotherPrompt), 1) << outcome.output;
}

TEST(ProgramScript, TheEndOfStandardInputEndsThePromptNormally) {
  struct Case {
    const char* name;
    const char* input;
    int exitStatus;  // 1 once the missing-file message has been shown
  };
  constexpr Case kCases[] = {
      {"nothing at all", "", 0},
      {"a name without Enter", "a.txt", 0},
      {"a missing file and no answer", "missing.txt\n", 1},
      {"answers that never say o or n", "missing.txt\nyes\nmaybe\n", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto outcome = runInFolder(kProgram, folder.path(), {}, c.input, 20);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.signal, 0) << "the program hung or crashed";
    EXPECT_NE(outcome.output.find(kTitle), std::string::npos);
    EXPECT_TRUE(readFile(folder.file("AMSAT.ITK")).empty());
  }
}

TEST(ProgramScript, ArgumentsAreJoinedIntoOneFileName) {
  TemporaryFolder folder;
  writeFile(folder.file("my elements.txt"), readFile(kSample));
  const auto outcome = runInFolder(kProgram, folder.path(), {"my", "elements.txt"}, "");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 35) << outcome.output;
}

// Files and names that must end with the right message or a normal end, the
// exit status that tells whether a failure was shown, and AMSAT.ITK holding
// exactly what came before any failure.
TEST(ProgramScript, HostileFilesAndNames) {
  struct Case {
    const char* name;
    std::function<void(const TemporaryFolder&)> prepare;
    std::vector<std::string> arguments;
    std::string keys;
    std::string message;  // a line of the output
    int records;          // records in AMSAT.ITK afterwards
    int exitStatus;
  };
  const std::string longName(255, 'n');
  const Case kCases[] = {
      {"a file of only commas", [](const TemporaryFolder& f) { writeFile(f.file("commas"), std::string(1 << 20, ',')); },
       {"commas"}, "", kNoSets1, 0, 1},
      {"unclosed double quotes", [](const TemporaryFolder& f) { writeFile(f.file("quotes"), "\"ISS\r\n\"\"\"x\r\n\"abc"); },
       {"quotes"}, "", kFailure, 0, 1},
      {"a set, then an unclosed quote",
       [](const TemporaryFolder& f) { writeFile(f.file("late"), readFile(kSample) + "\"never closed\r\n"); },
       {"late"}, "", kFailure, 35, 1},
      {"a folder's name", [](const TemporaryFolder& f) { mkdir(f.file("folder").c_str(), 0755); }, {"folder"}, "",
       kMissing, 0, 1},
      {"a symbolic-link loop",
       [](const TemporaryFolder& f) {
         EXPECT_EQ(symlink("loop-b", f.file("loop-a").c_str()), 0);
         EXPECT_EQ(symlink("loop-a", f.file("loop-b").c_str()), 0);
       },
       {"loop-a"}, "", kMissing, 0, 1},
      {"a typed name of 300 bytes opens its first 255",
       [&](const TemporaryFolder& f) { writeFile(f.file(longName), readFile(kSample)); }, {},
       std::string(300, 'n') + "\nn\n", kStatus + "  35", 35, 0},
      {"a name with non-ASCII bytes",
       [](const TemporaryFolder& f) { writeFile(f.file("\xc3\xa9l\xc3\xa9ments \x82.tle"), readFile(kSample)); },
       {"\xc3\xa9l\xc3\xa9ments \x82.tle"}, "", kSuccess, 35, 0},
      {"AMSAT.ITK itself", [](const TemporaryFolder& f) { writeFile(f.file("AMSAT.ITK"), readFile(kSample)); },
       {"amsat.itk"}, "", kNoSets1, 0, 1},
      {"random bytes", [](const TemporaryFolder& f) {
         std::string bytes(1 << 20, '\0');
         std::uint32_t state = 2026;
         for (char& b : bytes) b = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
         writeFile(f.file("random"), bytes);
       },
       {"random"}, "", "", 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    c.prepare(folder);
    const auto outcome = runInFolder(kProgram, folder.path(), c.arguments, c.keys, 60);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.errorOutput;
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_NE(outcome.output.find(c.message + "\n"), std::string::npos) << outcome.output;
    EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), c.records);
  }
}

// A file-size limit is a full disk for AMSAT.ITK: error 61 goes to the
// general trap, and the records written before it stay. The signal that the
// limit sends must not end the program.
TEST(ProgramScript, AFileSizeLimitEndsTheConversionWithTheGeneralMessage) {
  TemporaryFolder whole;
  writeFile(whole.file("amateur.tle"), readFile(kSample));
  ASSERT_EQ(runInFolder(kProgram, whole.path(), {"amateur.tle"}, "").exitStatus, 0);
  const std::string allRecords = readFile(whole.file("AMSAT.ITK"));

  TemporaryFolder folder;
  writeFile(folder.file("amateur.tle"), readFile(kSample));
  ::signal(SIGXFSZ, SIG_DFL);  // the program starts with the signal's default action
  // 12 blocks: the element file and its appended empty line fit, all records do not.
  const auto outcome = runInFolder("/bin/sh", folder.path(),
                                   {"-c", "ulimit -f 12 && exec \"$0\" \"$@\"", kProgram, "amateur.tle"}, "");
  EXPECT_EQ(outcome.signal, 0) << "ended by the file-size signal";
  EXPECT_EQ(outcome.exitStatus, 1);  // " Erreur " was shown
  EXPECT_NE(outcome.output.find("\n" + kFailure + "\n"), std::string::npos) << outcome.output;
  const std::string written = readFile(folder.file("AMSAT.ITK"));
  EXPECT_GT(countOf(written, "Satellite: "), 0);
  EXPECT_LT(written.size(), allRecords.size());
  EXPECT_EQ(allRecords.substr(0, written.size()), written);
}

}  // namespace
}  // namespace tleconv::testing
