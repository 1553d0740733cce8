// The built program in an 80 x 25 tmux pane, reading a slow stream: each set
// that has come is converted, counted on the status row and written to
// AMSAT.ITK before the program waits for the next bytes, and an ending
// signal during the wait keeps them all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/tmux_pane.h"

namespace tleconv::testing {
namespace {

// Where each CR LF of the text stands.
std::vector<std::size_t> lineEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ends.push_back(at);
  return ends;
}

// The sets of the sample whole in its first `length` bytes: a set is whole
// once the CR that ends its line 2 has come.
int setsIn(const std::vector<std::size_t>& ends, std::size_t length) {
  int sets = 0;
  while (static_cast<std::size_t>(3 * sets + 2) < ends.size() && ends[3 * sets + 2] < length) ++sets;
  return sets;
}

// The first `sets` records of AMSAT.ITK's bytes.
std::string firstRecords(const std::string& records, int sets) {
  std::size_t at = 0;
  for (int i = 0; i <= sets; ++i) {
    at = records.find("Satellite: ", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return i == sets ? records : std::string();
  }
  return records.substr(0, at);
}

class ProgramStreamLive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
    signal(SIGPIPE, SIG_IGN);
  }
};

// The producer sends the sample in pieces and stops after each: the status
// row shows the sets that have come and AMSAT.ITK holds their records while
// the program waits, a set counts once its line 2's CR is in, and SIGTERM in
// the wait keeps every record. A FIFO named on the command line, standard
// input a FIFO, and standard input a pipe behave alike.
TEST_F(ProgramStreamLive, EachSetOfASlowStreamIsCountedAndWrittenBeforeTheWait) {
  const std::string sample = readFile(kSample);
  const std::vector<std::size_t> ends = lineEnds(sample);
  // Every clean record, to compare the written ones with.
  TemporaryFolder reference;
  writeFile(reference.file("a.tle"), sample);
  ASSERT_EQ(runInFolder(kProgram, reference.path(), {"a.tle"}, "").exitStatus, 0);
  const std::string clean = readFile(reference.file("AMSAT.ITK"));

  // The pieces end: 3000 bytes in (the report's stall), inside a line 2,
  // just before its CR, after its CR, after its LF.
  const std::size_t line2 = ends[3 * 20 + 2];
  const std::vector<std::size_t> stops = {3000, line2 - 30, line2, line2 + 1, line2 + 2};

  // The program's own process writes its number first, so that the test
  // can signal it (and no other).
  const std::string program = "sh -c 'echo $$ > pid; exec \"$0\" \"$1\"' " + shellQuote(kProgram);
  struct Case {
    const char* name;
    std::string command;  // run by sh in the folder
  };
  const Case kCases[] = {
      {"a FIFO named on the command line", program + " fifo"},
      {"standard input a FIFO", program + " - < fifo"},
      {"standard input a pipe", "cat fifo | " + program + " -"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
    TmuxPane pane("cd " + shellQuote(folder.path()) + " && " + c.command);
    const int fifo = openFifoWhenRead(folder.file("fifo"));
    ASSERT_GE(fifo, 0) << "the program never opened the FIFO";
    // The writer is there, no byte yet: the status row is shown already.
    pane.waitFor([&](const PaneScreen& s) { return s.cursorVisible && s.rowText(4) == kStatus + "  0"; });
    std::size_t sent = 0;
    for (const std::size_t stop : stops) {
      SCOPED_TRACE(stop);
      ASSERT_EQ(write(fifo, sample.data() + sent, stop - sent), static_cast<ssize_t>(stop - sent));
      sent = stop;
      const int sets = setsIn(ends, stop);
      const std::string row = kStatus + "  " + std::to_string(sets);
      const std::string records = firstRecords(clean, sets);
      ASSERT_FALSE(records.empty());
      pane.waitFor([&](const PaneScreen& s) {
        return s.cursorVisible && s.rowText(4) == row && readFile(folder.file("AMSAT.ITK")) == records;
      });
    }
    // The program is waiting for the next bytes: an ending signal now.
    // (The signal is pending before the producer goes, so the program never
    // acts on the end of its bytes; cat, in the pipe, ends with them.)
    ASSERT_EQ(kill(static_cast<pid_t>(std::stol(readFile(folder.file("pid")))), SIGTERM), 0);
    close(fifo);
    const PaneScreen screen = pane.waitForExit();
    EXPECT_EQ(screen.exitSignal, SIGTERM) << screen.text();
    EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), firstRecords(clean, setsIn(ends, sent))) << screen.text();
  }
}

// Without a terminal the transcript writes each row once it is final: while
// the program waits for a slow stream, every row that has scrolled off is
// out, and the status row, whose count may still change, is not.
TEST(ProgramStreamLivePlain, RowsThatHaveScrolledOffAreOutWhileTheProgramWaits) {
  signal(SIGPIPE, SIG_IGN);
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  // Twenty rejected sets (a line 2 of 71 characters): forty rows, so the
  // title, the status row and the first messages scroll off.
  const std::string sample = readFile(kSample);
  const std::vector<std::size_t> ends = lineEnds(sample);
  std::string sets;
  for (int i = 0; i < 20; ++i) {
    sets += "BAD " + std::to_string(i) + "\r\n" + sample.substr(ends[0] + 2, ends[2] - ends[0] - 2) + "  \r\n";
  }
  ProgramOutcome outcome;
  std::thread program([&] {
    outcome = runWithDescriptors(kProgram, folder.path(), {"fifo"}, open("/dev/null", O_RDONLY | O_CLOEXEC),
                                 open(folder.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
                                 open("/dev/null", O_WRONLY | O_CLOEXEC), 60);
  });
  const int fifo = openFifoWhenRead(folder.file("fifo"));
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(write(fifo, sets.data(), sets.size()), static_cast<ssize_t>(sets.size()));
  // The first messages are out while the program waits for more.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string shown;
  while ((shown = readFile(folder.file("out"))).find("BAD 7 - suivant") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(shown.find("\nErreur de checksum BAD 1 - suivant\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("BAD 7 - suivant"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("BAD 19"), std::string::npos) << "a row still on the screen is out:\n" << shown;
  close(fifo);
  program.join();
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(readFile(folder.file("out")).find("BAD 19 - suivant"), std::string::npos);
}

}  // namespace
}  // namespace tleconv::testing
