// The built program reading what is no stored file (standard input, pipes,
// FIFOs, an endless device) and writing to a screen that has gone away (a
// closed pipe, a full disk).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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

// Writes the bytes into the FIFO a few at a time, as a slow producer does,
// once a reader has opened it; gives up when none has within 20 s (the
// program never opened it). True when every byte went in.
bool feedFifo(const std::string& fifo, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int file = -1;
  while ((file = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fcntl(file, F_SETFL, 0);
  signal(SIGPIPE, SIG_IGN);  // a reader that goes away fails the write instead
  bool whole = true;
  for (std::size_t at = 0; at < bytes.size() && whole; at += 100) {
    const std::string piece = bytes.substr(at, 100);
    whole = write(file, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
    if (at % 2000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(file);
  return whole;
}

int openOrFail(const std::string& path, int flags) {
  const int file = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (file < 0) ADD_FAILURE() << "cannot open " << path;
  return file;
}

// A FIFO is opened once and read as its bytes come: the probe neither opens
// it (that would take bytes no later open sees) nor writes its CR LF, so the
// producer's every byte is converted, whatever the kind of file.
TEST(ProgramStreams, AFifoIsReadOnceAsItsBytesCome) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    std::string sample;
  };
  const Case kCases[] = {
      {"named on the command line", {"fifo"}, "", "amateur-sample.tle"},
      {"named ignoring case", {"FIFO"}, "", "amateur-sample.tle"},
      {"typed at the prompt", {}, "fifo\nn\n", "amateur-sample.tle"},
      {"a JSON file, its kind from the first block", {"fifo"}, "", "amateur-sample.json"},
      {"an XML file", {"fifo"}, "", "amateur-sample.xml"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
    writeFile(folder.file("keys"), c.keys);
    bool fed = false;
    std::thread producer([&] { fed = feedFifo(folder.file("fifo"), readFile(kExamples + "/" + c.sample)); });
    const auto ended = runWithDescriptors(kProgram, folder.path(), c.arguments,
                                          openOrFail(folder.file("keys"), O_RDONLY),
                                          openOrFail(folder.file("out"), O_WRONLY | O_CREAT | O_TRUNC),
                                          openOrFail("/dev/null", O_WRONLY), 30);
    producer.join();
    EXPECT_TRUE(fed) << "the program did not take all the bytes";
    EXPECT_EQ(ended.exitStatus, 0) << "signal " << ended.signal;
    EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 35);
    EXPECT_NE(readFile(folder.file("out")).find(kSuccess), std::string::npos);
  }
}

// Pipes by name, and standard input as "-": a shell's ways of handing over
// the output of another command.
TEST(ProgramStreams, PipesAndStandardInputAreElementFiles) {
  struct Case {
    const char* name;
    std::string script;  // run by bash in the folder, $P the program
    int records;
  };
  const Case kCases[] = {
      {"a pipe as /dev/stdin", "cat a.tle | \"$P\" /dev/stdin", 35},
      {"two process substitutions", "\"$P\" <(cat a.tle) <(cat b.tle)", 36},
      {"a pipe as /dev/fd/3", "\"$P\" /dev/fd/3 3< <(cat b.tle)", 1},
      {"JSON on standard input", "cat a.json | \"$P\" -", 35},
      {"KVN on standard input, then a file", "cat a.kvn | \"$P\" - b.tle", 36},
  };
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash for process substitution";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("a.tle"), readFile(kSample));
    writeFile(folder.file("b.tle"), elementFile(1, "SECOND"));
    writeFile(folder.file("a.json"), readFile(kExamples + "/amateur-sample.json"));
    writeFile(folder.file("a.kvn"), readFile(kExamples + "/amateur-sample.kvn"));
    const auto outcome =
        runInFolder("/bin/bash", folder.path(), {"-c", "P=" + shellQuote(kProgram) + "; " + c.script}, "");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errorOutput;
    EXPECT_EQ(countOf(outcome.output, kNotWritable), 0);
    EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), c.records);
    // Only a stored file named on the command line gains the probe's CR LF.
    const bool bNamed = c.script.find(" b.tle") != std::string::npos && c.script.find("cat b.tle") == std::string::npos;
    EXPECT_EQ(readFile(folder.file("b.tle")), elementFile(1, "SECOND") + (bNamed ? "\r\n" : ""));
    EXPECT_EQ(readFile(folder.file("a.tle")), readFile(kSample));
  }
}

// The resident memory of a running process, in KiB (0 when unknown).
long residentKib(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// An endless input holds no element set: the program reads on until it is
// stopped, in the memory it started with.
TEST(ProgramStreams, AnEndlessDeviceRunsUntilStoppedInFlatMemory) {
  TemporaryFolder folder;
  const pid_t child = fork();
  if (child == 0) {
    const int out = open("/dev/null", O_WRONLY);
    if (out < 0 || chdir(folder.path().c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    setsid();
    execl(kProgram.c_str(), kProgram.c_str(), "/dev/zero", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long early = residentKib(child);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long late = residentKib(child);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended by itself";
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
  ASSERT_GT(early, 0);
  EXPECT_LT(late - early, 1024) << early << " KiB, then " << late << " KiB";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// The screen goes away (the reader of the pipe has ended, as `| head -2`
// does, or the disk is full): the display's writes are dropped, the records
// are all written, and the status is the run's own. --help and --version,
// whose text is the whole job, end with 1.
TEST(ProgramStreams, AClosedScreenNeverStopsTheRun) {
  // Each set fails its line 1 check digit: a red row each, the record written.
  const std::string badSets = elementFile(3000, kIssName, kIssLine1.substr(0, 68) + "0");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool fullDisk;  // standard output into /dev/full, else into a closed pipe
    int status;
    int records;  // in AMSAT.ITK, or -1 when it is not made
  };
  const Case kCases[] = {
      {"a conversion into a closed pipe", {"bad.tle"}, false, 0, 3000},
      {"a conversion into a full disk", {"bad.tle"}, true, 0, 3000},
      {"a failing conversion into a closed pipe", {"bad.tle", "missing.tle"}, false, 1, 3000},
      {"--help into a closed pipe", {"--help"}, false, 1, -1},
      {"--help into a full disk", {"--help"}, true, 1, -1},
      {"--version into a closed pipe", {"--version"}, false, 1, -1},
      {"--version into a full disk", {"--version"}, true, 1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("bad.tle"), badSets);
    int out = -1;
    if (c.fullDisk) {
      out = openOrFail("/dev/full", O_WRONLY);
    } else {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      close(ends[0]);  // no one reads the screen
      out = ends[1];
    }
    const auto ended = runWithDescriptors(kProgram, folder.path(), c.arguments, openOrFail("/dev/null", O_RDONLY),
                                          out, openOrFail("/dev/null", O_WRONLY), 30);
    EXPECT_EQ(ended.exitStatus, c.status) << "signal " << ended.signal;
    if (c.records < 0) {
      EXPECT_FALSE(fileExists(folder.file("AMSAT.ITK")));
    } else {
      EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), c.records);
    }
  }
}

// In a terminal: with standard input the terminal itself, "-" would read raw
// keys with nothing to end them, so it is a usage error; with the element
// file piped in, the screen is painted as usual and no key is awaited; a
// FIFO that no one writes to waits, and Ctrl+C still ends the run.
TEST(ProgramStreams, StandardInputAndFifosInATerminal) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  TemporaryFolder folder;
  writeFile(folder.file("a.tle"), readFile(kSample));
  const std::string inFolder = "cd " + shellQuote(folder.path()) + "; ";
  const std::string after = "; echo EXIT=$?; exec sleep 60";

  TmuxPane keys(inFolder + shellQuote(kProgram) + " - 2>errors.txt" + after);
  PaneScreen screen = keys.waitForText("EXIT=");
  EXPECT_TRUE(screen.contains("EXIT=2")) << screen.text();
  EXPECT_TRUE(readFile(folder.file("errors.txt")).starts_with("tleconv: - reads the element file from standard input"));
  EXPECT_FALSE(fileExists(folder.file("AMSAT.ITK")));

  TmuxPane piped(inFolder + "cat a.tle | " + shellQuote(kProgram) + " -" + after);
  screen = piped.waitForText("EXIT=");
  EXPECT_TRUE(screen.contains("EXIT=0")) << screen.text();
  EXPECT_EQ(screen.rowText(5), kSuccess);
  EXPECT_EQ(screen.at(5, 1).background, kPaneBlue);
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 35);

  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  // The shell keeps a handler of its own for SIGINT, so it goes on after
  // the program.
  TmuxPane waiting("trap : INT; " + inFolder + shellQuote(kProgram) + " fifo" + after);
  waiting.waitForText(kTitle);
  waiting.sendKey("C-c");
  screen = waiting.waitForText("EXIT=");
  EXPECT_TRUE(screen.contains("EXIT=130")) << screen.text();
}

}  // namespace
}  // namespace tleconv::testing
