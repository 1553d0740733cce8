// The built program's records at the edges of a run: a medium that fills up,
// a signal that ends the run, and a plain transcript that keeps up with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "convert/record_block.h"
#include "convert/set_makers.h"
#include "elements/set_reader.h"
#include "support/element_fixtures.h"
#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv::testing {
namespace {

constexpr char kRecordEnd[] = "Checksum:              295\r\n\r\n";  // every record of elementFile

// The size of the record of a file's one set (elementFile's by default).
std::size_t oneRecordSize(const std::string& file = elementFile(1)) {
  TemporaryFolder folder;
  writeFile(folder.file("one.tle"), file);
  runInFolder(kProgram, folder.path(), {"one.tle"}, "");
  return readFile(folder.file("AMSAT.ITK")).size();
}

// The count the plain transcript shows last on its status row.
int shownCount(const std::string& transcript) {
  const std::size_t at = transcript.rfind(kStatus);
  if (at == std::string::npos) return -1;
  return std::stoi(transcript.substr(at + kStatus.size()));
}

// A full medium: " Erreur ", and AMSAT.ITK holds whole records only, as many
// as fitted, which can be fewer than the count by up to one block.
TEST(ProgramRecords, AFullMediumLeavesWholeRecordsOnly) {
  const std::size_t record = oneRecordSize();
  ASSERT_GT(record, 0u);
  TemporaryFolder folder;
  writeFile(folder.file("big.tle"), elementFile(5000));  // 780 kB in, 2.7 MB out
  const auto outcome = runInFolder("/usr/bin/prlimit", folder.path(), {"--fsize=1000000", kProgram, "big.tle"}, "");
  EXPECT_EQ(outcome.exitStatus, 1) << outcome.output << outcome.errorOutput;
  EXPECT_NE(outcome.output.find("\n" + kFailure + "\n"), std::string::npos) << outcome.output;
  const std::string output = readFile(folder.file("AMSAT.ITK"));
  EXPECT_LE(output.size(), 1000000u);
  EXPECT_EQ(output.size() % record, 0u) << "a torn record at the end";
  const int records = countOf(output, kRecordEnd);
  EXPECT_EQ(static_cast<std::size_t>(records), output.size() / record);
  EXPECT_GT(records, 0);
  const int count = shownCount(outcome.output);
  EXPECT_GE(count, records);
  EXPECT_LE(static_cast<std::size_t>(count - records), RecordBlock::kBlockBytes / record + 1);

  // A device that is always full: nothing is stored, and the same message.
  TemporaryFolder full;
  writeFile(full.file("big.tle"), elementFile(5000));
  ASSERT_EQ(::symlink("/dev/full", full.file("AMSAT.ITK").c_str()), 0);
  const auto fullOutcome = runInFolder(kProgram, full.path(), {"big.tle"}, "");
  EXPECT_EQ(fullOutcome.exitStatus, 1);
  EXPECT_NE(fullOutcome.output.find("\n" + kFailure + "\n"), std::string::npos) << fullOutcome.output;
}

// Starts the program on a file, plain output, no terminal, keys from
// /dev/null; the ending signals act by default whatever the test was given.
pid_t startConverting(const std::string& folder, const std::string& name) {
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    setsid();
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(kProgram.c_str(), kProgram.c_str(), name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

off_t sizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Each ending signal, sent while records are held in memory, lets the
// program write them first: the file holds whole records only, and not only
// whole writes of them.
TEST(ProgramRecords, AnEndingSignalWritesTheRecordsHeldSoFar) {
  // Sets whose line 1 check digit is wrong: each is converted under its
  // marked name with a red message, so the converting thread, which holds
  // a batch's records until the batch ends, is the slowest of the run's and
  // seldom waits between batches with nothing held.
  std::string line1 = kIssLine1;
  line1.back() = line1.back() == '9' ? '0' : static_cast<char>(line1.back() + 1);
  const std::string marked = elementFile(1, kIssName, line1);
  const std::size_t record = oneRecordSize(marked);
  ASSERT_GT(record, 0u);
  // The records of one write: where set makers run, a batch of sets goes out
  // in one write; otherwise a full block does.
  const std::size_t perBlock = RecordBlock::kBlockBytes / record;
  const std::size_t perWrite = setMakerCount() > 0 ? std::min(perBlock, SetReader::kSetsPerBatch) : perBlock;
  TemporaryFolder folder;
  writeFile(folder.file("big.tle"), elementFile(300000, kIssName, line1));
  bool someHeldRecordsWritten = false;
  // A signal may land just after a write, with nothing held: on a loaded
  // machine every one of a round can, so rounds go on (a few at most)
  // until one lands with records held.
  for (int round = 0; round < 8 && !someHeldRecordsWritten; ++round) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(strsignal(signal));
      const std::string output = folder.file("AMSAT.ITK");
      ::unlink(output.c_str());
      const pid_t child = startConverting(folder.path(), "big.tle");
      ASSERT_GT(child, 0);
      // Sent once the first block is out, with more records held behind it.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (sizeOf(output) <= 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      kill(child, signal);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), signal);
      const std::string bytes = readFile(output);
      const int records = countOf(bytes, kRecordEnd);
      EXPECT_GT(records, 0);
      EXPECT_LT(records, 300000) << "the run ended before the signal came";
      EXPECT_EQ(bytes.size(), static_cast<std::size_t>(records) * record) << "a torn or repeated record";
      if (records % perWrite != 0) someHeldRecordsWritten = true;
    }
  }
  // Without the ending flush the file would hold whole writes only.
  EXPECT_TRUE(someHeldRecordsWritten);
}

// The transcript read while the program waits for the answer to the
// another-file prompt: the outcome of the file is out before the answer.
TEST(ProgramPlainOutput, TheOutcomeIsOutBeforeTheAnswerIsTyped) {
  struct Case {
    const char* name;  // typed at the name prompt
    std::string outcome;
  };
  const Case kCases[] = {
      {"a.tle", kSuccess},
      {"missing.tle", kMissing},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("a.tle"), readFile(kSample));
    int keys[2];
    int shown[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(pipe(shown), 0);
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(127);
      dup2(keys[0], 0);
      dup2(shown[1], 1);
      close(keys[1]);
      close(shown[0]);
      setsid();
      execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(keys[0]);
    close(shown[1]);
    const std::string name = std::string(c.name) + "\n";
    ASSERT_EQ(write(keys[1], name.data(), name.size()), static_cast<ssize_t>(name.size()));

    // Read until the outcome and the rows before it are out; the answer is
    // not sent yet.
    std::string transcript;
    const auto readSome = [&](int milliseconds) {
      pollfd ready{shown[0], POLLIN, 0};
      if (poll(&ready, 1, milliseconds) <= 0) return false;
      char buffer[4096];
      const ssize_t got = read(shown[0], buffer, sizeof buffer);
      if (got <= 0) return false;
      transcript.append(buffer, static_cast<std::size_t>(got));
      return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (transcript.find(c.outcome + "\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      readSome(100);
    }
    EXPECT_NE(transcript.find(c.outcome + "\n"), std::string::npos) << transcript;
    // Four more files, so that rows already out at a prompt scroll off later.
    std::string rest;
    for (int i = 0; i < 4; ++i) rest += "o\n" + name;
    rest += "n\n";
    ASSERT_EQ(write(keys[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(keys[1]);
    while (readSome(10000)) {
    }
    close(shown[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));

    // Each row once, in order, and the same transcript as when every key is
    // there from the start.
    EXPECT_EQ(countOf(transcript, kTitle + "\n"), 1);
    EXPECT_EQ(countOf(transcript, kNamePrompt + " " + name), 5);
    EXPECT_EQ(countOf(transcript, c.outcome + "\n"), 5);
    EXPECT_EQ(countOf(transcript, kAnotherPrompt + " o\n"), 4);
    EXPECT_LT(transcript.rfind(c.outcome), transcript.find(kAnotherPrompt + " n\n"));
    TemporaryFolder again;
    writeFile(again.file("a.tle"), readFile(kSample));
    EXPECT_EQ(transcript, runInFolder(kProgram, again.path(), {}, name + rest).output);
  }
}

}  // namespace
}  // namespace tleconv::testing
