// The built program as a shell sees it: its exit status, --help and
// --version, options and names, whole paths and several files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/element_fixtures.h"
#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/unprivileged.h"

namespace tleconv::testing {
namespace {

const std::string kUsage = "Usage: tleconv [FILE...]";
// What AMSAT.ITK holds before each run: a run that must touch nothing leaves it so.
const std::string kPrevious = "records of an earlier run\r\n";
constexpr int kUntouched = -1;

std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing)) names.insert(entry->d_name);
    closedir(listing);
  }
  return names;
}

struct ShellCase {
  const char* name;
  std::function<void(const TemporaryFolder&)> prepare;
  std::vector<std::string> arguments;
  std::string keys;
  int exitStatus;
  std::string output;       // a line of standard output ("" for none looked for)
  std::string errorOutput;  // the start of standard error ("" for an empty one)
  int records;              // records in AMSAT.ITK afterwards, or kUntouched
  bool unprivileged = false;  // run as a user that file rights do stop
};

void sample(const TemporaryFolder& folder, const std::string& name) { writeFile(folder.file(name), readFile(kSample)); }

// The case's run of the program checked: "" when all is as expected, else
// what is not.
std::string verdict(const ShellCase& c, const TemporaryFolder& folder, const std::string& program) {
  if (std::string why = whyCannotRun(program, folder.path()); !why.empty()) return why;
  const std::set<std::string> before = entriesOf(folder.path());
  const auto outcome = runInFolder(program, folder.path(), c.arguments, c.keys, 60);
  std::string faults;
  if (outcome.exitStatus != c.exitStatus) {
    faults += "exit status " + std::to_string(outcome.exitStatus) + " (signal " + std::to_string(outcome.signal) + ");";
  }
  if (!c.output.empty() && outcome.output.find(c.output + "\n") == std::string::npos) {
    faults += " no line \"" + c.output + "\" in:\n" + outcome.output + "\n";
  }
  if (c.errorOutput.empty() ? !outcome.errorOutput.empty() : !outcome.errorOutput.starts_with(c.errorOutput)) {
    faults += " standard error: \"" + outcome.errorOutput + "\";";
  }
  const std::string output = readFile(folder.file("AMSAT.ITK"));
  if (c.records == kUntouched) {
    if (output != kPrevious) faults += " AMSAT.ITK changed;";
    if (entriesOf(folder.path()) != before) faults += " the folder changed;";
    if (outcome.output.find(kTitle) != std::string::npos) faults += " the dialogue ran;";
  } else if (countOf(output, "Satellite: ") != c.records || output.find(kPrevious) != std::string::npos) {
    faults += " AMSAT.ITK holds " + std::to_string(countOf(output, "Satellite: ")) + " records;";
  }
  return faults;
}

TEST(ProgramShell, ExitStatusOptionsAndNames) {
  const auto readOnly = [](const TemporaryFolder& f) {
    sample(f, "ro.tle");
    chmod(f.file("ro.tle").c_str(), 0444);
  };
  const ShellCase kCases[] = {
      // Exit status 0: every file converted, or nothing asked at all.
      {"a file converted", [](auto& f) { sample(f, "a.tle"); }, {"a.tle"}, "", 0, kSuccess, "", 35},
      {"two typed files converted", [](auto& f) { sample(f, "a.tle"); sample(f, "b.tle"); }, {}, "a.tle\no\nb.tle\nn\n",
       0, kSuccess, "", 70},
      {"the input ends at the first prompt", nullptr, {}, "", 0, "", "", 0},
      {"the input ends at the another-file prompt", [](auto& f) { sample(f, "a.tle"); }, {}, "a.tle\n", 0, kSuccess, "",
       35},
      // Exit status 1: a failure message was shown.
      {"a missing file", nullptr, {"missing.tle"}, "", 1, kMissing, "tleconv: missing.tle: No such file or directory\n", 0},
      {"an empty typed name", nullptr, {}, "\nn\n", 1, kMissing, "tleconv: no file name given\n", 0},
      {"a typed missing name, then a good file", [](auto& f) { sample(f, "a.tle"); }, {}, "nope\no\na.tle\nn\n", 1,
       kSuccess, "tleconv: nope: No such file or directory\n", 35},
      {"a write-protected input", readOnly, {"ro.tle"}, "", 1, kNotWritable, "tleconv: ro.tle: Permission denied\n", 0,
       true},
      {"a file without element sets", [](auto& f) { writeFile(f.file("e.tle"), "nothing\r\n"); }, {"e.tle"}, "", 1,
       kNoSets1, "tleconv: e.tle: no element sets\n", 0},
      {"an unclosed quote after the sets",
       [](auto& f) { writeFile(f.file("q.tle"), readFile(kSample) + "\"never closed\r\n"); }, {"q.tle"}, "", 1, kFailure,
       "tleconv: q.tle: input past end of file\n", 35},
      {"AMSAT.ITK cannot be created",
       [](auto& f) {
         unlink(f.file("AMSAT.ITK").c_str());
         mkdir(f.file("AMSAT.ITK").c_str(), 0755);
       },
       {}, "", 1, kFailure, "tleconv: AMSAT.ITK: Is a directory\n", 0},
      {"several files, one of them without sets",
       [](auto& f) {
         sample(f, "a.tle");
         writeFile(f.file("b.tle"), "nothing\r\n");
       },
       {"a.tle", "b.tle"}, "", 1, kNoSets1, "tleconv: b.tle: no element sets\n", 35},
      // Help and version: standard output, nothing touched.
      {"--help", nullptr, {"--help"}, "", 0, kUsage, "", kUntouched},
      {"-h", nullptr, {"-h"}, "", 0, kUsage, "", kUntouched},
      {"--version", nullptr, {"--version"}, "", 0, "tleconv 1.1.0", "", kUntouched},
      {"-V", nullptr, {"-V"}, "", 0, "tleconv 1.1.0", "", kUntouched},
      // Exit status 2: a usage error, on standard error, nothing touched.
      {"-x", nullptr, {"-x"}, "", 2, "", "tleconv: unknown option -x", kUntouched},
      {"--help beside a name", [](auto& f) { sample(f, "a.tle"); }, {"a.tle", "--help"}, "", 2, "",
       "tleconv: --help and --version take no other arguments\nUsage:", kUntouched},
      {"--help before a name", [](auto& f) { sample(f, "a.tle"); }, {"--help", "a.tle"}, "", 2, "",
       "tleconv: --help and --version take no other arguments\nUsage:", kUntouched},
      {"- twice", nullptr, {"-", "-"}, "", 2, "", "tleconv: - (standard input) may be given only once", kUntouched},
      // Standard input as the element file: no prompt, no probe.
      {"- alone", nullptr, {"-"}, readFile(kSample), 0, kSuccess, "", 35},
      {"- among files", [](auto& f) { sample(f, "a.tle"); }, {"a.tle", "-"}, readFile(kSample), 0, kSuccess, "",
       70},
      {"- typed at the prompt names a file", [](auto& f) { sample(f, "-"); }, {}, "-\nn\n", 0, kSuccess, "", 35},
      // Several files with one that is no file: the others are converted.
      {"a missing file among files",
       [](auto& f) {
         sample(f, "a.tle");
         sample(f, "b.tle");
       },
       {"a.tle", "typo.tle", "b.tle"}, "", 1, kMissing, "tleconv: typo.tle: No such file or directory\n", 70},
      {"a folder among files",
       [](auto& f) {
         sample(f, "a.tle");
         mkdir(f.file("folder").c_str(), 0755);
       },
       {"a.tle", "folder"}, "", 1, kMissing, "tleconv: folder: Is a directory\n", 35},
      // Files whose names look like options.
      {"./-x", [](auto& f) { sample(f, "-x"); }, {"./-x"}, "", 0, kSuccess, "", 35},
      {"-x naming a file", [](auto& f) { sample(f, "-x"); }, {"-x"}, "", 0, kSuccess, "", 35},
      {"-- then -x", [](auto& f) { sample(f, "-x"); }, {"--", "-x"}, "", 0, kSuccess, "", 35},
      {"--help naming a file", [](auto& f) { sample(f, "--HELP"); }, {"--help"}, "", 0, kSuccess, "", 35},
      // Names beyond what the system allows are missing, never shortened.
      {"a name longer than PATH_MAX", [](auto& f) { sample(f, std::string(255, 'n')); },
       {std::string(255, 'n') + "/" + std::string(PATH_MAX, 'n')}, "", 1, kMissing,
       "tleconv: " + std::string(255, 'n') + "/" + std::string(PATH_MAX, 'n') + ": File name too long\n", 0},
  };
  for (const ShellCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("AMSAT.ITK"), kPrevious);
    // The unprivileged user may use the folder and AMSAT.ITK; the case's own
    // files keep the rights it gives them.
    if (c.unprivileged) makeReachable(folder.path());
    if (c.prepare) c.prepare(folder);
    if (!c.unprivileged) {
      EXPECT_EQ(verdict(c, folder, kProgram), "");
      continue;
    }
    // The build's own folder may be closed to that user: it runs a copy.
    const std::string& program = programForUnprivileged(kProgram);
    const auto run = runUnprivileged([&] { return verdict(c, folder, program); });
    if (!run.ran) {
      ADD_FAILURE() << "needs an unprivileged user: " << run.why;
      continue;
    }
    EXPECT_TRUE(run.passed) << run.failure;
  }
}

TEST(ProgramShell, AWholePathIsOpenedNotItsFirst127Or255Bytes) {
  TemporaryFolder folder;
  // Three folders' worth of path, 300 bytes: 100 + "/" + 100 + "/" + 98.
  const std::string first(100, 'a'), second(100, 'b');
  const std::string path = first + "/" + second + "/" + std::string(94, 'c') + ".tle";
  ASSERT_EQ(path.size(), 300u);
  ASSERT_EQ(mkdir(folder.file(first).c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder.file(first + "/" + second).c_str(), 0755), 0);
  const std::string decoy = elementFile(1, "DECOY");
  writeFile(folder.file(path.substr(0, 127)), decoy);
  writeFile(folder.file(path.substr(0, 255)), decoy);
  sample(folder, path);

  const auto outcome = runInFolder(kProgram, folder.path(), {path}, "");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
  const std::string output = readFile(folder.file("AMSAT.ITK"));
  EXPECT_EQ(countOf(output, "Satellite: "), 35);
  EXPECT_EQ(output.find("DECOY"), std::string::npos);
  EXPECT_EQ(readFile(folder.file(path)), readFile(kSample) + "\r\n");
  EXPECT_EQ(readFile(folder.file(path.substr(0, 127))), decoy);
  EXPECT_EQ(readFile(folder.file(path.substr(0, 255))), decoy);
}

// Several files on the command line give the screen of typing their names
// one after another at the prompts, "o" after each but the last, "n" then.
TEST(ProgramShell, SeveralFilesAreConvertedInTurnAsThoughTyped) {
  const auto prepare = [](const TemporaryFolder& f) {
    sample(f, "a.tle");
    writeFile(f.file("B.TLE"), elementFile(2, "SECOND"));
    writeFile(f.file("AMSAT.ITK"), kPrevious);
  };
  TemporaryFolder typed;
  prepare(typed);
  const auto prompted = runInFolder(kProgram, typed.path(), {}, "a.tle\no\nb.tle\nn\n");
  TemporaryFolder given;
  prepare(given);
  const auto inTurn = runInFolder(kProgram, given.path(), {"a.tle", "AMSAT.ITK", "b.tle"}, "");

  EXPECT_EQ(inTurn.exitStatus, 0);
  EXPECT_EQ(inTurn.output, prompted.output);
  EXPECT_NE(inTurn.output.find(kNamePrompt + " b.tle\n"), std::string::npos) << inTurn.output;
  EXPECT_NE(inTurn.output.find(kAnotherPrompt + " o\n"), std::string::npos);
  EXPECT_NE(inTurn.output.find(kAnotherPrompt + " n\n"), std::string::npos);
  const std::string output = readFile(given.file("AMSAT.ITK"));
  EXPECT_EQ(output, readFile(typed.file("AMSAT.ITK")));
  EXPECT_EQ(countOf(output, "Satellite: "), 37);
  EXPECT_LT(output.find("Satellite: AO-27\r\n"), output.find("Satellite: SECOND\r\n"));
  EXPECT_EQ(readFile(given.file("a.tle")), readFile(kSample) + "\r\n");

  // Names a typed line could not hold are shown and opened as given.
  TemporaryFolder odd;
  const std::string accented = "\xc3\xa9l\xc3\xa9ments, copie.tle";
  const std::string longName = std::string(250, 'l') + ".tle";
  sample(odd, accented);
  writeFile(odd.file(longName), elementFile(2, "LONG"));
  const auto oddRun = runInFolder(kProgram, odd.path(), {accented, longName}, "");
  EXPECT_EQ(oddRun.exitStatus, 0) << oddRun.output;
  EXPECT_EQ(countOf(readFile(odd.file("AMSAT.ITK")), "Satellite: "), 37);
  EXPECT_EQ(countOf(oddRun.output, kSuccess), 2);
}

// SIGTERM while the program waits at a prompt: it ends by the signal, so the
// shell sees 128 + 15.
TEST(ProgramShell, ASignalEndsTheRunWithTheSignalsStatus) {
  TemporaryFolder folder;
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const std::string outputPath = folder.file("stdout");
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || chdir(folder.path().c_str()) != 0) _exit(127);
    dup2(keys[0], 0);
    dup2(out, 1);
    close(keys[1]);
    setsid();
    execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  // AMSAT.ITK is emptied just before the prompt waits for a key.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fileExists(folder.file("AMSAT.ITK")) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  close(keys[1]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace tleconv::testing
