// The built program telling why: each failure message on the screen (a
// missing or write-protected file, " Erreur ") and each file without element
// sets gets one line on standard error naming the file and the system's own
// reason, written once the screen is done with; the screen and standard
// output stay as they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/element_fixtures.h"
#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/tmux_pane.h"
#include "support/unprivileged.h"

namespace tleconv::testing {
namespace {

const std::string kExamples = TLECONV_EXAMPLES_DIR;

struct ReasonCase {
  const char* name;
  std::function<void(const TemporaryFolder&)> prepare;
  std::string script;  // run by /bin/sh in the folder, $P the program
  std::string keys;
  std::string shown;    // a text of the screen's
  std::string reasons;  // standard error, exactly
  int exitStatus;
};

void put(const TemporaryFolder& folder, const std::string& name, const std::string& bytes) {
  writeFile(folder.file(name), bytes);
}

// The sample with one digit of its first set's line 1 changed: that set's
// check digit fails.
std::string withBadCheckDigit() {
  std::string sample = readFile(kSample);
  const std::size_t line1 = sample.find("\n1 ") + 1;
  sample[line1 + 20] = sample[line1 + 20] == '9' ? '8' : '9';
  return sample;
}

// Runs the case in a fresh folder; "" when all is as expected.
std::string verdict(const ReasonCase& c, const std::string& program) {
  TemporaryFolder folder;
  put(folder, "a.tle", readFile(kSample));
  if (c.prepare) c.prepare(folder);
  const ProgramOutcome outcome =
      runInFolder("/bin/sh", folder.path(), {"-c", "P=" + shellQuote(program) + "; " + c.script}, c.keys, 60);
  std::string faults;
  if (outcome.exitStatus != c.exitStatus) faults += " exit status " + std::to_string(outcome.exitStatus) + ";";
  if (outcome.errorOutput != c.reasons) faults += " standard error \"" + outcome.errorOutput + "\";";
  if (!c.shown.empty() && outcome.output.find(c.shown) == std::string::npos) {
    faults += " no \"" + c.shown + "\" in:\n" + outcome.output;
  }
  return faults;
}

TEST(ProgramReasons, EachFailureMessageHasItsLineOnStandardError) {
  const ReasonCase kCases[] = {
      {"a file converted", nullptr, "exec \"$P\" a.tle", "", kSuccess, "", 0},
      {"a set with a wrong check digit: a set's message has no line",
       [](auto& f) { put(f, "c.tle", withBadCheckDigit()); }, "exec \"$P\" c.tle", "", "checksum en", "", 0},
      {"a missing file", nullptr, "exec \"$P\" typo.tle", "", kMissing,
       "tleconv: typo.tle: No such file or directory\n", 1},
      {"a missing folder", nullptr, "exec \"$P\" no/typo.tle", "", kMissing,
       "tleconv: no/typo.tle: No such file or directory\n", 1},
      {"a folder's name", [](auto& f) { mkdir(f.file("folder").c_str(), 0755); }, "exec \"$P\" folder", "", kMissing,
       "tleconv: folder: Is a directory\n", 1},
      {"an empty file", [](auto& f) { put(f, "empty.tle", ""); }, "exec \"$P\" empty.tle", "", kNoSets1,
       "tleconv: empty.tle: no element sets\n", 1},
      {"no sets on standard input", nullptr, "echo nothing | \"$P\" -", "", kNoSets1,
       "tleconv: -: no element sets\n", 1},
      {"a malformed JSON file after one entry",
       [](auto& f) {
         const std::string json = readFile(kExamples + "/amateur-sample.json");
         put(f, "a.json", json.substr(0, json.find("},") + 2) + "{\"OBJECT_NAME\": tru}]");
       },
       "exec \"$P\" a.json", "", kFailure, "tleconv: a.json: malformed JSON\n", 1},
      {"a malformed XML file", [](auto& f) { put(f, "a.xml", "<?xml version=\"1.0\"?>\n<ndm><omm></ndm>"); },
       "exec \"$P\" a.xml", "", kFailure, "tleconv: a.xml: malformed XML\n", 1},
      {"an XML file with a DOCTYPE", [](auto& f) { put(f, "d.xml", "<!DOCTYPE ndm [<!ENTITY a \"b\">]><ndm/>"); },
       "exec \"$P\" d.xml", "", kFailure, "tleconv: d.xml: malformed XML\n", 1},
      {"an unclosed quote after the sets", [](auto& f) { put(f, "q.tle", readFile(kSample) + "\"never closed\r\n"); },
       "exec \"$P\" q.tle", "", kFailure, "tleconv: q.tle: input past end of file\n", 1},
      {"AMSAT.ITK is a folder", [](auto& f) { mkdir(f.file("AMSAT.ITK").c_str(), 0755); }, "exec \"$P\" a.tle", "",
       kFailure, "tleconv: AMSAT.ITK: Is a directory\n", 1},
      {"a full disk", [](auto& f) { symlink("/dev/full", f.file("AMSAT.ITK").c_str()); }, "exec \"$P\" a.tle", "",
       kFailure, "tleconv: AMSAT.ITK: No space left on device\n", 1},
      {"the file-size limit", nullptr, "exec /usr/bin/prlimit --fsize=8192 \"$P\" a.tle", "", kFailure,
       "tleconv: AMSAT.ITK: File too large\n", 1},
      {"several files: a line for each failure, in turn",
       [](auto& f) { put(f, "empty.tle", "nothing here\r\n"); }, "exec \"$P\" typo.tle a.tle empty.tle", "", kSuccess,
       "tleconv: typo.tle: No such file or directory\ntleconv: empty.tle: no element sets\n", 1},
      {"a typed name of blanks only, in quotes: no file, not the folder", nullptr, "exec \"$P\"", "\"   \"\nn\n",
       kMissing, "tleconv:    : No such file or directory\n", 1},
      {"typed names", [](auto& f) { put(f, "empty.tle", "nothing here\r\n"); }, "exec \"$P\"",
       "nope\no\n\no\nempty.tle\no\na.tle\nn\n", kSuccess,
       "tleconv: nope: No such file or directory\ntleconv: no file name given\n"
       "tleconv: empty.tle: no element sets\n",
       1},
  };
  for (const ReasonCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(verdict(c, kProgram), "");
  }
}

// What file rights refuse, as a user whom they stop.
TEST(ProgramReasons, WhatFileRightsRefuseIsPermissionDenied) {
  const ReasonCase kCases[] = {
      {"a read-only AMSAT.ITK",
       [](auto& f) {
         put(f, "AMSAT.ITK", "kept\r\n");
         chmod(f.file("AMSAT.ITK").c_str(), 0444);
       },
       "exec \"$P\" a.tle", "", kFailure, "tleconv: AMSAT.ITK: Permission denied\n", 1},
      {"a read-only element file",
       [](auto& f) {
         put(f, "ro.tle", readFile(kSample));
         chmod(f.file("ro.tle").c_str(), 0444);
       },
       "exec \"$P\" ro.tle", "", kNotWritable, "tleconv: ro.tle: Permission denied\n", 1},
      {"an element file no one may read",
       [](auto& f) {
         put(f, "closed.tle", readFile(kSample));
         chmod(f.file("closed.tle").c_str(), 0200);
       },
       "exec \"$P\" closed.tle", "", kMissing, "tleconv: closed.tle: Permission denied\n", 1},
  };
  const std::string& program = programForUnprivileged(kProgram);
  for (const ReasonCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const UnprivilegedRun run = runUnprivileged([&] {
      // The case's folder, made and filled by the user it runs as.
      return verdict(c, program);
    });
    if (!run.ran) GTEST_SKIP() << "needs an unprivileged user: " << run.why;
    EXPECT_TRUE(run.passed) << run.failure;
  }
}

// In plain mode the lines come at the end, after the whole transcript, which
// is byte for byte what it is with standard error apart.
TEST(ProgramReasons, InPlainModeTheLinesComeAfterTheTranscript) {
  TemporaryFolder folder;
  put(folder, "a.tle", readFile(kSample));
  const std::vector<std::string> arguments = {"typo.tle", "a.tle", "other.tle"};
  const ProgramOutcome apart = runInFolder(kProgram, folder.path(), arguments, "");
  const int both = open(folder.file("both").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(both, 0);
  const ProgramOutcome together = runWithDescriptors(kProgram, folder.path(), arguments, open("/dev/null", O_RDONLY),
                                                     both, dup(both));
  EXPECT_EQ(together.exitStatus, 1);
  const std::string reasons =
      "tleconv: typo.tle: No such file or directory\ntleconv: other.tle: No such file or directory\n";
  EXPECT_EQ(apart.errorOutput, reasons);
  EXPECT_EQ(readFile(folder.file("both")), apart.output + reasons);
  EXPECT_EQ(countOf(apart.output, kMissing), 2);
}

// In a terminal the lines come once the screen is given back: below the
// program's last row, before what the shell writes next.
TEST(ProgramReasons, InATerminalTheLinesComeOnceTheScreenIsGivenBack) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  TemporaryFolder folder;
  put(folder, "a.tle", readFile(kSample));
  TmuxPane pane("cd " + shellQuote(folder.path()) + "; " + shellQuote(kProgram) +
                " typo.tle a.tle; echo EXIT=$?; exec sleep 60");
  const PaneScreen screen = pane.waitForText("EXIT=");
  int missing = 0, success = 0, reason = 0, exit = 0;
  for (int row = 1; row <= screen.rows; ++row) {
    const std::string text = screen.rowText(row);
    if (text == kMissing) missing = row;
    if (text == kSuccess) success = row;
    if (text == "tleconv: typo.tle: No such file or directory") reason = row;
    if (text.starts_with("EXIT=")) exit = row;
  }
  EXPECT_TRUE(missing > 0 && success > missing) << screen.text();
  EXPECT_GT(reason, success) << screen.text();
  EXPECT_EQ(exit, reason + 1) << screen.text();
  EXPECT_EQ(screen.rowText(exit), "EXIT=1");
  // The line is in the terminal's own colours, not a bar's.
  EXPECT_EQ(screen.at(reason, 1).background, kPaneDefault);
}

}  // namespace
}  // namespace tleconv::testing
