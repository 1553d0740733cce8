// The built program and its AMSAT.ITK: held for the whole run, so that a
// second run in the same folder neither empties it nor mixes its records in;
// always the file of that exact name; a FIFO of that name waited for with the
// title on the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/element_fixtures.h"
#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/tmux_pane.h"

namespace tleconv::testing {
namespace {

const std::string kExamples = TLECONV_EXAMPLES_DIR;
constexpr char kHeldReason[] = "tleconv: AMSAT.ITK: another tleconv is writing this file\n";

bool writeAll(int file, const std::string& bytes) {
  return write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// What one run alone makes of the file: its AMSAT.ITK and its standard output.
struct LoneRun {
  std::string records;
  std::string output;
};
LoneRun loneRun(const std::string& sample, const std::string& name) {
  TemporaryFolder folder;
  writeFile(folder.file(name), readFile(sample));
  const ProgramOutcome outcome = runInFolder(kProgram, folder.path(), {name}, "");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
  return {readFile(folder.file("AMSAT.ITK")), outcome.output};
}

// While one run converts a FIFO that is still being written, a second run in
// the same folder ends at once: " Erreur " after the title, as for an
// AMSAT.ITK that cannot be written, status 1 and the reason on standard
// error. It touches neither AMSAT.ITK nor its own element file, and the
// first run's records come out whole, as though it had run alone.
TEST(ProgramOutputLock, ASecondRunEndsAtOnceAndLeavesTheFirstRunsRecords) {
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  const std::string second = readFile(kExamples + "/amateur-sample.json");
  writeFile(folder.file("b.json"), second);
  writeFile(folder.file("AMSAT.ITK"), "what a run before left\r\n");

  ProgramOutcome first;
  std::thread firstRun([&] { first = runInFolder(kProgram, folder.path(), {"fifo"}, "", 60); });
  const int writer = openFifoWhenRead(folder.file("fifo"));
  ASSERT_GE(writer, 0) << "the first run never opened its FIFO";
  // Most of the first run's sets: more records than one block of them, so
  // that some are in AMSAT.ITK already.
  std::string sample;
  for (int copy = 0; copy < 20; ++copy) sample += readFile(kSample);
  const std::size_t most = sample.size() - 1000;
  EXPECT_TRUE(writeAll(writer, sample.substr(0, most)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (readFile(folder.file("AMSAT.ITK")).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string before = readFile(folder.file("AMSAT.ITK"));
  EXPECT_NE(before, "") << "no record was written";

  const ProgramOutcome refused = runInFolder(kProgram, folder.path(), {"b.json"}, "", 60);

  // The first run may still be converting what it was given.
  EXPECT_TRUE(readFile(folder.file("AMSAT.ITK")).starts_with(before)) << "the second run touched the first run's records";
  EXPECT_TRUE(writeAll(writer, sample.substr(most)));
  close(writer);
  firstRun.join();

  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.errorOutput, kHeldReason);
  EXPECT_EQ(readFile(folder.file("b.json")), second) << "the second run probed its file";
  // The screen of a run whose AMSAT.ITK cannot be opened at all: nothing new.
  TemporaryFolder blocked;
  ASSERT_EQ(mkdir(blocked.file("AMSAT.ITK").c_str(), 0755), 0);
  writeFile(blocked.file("b.json"), second);
  const ProgramOutcome unwritable = runInFolder(kProgram, blocked.path(), {"b.json"}, "");
  EXPECT_EQ(unwritable.exitStatus, 1);
  EXPECT_EQ(refused.output, unwritable.output);
  EXPECT_NE(refused.output.find(kFailure), std::string::npos);

  EXPECT_EQ(first.exitStatus, 0) << first.errorOutput;
  EXPECT_EQ(first.errorOutput, "");
  TemporaryFolder samples;
  writeFile(samples.file("twenty.tle"), sample);
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), loneRun(samples.file("twenty.tle"), "a.tle").records);
}

// Two runs started together in one folder: whichever holds AMSAT.ITK first
// converts, and the other ends at once with status 1, unless the first has
// ended before the other starts. Either way AMSAT.ITK holds exactly the
// records of the run that converted last, never a mix or a torn record.
TEST(ProgramOutputLock, RunsStartedTogetherLeaveTheWholeRecordsOfOne) {
  if (access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "needs /bin/sh";
  // A file long enough that the runs overlap: 70,000 sets.
  TemporaryFolder samples;
  std::string many;
  for (int copy = 0; copy < 2000; ++copy) many += readFile(kSample);
  const std::string big = samples.file("many.tle");
  writeFile(big, many);
  const LoneRun alone[2] = {loneRun(big, "a.tle"), loneRun(kExamples + "/amateur-sample.json", "b.json")};
  struct Case {
    const char* name;
    const char* script;  // $P the program; prints both statuses
  };
  const Case kCases[] = {
      {"at the same moment", "\"$P\" a.tle >o1 2>e1 & \"$P\" b.json >o2 2>e2; s2=$?; wait $!; echo $? $s2"},
      {"the second a little later", "\"$P\" a.tle >o1 2>e1 & sleep 0.01; \"$P\" b.json >o2 2>e2; s2=$?; wait $!; echo $? $s2"},
      {"the other way round", "\"$P\" b.json >o2 2>e2 & \"$P\" a.tle >o1 2>e1; s1=$?; wait $!; echo $s1 $?"},
  };
  for (const Case& c : kCases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      TemporaryFolder folder;
      writeFile(folder.file("a.tle"), readFile(big));
      writeFile(folder.file("b.json"), readFile(kExamples + "/amateur-sample.json"));
      const ProgramOutcome shell =
          runInFolder("/bin/sh", folder.path(), {"-c", "P=" + shellQuote(kProgram) + "; " + c.script}, "");
      const std::string records = readFile(folder.file("AMSAT.ITK"));
      const std::string errors[2] = {readFile(folder.file("e1")), readFile(folder.file("e2"))};
      const std::string& statuses = shell.output;
      if (statuses == "0 0\n") {
        // One after the other: the later one's records.
        EXPECT_TRUE(records == alone[0].records || records == alone[1].records);
        EXPECT_EQ(errors[0] + errors[1], "");
      } else if (statuses == "0 1\n" || statuses == "1 0\n") {
        const int converted = statuses == "0 1\n" ? 0 : 1;
        EXPECT_EQ(records, alone[converted].records) << "the records of the two runs are mixed";
        EXPECT_EQ(errors[converted], "");
        EXPECT_EQ(errors[1 - converted], kHeldReason);
      } else {
        ADD_FAILURE() << "statuses " << statuses;
      }
    }
  }
}

// The output is always the file named AMSAT.ITK. A file whose name differs
// from it in letter case only is a user's file, left as it is, and AMSAT.ITK
// is made beside it; an element file is still found whatever its case.
TEST(ProgramOutputLock, AFileNamedInAnotherCaseIsLeftAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> others;  // files of the user's, beside AMSAT.ITK
    std::vector<std::string> arguments;
    std::string keys;
  };
  const Case kCases[] = {
      {"amsat.itk", {"amsat.itk"}, {"a.tle"}, ""},
      {"Amsat.Itk", {"Amsat.Itk"}, {"a.tle"}, ""},
      {"two of them", {"amsat.itk", "AMSAT.itk"}, {"a.tle"}, ""},
      {"the element file named in another case", {"amsat.itk"}, {"A.TLE"}, ""},
      {"a typed name", {"amsat.itk"}, {}, "a.tle\nn\n"},
  };
  const std::string records = loneRun(kSample, "a.tle").records;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("a.tle"), readFile(kSample));
    for (const std::string& other : c.others) writeFile(folder.file(other), "notes of " + other + "\r\n");
    const ProgramOutcome outcome = runInFolder(kProgram, folder.path(), c.arguments, c.keys);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
    for (const std::string& other : c.others) {
      EXPECT_EQ(readFile(folder.file(other)), "notes of " + other + "\r\n") << other;
    }
    EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), records);
  }
}

// A FIFO named AMSAT.ITK: held once its reader has come, and never emptied,
// it takes every record in one stream.
TEST(ProgramOutputLock, AFifoNamedAmsatItkTakesEveryRecord) {
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo(folder.file("AMSAT.ITK").c_str(), 0644), 0);
  writeFile(folder.file("a.tle"), readFile(kSample));
  writeFile(folder.file("b.tle"), elementFile(1, "SECOND"));
  std::string taken;
  std::thread reader([&] {
    const int file = open(folder.file("AMSAT.ITK").c_str(), O_RDONLY | O_CLOEXEC);
    char block[4096];
    ssize_t got;
    while (file >= 0 && (got = read(file, block, sizeof block)) > 0) taken.append(block, static_cast<std::size_t>(got));
    if (file >= 0) close(file);
  });
  const ProgramOutcome outcome = runInFolder(kProgram, folder.path(), {"a.tle", "b.tle"}, "", 60);
  reader.join();
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(countOf(taken, "Satellite: "), 36);
  EXPECT_TRUE(taken.starts_with(loneRun(kSample, "a.tle").records));
}

// A FIFO named AMSAT.ITK that no one reads: the title is on the screen while
// its open waits, and Ctrl+C ends the wait, as for an element file's FIFO.
// Once a reader comes, the run goes on as usual.
TEST(ProgramOutputLock, AFifoNamedAmsatItkWaitsWithTheTitleShown) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo(folder.file("AMSAT.ITK").c_str(), 0644), 0);
  writeFile(folder.file("a.tle"), readFile(kSample));
  const std::string inFolder = "cd " + shellQuote(folder.path()) + "; ";
  const std::string after = "; echo EXIT=$?; exec sleep 60";
  {
    TmuxPane waiting("trap : INT; " + inFolder + shellQuote(kProgram) + " a.tle" + after);
    const PaneScreen screen = waiting.waitForText(kTitle);
    EXPECT_EQ(screen.at(2, 1).background, kPaneBlue);
    waiting.sendKey("C-c");
    EXPECT_TRUE(waiting.waitForText("EXIT=").contains("EXIT=130"));
  }
  EXPECT_EQ(readFile(folder.file("a.tle")), readFile(kSample)) << "the element file was probed";

  TmuxPane read(inFolder + shellQuote(kProgram) + " a.tle" + after);
  read.waitForText(kTitle);
  std::string taken;
  std::thread reader([&] { taken = readFile(folder.file("AMSAT.ITK")); });
  const PaneScreen screen = read.waitForText("EXIT=");
  reader.join();
  EXPECT_TRUE(screen.contains("EXIT=0")) << screen.text();
  EXPECT_TRUE(screen.contains(kSuccess)) << screen.text();
  EXPECT_EQ(countOf(taken, "Satellite: "), 35);
}

}  // namespace
}  // namespace tleconv::testing
