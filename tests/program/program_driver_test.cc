#include "program/program_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "files/channels.h"
#include "console/console.h"
#include "base/errors.h"
#include "files/file_system_posix.h"
#include "support/element_fixtures.h"
#include "support/headless_console.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/unprivileged.h"

namespace tleconv {
namespace {

using ::tleconv::testing::elementFile;
using ::tleconv::testing::HeadlessConsole;
using ::tleconv::testing::withCommandLine;
using ::tleconv::testing::withKeys;
using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::makeReachable;
using ::tleconv::testing::readFile;
using ::tleconv::testing::TemporaryFolder;
using ::tleconv::testing::withoutTrailingBlanks;
using ::tleconv::testing::writeFile;
namespace written = ::tleconv::testing::written;

constexpr TextAttribute kGrey = 0x07;
constexpr TextAttribute kBlue = 0x17;
constexpr TextAttribute kRed = 0x47;

// The program run headless over the fixture's console and channels.
void runDriver(HeadlessConsole& run) { runProgram(run.console, run.channels); }

TEST(ProgramDriver, ACommandLineRunConvertsTheFileAndEnds) {
  HeadlessConsole run(withCommandLine("elements.txt"));
  writeFile(run.file("elements.txt"), elementFile(3));
  writeFile(run.file("AMSAT.ITK"), "old records");
  runDriver(run);

  // Title bar on row 2, status line on row 4 with the final count in
  // columns 48 to 50, the success bar on row 5.
  EXPECT_EQ(run.row(1), "");
  EXPECT_EQ(run.row(2), written::kTitle);
  EXPECT_TRUE(run.painted(2, 1, static_cast<int>(written::kTitle.size()), kBlue));
  EXPECT_EQ(run.attribute(2, static_cast<int>(written::kTitle.size()) + 1), kGrey);
  EXPECT_EQ(run.row(4), written::kStatus + " 3");
  EXPECT_EQ(run.row(5), withoutTrailingBlanks(written::kSuccess));
  EXPECT_TRUE(run.painted(5, 1, static_cast<int>(written::kSuccess.size()), kBlue));
  EXPECT_EQ(run.attribute(5, static_cast<int>(written::kSuccess.size()) + 1), kGrey);
  EXPECT_EQ(run.row(6), "");
  // No prompt; the program ended with the cursor on row 7 (Finish's new line).
  EXPECT_EQ(run.keyboard.readsAfterEnd(), 0);
  EXPECT_TRUE(run.display.finished);
  EXPECT_EQ(run.display.finalRow, 7);
  EXPECT_EQ(run.display.finalColumn, 1);

  // AMSAT.ITK was emptied, then got three records; the input gained CR LF.
  const std::string records = readFile(run.file("AMSAT.ITK"));
  EXPECT_EQ(records.rfind("Satellite: ISS (ZARYA)\r\n", 0), 0u);
  EXPECT_EQ(records.size(), 3 * (records.size() / 3));
  EXPECT_EQ(readFile(run.file("elements.txt")), elementFile(3) + "\r\n");
  EXPECT_FALSE(run.channels.isOpen(1));
  EXPECT_FALSE(run.channels.isOpen(2));
}

TEST(ProgramDriver, APromptedRunConvertsTwoFilesIntoOneOutput) {
  HeadlessConsole run(withKeys("  a.txt  \ro\rb.txt\rn\r"));
  writeFile(run.file("A.TXT"), elementFile(2, "FIRST"));
  writeFile(run.file("b.txt"), elementFile(1, "SECOND"));
  runDriver(run);

  const std::string output = readFile(run.file("AMSAT.ITK"));
  const auto first = output.find("Satellite: FIRST\r\n");
  const auto second = output.find("Satellite: SECOND\r\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(output.find("Satellite: FIRST\r\n", first + 1) != std::string::npos, true);

  // The dialogue, row by row: the typed name keeps its trailing blanks, and
  // the count starts again at zero for the second file.
  EXPECT_EQ(run.row(4), written::kNamePrompt + "  a.txt");
  EXPECT_EQ(run.row(5), "");
  EXPECT_EQ(run.row(6), written::kStatus + " 2");
  EXPECT_EQ(run.row(7), withoutTrailingBlanks(written::kSuccess));
  EXPECT_EQ(run.row(8), written::kAnotherPrompt + "o");
  EXPECT_EQ(run.row(10), written::kNamePrompt + "b.txt");
  EXPECT_EQ(run.row(12), written::kStatus + " 1");
  EXPECT_EQ(run.row(13), withoutTrailingBlanks(written::kSuccess));
  EXPECT_EQ(run.row(14), written::kAnotherPrompt + "n");
  EXPECT_EQ(run.display.finalRow, 16);
  EXPECT_EQ(readFile(run.file("b.txt")), elementFile(1, "SECOND") + "\r\n");
}

TEST(ProgramDriver, AnEmptyNameShowsTheMissingFileBarThenAsksForAnother) {
  HeadlessConsole run(withKeys("\rn\r"));
  runDriver(run);
  EXPECT_EQ(run.row(4), withoutTrailingBlanks(written::kNamePrompt));
  EXPECT_EQ(run.row(5), withoutTrailingBlanks(written::kMissing));
  EXPECT_TRUE(run.painted(5, 1, static_cast<int>(written::kMissing.size()), kRed));
  EXPECT_EQ(run.attribute(5, static_cast<int>(written::kMissing.size()) + 1), kGrey);
  EXPECT_EQ(run.row(6), written::kAnotherPrompt + "n");
  EXPECT_EQ(readFile(run.file("AMSAT.ITK")), "");
}

TEST(ProgramDriver, OnlyOAndNAnswerTheQuestion) {
  struct Case {
    const char* typed;  // after a missing file; each answer ends with Enter
    int prompts;        // another-file prompts shown before the program ends
    bool askedName;     // whether the name prompt came back
  };
  constexpr Case kCases[] = {
      {"oui\rQ\r\ro \rn\r", 5, false},
      {" o\r", 1, true},    // leading blanks are dropped
      {"o,x\r", 1, true},   // the field ends at the comma
      {"N\r", 1, false},
      {"O\r", 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    HeadlessConsole run(withKeys("nothing.txt\r" + std::string(c.typed)));
    runDriver(run);
    int prompts = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
      prompts += run.row(r).rfind(withoutTrailingBlanks(written::kAnotherPrompt), 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(prompts, c.prompts);
    EXPECT_EQ(run.rowStartingWith(written::kNamePrompt, 5) != 0, c.askedName);
    EXPECT_TRUE(run.display.finished);
  }
}

TEST(ProgramDriver, TheEndOfTheKeysEndsTheProgramAsItsLastStepDoes) {
  HeadlessConsole run(withKeys("missing.txt\r"));
  runDriver(run);
  EXPECT_EQ(run.row(5), withoutTrailingBlanks(written::kMissing));
  EXPECT_EQ(run.row(6), withoutTrailingBlanks(written::kAnotherPrompt));
  EXPECT_TRUE(run.display.finished);
  EXPECT_EQ(run.display.finalRow, 7);
  EXPECT_EQ(run.keyboard.readsAfterEnd(), 1);
}

TEST(ProgramDriver, AFileWithoutSetsShowsTheTwoRedLines) {
  HeadlessConsole run(withCommandLine("notes.txt"));
  writeFile(run.file("notes.txt"), "hello\r\nworld\r\n");
  runDriver(run);
  EXPECT_EQ(run.row(4), written::kStatus + " 0");
  EXPECT_EQ(run.row(5), withoutTrailingBlanks(written::kNoSets1));
  EXPECT_EQ(run.row(6), withoutTrailingBlanks(written::kNoSets2));
  EXPECT_TRUE(run.painted(5, 1, static_cast<int>(written::kNoSets1.size()), kRed));
  EXPECT_TRUE(run.painted(6, 1, static_cast<int>(written::kNoSets2.size()), kRed));
  EXPECT_EQ(run.attribute(6, static_cast<int>(written::kNoSets2.size()) + 1), kGrey);
}

TEST(ProgramDriver, ALineTwoWithoutTheBlankAfterItsTwoIsNoSet) {
  // Each line 2 has its check digit right and a catalog number in columns 3
  // to 7: only its second column keeps it from being a set.
  for (const char* start : {"2X", "2-", "22", "2\t"}) {
    SCOPED_TRACE(::testing::PrintToString(start));
    HeadlessConsole run(withCommandLine("almost.txt"));
    const std::string line2 = ::tleconv::testing::patched(start + kIssLine2.substr(2), 1, "");
    writeFile(run.file("almost.txt"), elementFile(1, "ALMOST", kIssLine1, line2));
    runDriver(run);
    EXPECT_EQ(run.row(4), written::kStatus + " 0");
    EXPECT_EQ(run.row(5), withoutTrailingBlanks(written::kNoSets1));
    EXPECT_EQ(readFile(run.file("AMSAT.ITK")), "");
  }
}

TEST(ProgramDriver, FaultySetsShowRedMessagesAndTheCountStaysInPlace) {
  HeadlessConsole run(withCommandLine("mixed.txt"));
  std::string badLine2 = kIssLine2;
  badLine2[68] = '0';
  writeFile(run.file("mixed.txt"), "LONG LINE\r\n" + kIssLine1 + " \r\n" + kIssLine2 + "\r\n" +
                                       "MARKED\r\n" + kIssLine1 + "\r\n" + badLine2 + "\r\n" + elementFile(1));
  runDriver(run);
  // The first message begins on the status line itself, in column 51; its
  // closing text does not fit the rest of the row and starts the next one.
  // The count is redrawn on row 4 after each record.
  EXPECT_EQ(run.row(4), written::kStatus + " 2 Erreur de checksum LONG LINE");
  EXPECT_TRUE(run.painted(4, 51, 78, kRed));
  EXPECT_EQ(run.attribute(4, 79), kGrey);  // new lines above row 24 paint nothing
  EXPECT_EQ(run.row(5), " - suivant");
  EXPECT_TRUE(run.painted(5, 1, 10, kRed));
  EXPECT_EQ(run.row(6), "");  // the empty line after the message
  EXPECT_EQ(run.row(7), "erreur de checksum en MARKED - marqu\x82");
  EXPECT_TRUE(run.painted(7, 1, 37, kRed));
  EXPECT_EQ(run.row(8), "");
  EXPECT_EQ(run.row(9), "");
  EXPECT_EQ(run.row(10), withoutTrailingBlanks(written::kSuccess));
  const std::string output = readFile(run.file("AMSAT.ITK"));
  EXPECT_NE(output.find("Satellite: MARKED         (erreur checksum 2-L)\r\n"), std::string::npos);
  EXPECT_EQ(output.find("LONG LINE"), std::string::npos);
}

TEST(ProgramDriver, ADirectoryNamedAmsatItkShowsErreurAfterTheTitleAndEnds) {
  // AMSAT.ITK cannot be created: " Erreur " on a red row right after the
  // title, and the program ends without prompting (the answer is already
  // "Q"), also when the command tail is empty.
  HeadlessConsole run;
  ASSERT_EQ(mkdir(run.file("AMSAT.ITK").c_str(), 0755), 0);
  runDriver(run);
  EXPECT_EQ(run.row(2), written::kTitle);
  EXPECT_EQ(run.row(3), "");
  EXPECT_TRUE(run.painted(3, 1, 80, kGrey));  // the new line on row 3 paints nothing
  EXPECT_EQ(run.row(4), " Erreur");
  EXPECT_TRUE(run.painted(4, 1, 8, kRed));
  EXPECT_EQ(run.keyboard.readsAfterEnd(), 0);
  EXPECT_TRUE(run.display.finished);
}

TEST(ProgramDriver, TheProbesAddOneEmptyLinePerConversion) {
  HeadlessConsole run(withKeys("twice.txt\ro\rTWICE.TXT\rn\r"));
  writeFile(run.file("twice.txt"), elementFile(1));
  runDriver(run);
  EXPECT_EQ(readFile(run.file("twice.txt")), elementFile(1) + "\r\n\r\n");
  const std::string output = readFile(run.file("AMSAT.ITK"));
  EXPECT_EQ(output.size() % 2, 0u);
  EXPECT_EQ(output.substr(0, output.size() / 2), output.substr(output.size() / 2));
}

TEST(ProgramDriver, AfterTheGeneralTrapTheNextPromptIsLightGreyOnBlack) {
  // An unclosed double quote: the data ends inside a field, the red
  // " Erreur " row, then the question in the plain colours.
  HeadlessConsole run(withKeys("quote.txt\rn\r"));
  writeFile(run.file("quote.txt"), "\"never closed\r\n");
  runDriver(run);
  const int prompt = run.rowStartingWith(written::kAnotherPrompt);
  ASSERT_GT(prompt, 0) << "no another-file prompt";
  EXPECT_EQ(run.row(prompt - 1), " Erreur");
  EXPECT_TRUE(run.painted(prompt - 1, 1, 8, kRed));
  const int promptEnd = static_cast<int>(written::kAnotherPrompt.size()) + 1;  // the typed "n" too
  EXPECT_EQ(run.row(prompt), written::kAnotherPrompt + "n");
  EXPECT_TRUE(run.painted(prompt, 1, promptEnd, kGrey));
}

// Runs the program as an unprivileged user (as root, file rights stop no
// write) and gives its verdict to the test, or skips when that cannot be.
void expectUnprivileged(const std::function<std::string()>& check) {
  const auto outcome = ::tleconv::testing::runUnprivileged(check);
  if (!outcome.ran) GTEST_SKIP() << "needs an unprivileged user: " << outcome.why;
  EXPECT_TRUE(outcome.passed) << outcome.failure;
}

TEST(ProgramDriver, AReadOnlyInputIsNeverConverted) {
  HeadlessConsole run(withCommandLine("ro.txt"));
  writeFile(run.file("ro.txt"), elementFile(1));
  makeReachable(run.folder.path());
  chmod(run.file("ro.txt").c_str(), 0444);
  expectUnprivileged([&]() -> std::string {
    runDriver(run);
    // The bar follows the title's row at once: no new line comes before it.
    if (run.row(3) != withoutTrailingBlanks(written::kNotWritable)) return "row 3 is \"" + run.row(3) + "\"";
    if (run.attribute(3, 1) != kRed) return "row 3 is not red";
    if (readFile(run.file("AMSAT.ITK")) != "") return "AMSAT.ITK is not empty";
    if (readFile(run.file("ro.txt")) != elementFile(1)) return "the input changed";
    return {};
  });
}

TEST(ProgramDriver, AReadOnlyAmsatItkShowsErreurAndEnds) {
  HeadlessConsole run;
  writeFile(run.file("AMSAT.ITK"), "kept");
  writeFile(run.file("in.txt"), elementFile(1));
  makeReachable(run.folder.path());
  chmod(run.file("AMSAT.ITK").c_str(), 0444);
  expectUnprivileged([&]() -> std::string {
    runDriver(run);
    if (run.row(4) != " Erreur") return "row 4 is \"" + run.row(4) + "\"";
    if (run.keyboard.readsAfterEnd() != 0) return "the program prompted";
    if (readFile(run.file("AMSAT.ITK")) != "kept") return "AMSAT.ITK changed";
    return {};
  });
}

// A file system whose AMSAT.ITK fills up after a number of bytes.
class FullAfter : public PosixFileSystem {
 public:
  FullAfter(std::string folder, std::size_t room) : PosixFileSystem(std::move(folder)), room_(room) {}
  std::size_t write(Handle file, const char* data, std::size_t size) override {
    const std::size_t stored = PosixFileSystem::write(file, data, std::min(size, room_));
    room_ -= stored;
    return stored;
  }

 private:
  std::size_t room_;
};

TEST(ProgramDriver, AFullDiskWhileWritingRecordsShowsErreurAndKeepsTheRecordsBefore) {
  std::string oneRecord;
  {
    // The size of one record, from a run with room enough.
    HeadlessConsole run(withCommandLine("one.txt"));
    writeFile(run.file("one.txt"), elementFile(1));
    runDriver(run);
    oneRecord = readFile(run.file("AMSAT.ITK"));
  }
  ASSERT_FALSE(oneRecord.empty());
  // The probe's CR LF needs 2 bytes; then two records and half of a third.
  const std::size_t room = 2 + 2 * oneRecord.size() + oneRecord.size() / 2;
  HeadlessConsole run(withKeys("five.txt\rn\r").withFiles([room](const std::string& folder) {
    return std::make_unique<FullAfter>(folder, room);
  }));
  writeFile(run.file("five.txt"), elementFile(5));
  runDriver(run);
  // The five sets were counted and their records held; the block's write
  // stored two and a half of them, and the file is cut back to the two whole
  // ones. The screen keeps the count drawn last.
  EXPECT_EQ(run.row(6), written::kStatus + " 5");
  EXPECT_EQ(run.row(7), " Erreur");
  EXPECT_TRUE(run.painted(7, 1, 8, kRed));
  EXPECT_EQ(run.row(8), written::kAnotherPrompt + "n");
  const std::string output = readFile(run.file("AMSAT.ITK"));
  EXPECT_EQ(output, oneRecord + oneRecord);
}

}  // namespace
}  // namespace tleconv
