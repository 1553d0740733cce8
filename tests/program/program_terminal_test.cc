// The built program in a real terminal: an 80 x 25 tmux pane, keys typed
// with send-keys, the screen read back with its colours and cursor.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "program/program_driver.h"
#include "support/element_fixtures.h"
#include "support/headless_console.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/tmux_pane.h"

namespace tleconv::testing {
namespace {

// The program started in the folder, in a pane of its own.
std::string inFolder(const TemporaryFolder& folder, const std::string& arguments = {}) {
  return "cd " + shellQuote(folder.path()) + " && " + shellQuote(kProgram) + (arguments.empty() ? "" : " " + arguments);
}

// Whether the cells of the row from..to all have the background, light grey
// letters included.
bool bar(const PaneScreen& screen, int row, int from, int to, int background) {
  for (int c = from; c <= to; ++c) {
    const auto& cell = screen.at(row, c);
    if (cell.background != background || cell.foreground != kPaneWhite) return false;
  }
  return true;
}

// The first screen that shows the text once its paint is whole: the program
// hides the cursor while it paints, so a screen caught with the cursor
// hidden may hold only the rows painted so far.
PaneScreen waitForPainted(TmuxPane& pane, const std::function<bool(const PaneScreen&)>& condition) {
  return pane.waitFor([&](const PaneScreen& s) { return s.cursorVisible && condition(s); });
}

class ProgramTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  }
  TemporaryFolder folder_;
};

TEST_F(ProgramTerminal, ACommandLineRunShowsTheBarsTheCountAndEndsBelowIt) {
  writeFile(folder_.file("sample.tle"), readFile(kSample));
  TmuxPane pane(inFolder(folder_, "sample.tle"));
  const PaneScreen screen = pane.waitForExit();
  ASSERT_TRUE(screen.exited);
  EXPECT_EQ(screen.exitStatus, 0);

  EXPECT_EQ(screen.rowText(1), "");
  EXPECT_EQ(screen.rowText(2), kTitle);
  EXPECT_TRUE(bar(screen, 2, 1, 71, kPaneBlue)) << screen.text();
  EXPECT_TRUE(bar(screen, 2, 72, 80, kPaneBlack));
  EXPECT_EQ(screen.rowText(4), kStatus + "  35");
  EXPECT_EQ(screen.rowText(5), kSuccess);
  EXPECT_TRUE(bar(screen, 5, 1, 36, kPaneBlue));
  EXPECT_TRUE(bar(screen, 5, 37, 80, kPaneBlack));
  // Every other cell is light grey on an explicit black, whatever the theme.
  for (int row : {1, 3, 6, 10, 25}) EXPECT_TRUE(bar(screen, row, 1, 80, kPaneBlack)) << row;
  // The visible cursor stays after the last new line, where the shell goes on.
  EXPECT_EQ(screen.cursorRow, 7);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(countOf(readFile(folder_.file("AMSAT.ITK")), "Satellite: "), 35);
}

TEST_F(ProgramTerminal, ANarrowTerminalGetsTheFortyColumnScreen) {
  // The same run in the console model of 40 columns, for the expected rows.
  writeFile(folder_.file("sample.tle"), readFile(kSample));
  HeadlessConsole model(HeadlessOptions().withWidth(40).withCommandLine("sample.tle"));
  writeFile(model.file("sample.tle"), readFile(kSample));
  runProgram(model.console, model.channels);

  TmuxPane pane(inFolder(folder_, "sample.tle"), TmuxPane::Options{60, 25});
  const PaneScreen screen = pane.waitForExit();
  EXPECT_EQ(screen.exitStatus, 0);
  // The PC's background colours as the pane reports them.
  constexpr int kPaneBackground[8] = {kPaneBlack, kPaneBlue, 2, 6, kPaneRed, 5, 3, kPaneWhite};
  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(screen.rowText(row), shownText(model.row(row))) << screen.text();
    for (int column = 1; column <= 40; ++column) {
      ASSERT_EQ(screen.at(row, column).background, kPaneBackground[(model.attribute(row, column) >> 4) & 7])
          << "column " << column << "\n" << screen.text();
    }
    // The 20 columns beyond the screen are never painted.
    for (int column = 41; column <= 60; ++column) ASSERT_EQ(screen.at(row, column).background, kPaneDefault) << column;
  }
  // The title wraps at column 40, in blue to the last column.
  const int title = model.rowStartingWith("Conversion");
  ASSERT_GT(title, 0);
  EXPECT_TRUE(bar(screen, title, 1, 40, kPaneBlue)) << screen.text();
  EXPECT_EQ(countOf(readFile(folder_.file("AMSAT.ITK")), "Satellite: "), 35);
}

TEST_F(ProgramTerminal, APromptedRunOfTwoFiles) {
  writeFile(folder_.file("A.TXT"), readFile(kSample));
  writeFile(folder_.file("second.txt"), elementFile(2, "SECOND"));
  TmuxPane pane(inFolder(folder_));
  PaneScreen screen = waitForPainted(pane, [](const PaneScreen& s) { return s.contains("convertir   ?"); });
  EXPECT_EQ(screen.rowText(4), kNamePrompt);
  EXPECT_EQ(screen.cursorRow, 4);
  EXPECT_EQ(screen.cursorColumn, 33);

  // A mistyped name: Backspace erases one byte, Esc the whole line.
  pane.sendText("xx");
  pane.sendKey("BSpace");
  pane.sendText("yy");
  screen = pane.waitForText("? xyy");
  pane.sendKey("Escape");
  screen = waitForPainted(pane, [](const PaneScreen& s) { return s.rowText(4) == kNamePrompt; });
  EXPECT_EQ(screen.cursorColumn, 33);
  pane.sendText("a.txt");
  pane.sendKey("Enter");
  screen = pane.waitForText("(o/n) ?");
  EXPECT_EQ(screen.rowText(6), kStatus + "  35");
  EXPECT_EQ(screen.rowText(7), kSuccess);
  EXPECT_TRUE(bar(screen, 7, 1, 36, kPaneBlue));
  EXPECT_EQ(screen.rowText(8), kAnotherPrompt);

  pane.sendText("o");
  pane.sendKey("Enter");
  pane.waitFor([](const PaneScreen& s) { return s.rowText(10) == kNamePrompt; });
  pane.sendText("second.txt");
  pane.sendKey("Enter");
  pane.waitFor([](const PaneScreen& s) { return s.rowText(14) == kAnotherPrompt; });
  pane.sendText("n");
  pane.sendKey("Enter");
  screen = pane.waitForExit();
  EXPECT_EQ(screen.exitStatus, 0);
  EXPECT_EQ(screen.rowText(12), kStatus + "  2");
  EXPECT_EQ(screen.rowText(13), kSuccess);
  EXPECT_EQ(screen.rowText(14), kAnotherPrompt + " n");
  EXPECT_EQ(screen.cursorRow, 16);
  EXPECT_EQ(screen.cursorColumn, 1);
  const std::string output = readFile(folder_.file("AMSAT.ITK"));
  EXPECT_EQ(countOf(output, "Satellite: "), 37);
  EXPECT_LT(output.find("Satellite: AO-27\r\n"), output.find("Satellite: SECOND\r\n"));
}

TEST_F(ProgramTerminal, ARejectedAndAMarkedSetShowRedMessages) {
  std::string badLine2 = kIssLine2;
  badLine2[68] = '0';
  writeFile(folder_.file("faulty.txt"), elementFile(1, "TOO LONG", kIssLine1 + " ", kIssLine2) +
                                            elementFile(1, "MARKED", kIssLine1, badLine2) + elementFile(1));
  TmuxPane pane(inFolder(folder_, "faulty.txt"));
  const PaneScreen screen = pane.waitForExit();
  // The rejected set's message starts on the status line in column 51; its
  // closing text goes to the next row; an empty line follows each message.
  EXPECT_EQ(screen.rowText(4), kStatus + "  2 Erreur de checksum TOO LONG");
  EXPECT_TRUE(bar(screen, 4, 51, 77, kPaneRed)) << screen.text();
  EXPECT_TRUE(bar(screen, 4, 78, 80, kPaneBlack));
  EXPECT_EQ(screen.rowText(5), " - suivant");
  EXPECT_TRUE(bar(screen, 5, 1, 10, kPaneRed));
  EXPECT_EQ(screen.rowText(6), "");
  EXPECT_EQ(screen.rowText(7), "erreur de checksum en MARKED - marqu\u00e9");
  EXPECT_TRUE(bar(screen, 7, 1, 37, kPaneRed));
  EXPECT_TRUE(bar(screen, 7, 38, 80, kPaneBlack));
  EXPECT_EQ(screen.rowText(10), kSuccess);
  const std::string output = readFile(folder_.file("AMSAT.ITK"));
  EXPECT_EQ(countOf(output, "Satellite: "), 2);
  EXPECT_NE(output.find("Satellite: MARKED         (erreur checksum 2-L)\r\n"), std::string::npos);
}

TEST_F(ProgramTerminal, CtrlCEndsTheProgramAndGivesTheTerminalBack) {
  writeFile(folder_.file("AMSAT.ITK"), "old");
  // The shell keeps a handler of its own for SIGINT (so it goes on after the
  // program), while the program gets the default one.
  TmuxPane pane("trap : INT; cd " + shellQuote(folder_.path()) + " && " + shellQuote(kProgram) +
                "; echo status $?; stty -a > stty.txt; echo after; sleep 30");
  pane.waitForText("convertir   ?");
  pane.sendText("abc");
  pane.sendKey("C-c");
  const PaneScreen screen = pane.waitForText("after");
  // Ended by the signal, as the break key does; the shell found the terminal
  // in its usual modes, with the cursor shown and the colours reset.
  EXPECT_TRUE(screen.contains("status 130")) << screen.text();
  const std::string modes = readFile(folder_.file("stty.txt"));
  std::set<std::string> settings;
  std::istringstream words(modes);
  for (std::string word; words >> word;) settings.insert(word);
  for (const char* mode : {"icanon", "echo", "icrnl", "isig"}) EXPECT_EQ(settings.count(mode), 1u) << mode;
  EXPECT_TRUE(screen.cursorVisible);
  const int after = [&] {
    for (int r = 1; r <= screen.rows; ++r) {
      if (screen.rowText(r) == "after") return r;
    }
    return 0;
  }();
  ASSERT_GT(after, 0);
  EXPECT_EQ(screen.at(after, 1).background, ::tleconv::testing::kPaneDefault);
  // AMSAT.ITK had been emptied before the prompt.
  EXPECT_EQ(readFile(folder_.file("AMSAT.ITK")), "");
}

TEST_F(ProgramTerminal, CtrlCDuringALongConversionKeepsEveryCompletedRecord) {
  // The sets come from a pipe that never ends, so the conversion is still
  // running whenever the key comes, however fast it is.
  writeFile(folder_.file("sets.tle"), elementFile(1000));
  TmuxPane pane("trap : INT; cd " + shellQuote(folder_.path()) + " && while cat sets.tle; do :; done | " +
                shellQuote(kProgram) + " -; echo status $?; stty -a > stty.txt; echo after; sleep 30");
  // Interrupted once the count shows that records are being written.
  pane.waitFor([](const PaneScreen& s) {
    return s.rowText(4).starts_with(kStatus) && s.rowText(4) != kStatus + "  0";
  });
  pane.sendKey("C-c");
  const PaneScreen screen = pane.waitForText("after", std::chrono::seconds(30));
  EXPECT_TRUE(screen.contains("status 130")) << screen.text();
  const std::string modes = readFile(folder_.file("stty.txt"));
  EXPECT_NE(modes.find("icanon"), std::string::npos);
  EXPECT_EQ(modes.find("-icanon"), std::string::npos);
  // Only whole records: each one ends with its checksum line and the empty
  // line, and the file ends with one.
  const std::string output = readFile(folder_.file("AMSAT.ITK"));
  const int records = countOf(output, "Satellite: ");
  EXPECT_GT(records, 0);
  EXPECT_EQ(countOf(output, "\r\nChecksum:              295\r\n\r\n"), records);
  EXPECT_TRUE(output.ends_with("Checksum:              295\r\n\r\n"));
}

}  // namespace
}  // namespace tleconv::testing
