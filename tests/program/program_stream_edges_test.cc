// The built program at a stream's edges: a stream's last line without its
// line end, a writer that goes away part-way through a set, and a stored
// file handed over on standard input. Each way of handing over the same
// bytes gives what the same bytes give as a file named on the command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/tmux_pane.h"

namespace tleconv::testing {
namespace {

// How the bytes reach the program.
enum class Way {
  kFile,           // a stored file named on the command line (it gains the probe's CR LF)
  kStandardInput,  // "-", standard input a pipe
  kPipeByName,     // /dev/stdin, standard input a pipe
  kFifo,           // a FIFO named on the command line, its writer closing after the bytes
  kFifoWriterDies, // the same, its writer killed after the bytes
  kRedirected,     // "-", standard input the stored file itself (`tleconv - < file`)
};

const char* nameOf(Way way) {
  switch (way) {
    case Way::kFile: return "a file";
    case Way::kStandardInput: return "- from a pipe";
    case Way::kPipeByName: return "/dev/stdin, a pipe";
    case Way::kFifo: return "a FIFO";
    case Way::kFifoWriterDies: return "a FIFO whose writer dies";
    case Way::kRedirected: return "- from the file";
  }
  return "?";
}

// What a run leaves: its status, its plain transcript, the reasons on
// standard error (the file's name, which differs by way, as NAME) and
// AMSAT.ITK.
struct Outcome {
  int status = -1;
  std::string screen;
  std::string reasons;
  std::string records;
  std::string input;  // the file's bytes after the run (stored files only)
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

int openCloexec(const std::string& path, int flags) { return open(path.c_str(), flags | O_CLOEXEC, 0644); }

// Runs the program in the folder, waiting for it however long it takes
// (ctest's timeout ends a run that hangs). Everything the child needs is
// made before the fork, and every descriptor here is close-on-exec, so runs
// on other threads inherit none of them.
int runProgram(const std::string& folder, const std::string& argument, int in, int out, int err) {
  const std::string program = kProgram;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in);
  close(out);
  close(err);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A pipe's reading end, already holding the bytes and closed for writing
// (the bytes fit in a pipe's buffer).
int pipeHolding(const std::string& bytes) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  const bool whole = write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(ends[1]);
  if (!whole) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}

// Writes the bytes into the FIFO once the program opens it, from a process
// of its own that then closes it or is killed.
pid_t fifoWriter(const std::string& fifo, const std::string& bytes, bool dies) {
  const pid_t writer = fork();
  if (writer == 0) {
    const int file = open(fifo.c_str(), O_WRONLY);
    if (file < 0) _exit(127);
    const bool whole = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (dies) raise(SIGKILL);
    _exit(whole ? 0 : 1);
  }
  return writer;
}

Outcome convert(const std::string& bytes, Way way) {
  TemporaryFolder folder;
  const std::string out = folder.file("out");
  const int screen = openCloexec(out, O_WRONLY | O_CREAT | O_TRUNC);
  const std::string errors = folder.file("errors");
  const auto reasons = [&] { return openCloexec(errors, O_WRONLY | O_CREAT | O_TRUNC); };
  std::string name;
  Outcome outcome;
  switch (way) {
    case Way::kFile:
      writeFile(folder.file("cut.tle"), bytes);
      name = "cut.tle";
      outcome.status = runProgram(folder.path(), "cut.tle", openCloexec("/dev/null", O_RDONLY), screen, reasons());
      break;
    case Way::kRedirected:
      writeFile(folder.file("cut.tle"), bytes);
      name = "-";
      outcome.status = runProgram(folder.path(), "-", openCloexec(folder.file("cut.tle"), O_RDONLY), screen, reasons());
      break;
    case Way::kStandardInput:
      name = "-";
      outcome.status = runProgram(folder.path(), "-", pipeHolding(bytes), screen, reasons());
      break;
    case Way::kPipeByName:
      name = "/dev/stdin";
      outcome.status = runProgram(folder.path(), "/dev/stdin", pipeHolding(bytes), screen, reasons());
      break;
    case Way::kFifo:
    case Way::kFifoWriterDies: {
      if (mkfifo(folder.file("fifo").c_str(), 0644) != 0) return outcome;
      const pid_t writer = fifoWriter(folder.file("fifo"), bytes, way == Way::kFifoWriterDies);
      name = "fifo";
      outcome.status = runProgram(folder.path(), "fifo", openCloexec("/dev/null", O_RDONLY), screen, reasons());
      int status = 0;
      waitpid(writer, &status, 0);
      break;
    }
  }
  outcome.screen = readFile(out);
  outcome.reasons = readFile(errors);
  const std::string named = "tleconv: " + name + ":";
  for (std::size_t at = outcome.reasons.find(named); at != std::string::npos; at = outcome.reasons.find(named, at)) {
    outcome.reasons.replace(at, named.size(), "tleconv: NAME:");
  }
  outcome.records = readFile(folder.file("AMSAT.ITK"));
  if (fileExists(folder.file("cut.tle"))) outcome.input = readFile(folder.file("cut.tle"));
  return outcome;
}

// Where each CR LF of the text stands.
std::vector<std::size_t> lineEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ends.push_back(at);
  return ends;
}

// Runs `check(length)` for every length from 0 to `last`, on a few threads.
void forEveryLength(std::size_t last, const std::function<void(std::size_t)>& check) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 6; ++i) {
    workers.emplace_back([&] {
      for (std::size_t length; (length = next++) <= last;) check(length);
    });
  }
  for (std::thread& worker : workers) worker.join();
}

// Every cut of the sample, however handed over, gives the records, the
// transcript and the status of the same bytes as a file: a stream reads as
// though a CR LF followed its end, as the probe's follows a file's. A cut
// inside a line 2 therefore gives a short line (the set's red message), a
// cut just before its CR LF the whole set.
TEST(ProgramStreamEdges, EveryCutOfTheSampleGivesWhatTheFileGives) {
  const std::string sample = readFile(kSample);
  const Way kWays[] = {Way::kStandardInput, Way::kPipeByName, Way::kFifo, Way::kRedirected};
  std::mutex lock;
  std::vector<std::string> failures;
  std::size_t lastSets = 0;
  forEveryLength(sample.size(), [&](std::size_t length) {
    const std::string bytes = sample.substr(0, length);
    const Outcome file = convert(bytes, Way::kFile);
    for (const Way way : kWays) {
      Outcome other = convert(bytes, way);
      // Only a file named on the command line gains the probe's CR LF.
      const std::string expectedInput = way == Way::kRedirected ? bytes : "";
      const bool inputKept = other.input == expectedInput;
      other.input = file.input;
      if (other == file && inputKept) continue;
      const std::lock_guard<std::mutex> hold(lock);
      failures.push_back(std::to_string(length) + " bytes, " + nameOf(way) + ": status " +
                         std::to_string(other.status) + " for " + std::to_string(file.status) + ", " +
                         std::to_string(other.records.size()) + " record bytes for " +
                         std::to_string(file.records.size()) + (inputKept ? "" : ", the input written to") +
                         (other.screen == file.screen ? "" : ", another screen:\n" + other.screen));
    }
    if (length == sample.size()) lastSets = static_cast<std::size_t>(countOf(file.records, "Satellite: "));
  });
  std::sort(failures.begin(), failures.end());
  EXPECT_TRUE(failures.empty()) << failures.size() << " cuts differ, the first:\n"
                                << (failures.empty() ? "" : failures.front());
  EXPECT_EQ(lastSets, 35U);
}

// The cut from the report: the first set without its last line end,
// from a pipe, converts as the file does.
TEST(ProgramStreamEdges, APipedSetWithoutItsLastLineEndIsConverted) {
  const std::vector<std::size_t> ends = lineEnds(readFile(kSample));
  const std::string set = readFile(kSample).substr(0, ends[2]);
  const Outcome piped = convert(set, Way::kStandardInput);
  EXPECT_EQ(piped.status, 0) << piped.screen;
  EXPECT_EQ(countOf(piped.records, "Satellite: "), 1);
  EXPECT_NE(piped.screen.find(kSuccess), std::string::npos) << piped.screen;
}

// A FIFO's writer killed part-way through a set: the sets before it are
// converted, the torn one gets the red message a file cut there gives, and
// the status is the file's.
TEST(ProgramStreamEdges, AFifoWhoseWriterDiesPartWayThroughASet) {
  const std::string sample = readFile(kSample);
  const std::vector<std::size_t> ends = lineEnds(sample);
  // In the seventh set: inside its name line, its line 1 and its line 2,
  // just before line 2's CR, between its CR and LF, and after the set.
  const std::size_t kCuts[] = {ends[17] + 5, ends[18] + 12, ends[19] + 30, ends[20], ends[20] + 1, ends[20] + 2};
  for (const std::size_t cut : kCuts) {
    SCOPED_TRACE(cut);
    const std::string bytes = sample.substr(0, cut);
    const Outcome file = convert(bytes, Way::kFile);
    Outcome fifo = convert(bytes, Way::kFifoWriterDies);
    fifo.input = file.input;
    EXPECT_EQ(fifo, file) << fifo.screen << "\nfor\n" << file.screen;
  }
}

// A line 2 without its line end but followed by 0x1A still ends the data
// inside the set, as in a file: the CR LF after a stream's end is no more
// data than the probe's CR LF after a file's 0x1A.
TEST(ProgramStreamEdges, AMarkAfterALastLineWithoutLineEndStillEndsTheDataInsideIt) {
  const std::string sample = readFile(kSample);
  const std::string bytes = sample.substr(0, lineEnds(sample)[2]) + "\x1A";
  for (const Way way : {Way::kStandardInput, Way::kFifo, Way::kRedirected}) {
    SCOPED_TRACE(nameOf(way));
    const Outcome file = convert(bytes, Way::kFile);
    Outcome other = convert(bytes, way);
    other.input = file.input;
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(countOf(file.records, "Satellite: "), 0);
    EXPECT_NE(file.screen.find(shownText(written::kFailure)), std::string::npos) << file.screen;
    EXPECT_EQ(other, file) << other.screen;
  }
}

// A stored file on standard input is read from where its offset stands, by
// the batched readers as a file by name is, and never written to, not even
// when standard input is open for writing too: it gives the records the
// bytes after the offset give as a file.
TEST(ProgramStreamEdges, AStoredFileOnStandardInputIsReadFromItsOffsetAndNeverWritten) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash";
  const std::string sample = readFile(kSample);
  // Enough sets for several batches of the set makers, the last set without
  // its line end.
  std::string catalog;
  for (int i = 0; i < 40; ++i) catalog += sample;
  catalog.resize(catalog.size() - 2);
  const std::size_t afterFirstSet = lineEnds(catalog)[2] + 2;
  struct Case {
    const char* name;
    std::string script;  // run by bash in the folder, $P the program
    std::string converted;  // the bytes the records come from
  };
  const Case kCases[] = {
      {"from its start", "\"$P\" - < a.tle", catalog},
      {"after head has read a set", "{ head -3 >/dev/null; \"$P\" -; } < a.tle", catalog.substr(afterFirstSet)},
      {"open for reading and writing", "\"$P\" - <> a.tle", catalog},
      {"after a seek", "{ dd bs=1 skip=" + std::to_string(afterFirstSet) +
                           " count=0 status=none; \"$P\" -; } < a.tle",
       catalog.substr(afterFirstSet)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome file = convert(c.converted, Way::kFile);
    TemporaryFolder folder;
    writeFile(folder.file("a.tle"), catalog);
    const auto outcome =
        runInFolder("/bin/bash", folder.path(), {"-c", "P=" + shellQuote(kProgram) + "; " + c.script}, "");
    EXPECT_EQ(outcome.exitStatus, file.status) << outcome.output << outcome.errorOutput;
    EXPECT_EQ(outcome.output, file.screen);
    EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), file.records);
    EXPECT_EQ(readFile(folder.file("a.tle")), catalog) << "standard input was written to";
  }
}

}  // namespace
}  // namespace tleconv::testing
