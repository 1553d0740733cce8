// The built program in a tmux pane where the screen cannot or must not be
// painted as usual: TERM=dumb, standard output into a pipe while the keys
// come from the terminal, and NO_COLOR.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/element_fixtures.h"
#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"
#include "support/tmux_pane.h"

namespace tleconv::testing {
namespace {

// The pane's row that holds the text, or 0.
int rowWith(const PaneScreen& screen, const std::string& text) {
  for (int r = 1; r <= screen.rows; ++r) {
    if (screen.rowText(r) == text) return r;
  }
  return 0;
}

// Whether no cell of the pane has a colour of its own.
bool noColours(const PaneScreen& screen) {
  for (const PaneCell& cell : screen.cells) {
    if (cell.foreground != kPaneDefault || cell.background != kPaneDefault) return false;
  }
  return true;
}

// The terminal modes that stty reports, one word each.
std::set<std::string> modesIn(const std::string& file) {
  std::set<std::string> modes;
  std::istringstream words(readFile(file));
  for (std::string word; words >> word;) modes.insert(word);
  return modes;
}

class PlainTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
    writeFile(folder_.file("a.tle"), readFile(kSample));
  }
  // The program run in the folder after `before`, then `after`.
  std::string command(const std::string& before, const std::string& arguments, const std::string& after) const {
    return "cd " + shellQuote(folder_.path()) + "; " + before + " " + shellQuote(kProgram) + arguments + "; " + after;
  }
  TemporaryFolder folder_;
};

// TERM=dumb, or set but empty: the plain lines of a script, no escape codes,
// so the shell's earlier text stays where it was; the keys are still read one
// by one and the edited line is shown on standard error, redrawn after each
// key.
TEST_F(PlainTerminal, ADumbTerminalGetsPlainLinesAndSeesTheEditedLine) {
  for (const char* term : {"TERM=dumb", "TERM="}) {
    SCOPED_TRACE(term);
    TmuxPane pane(command("echo BEFORE; stty -a >before.txt; " + std::string(term), "",
                          "echo status $?; stty -a >after.txt; echo AFTER; exec sleep 60"));
    PaneScreen screen = pane.waitForText("convertir   ?");
    EXPECT_EQ(screen.rowText(1), "BEFORE");
    // The transcript's rows above the prompt (standard output) are out before
    // a key is awaited; then the prompt, on standard error.
    EXPECT_EQ(screen.rowText(3), kTitle);
    EXPECT_EQ(screen.rowText(5), kNamePrompt);
    pane.sendText("nox");
    pane.sendKey("BSpace");
    pane.sendText("pe");
    screen = pane.waitFor([](const PaneScreen& s) { return s.rowText(5) == kNamePrompt + " nope"; });
    EXPECT_EQ(screen.cursorRow, 5);
    EXPECT_EQ(screen.cursorColumn, 37);  // after the prompt (32 columns) and the 4 typed
    pane.sendKey("Enter");
    screen = pane.waitForText("(o/n) ?");
    // The outcome is out before the question is answered.
    EXPECT_EQ(screen.rowText(6), kNamePrompt + " nope");
    EXPECT_EQ(screen.rowText(7), kMissing);
    EXPECT_EQ(screen.rowText(8), kAnotherPrompt);
    pane.sendText("n");
    pane.sendKey("Enter");
    screen = pane.waitForText("AFTER");
    // Then the rest of the transcript: the last rows of the screen.
    EXPECT_EQ(screen.rowText(8), kAnotherPrompt + " n");
    EXPECT_EQ(screen.rowText(9), kAnotherPrompt + " n");
    EXPECT_GT(rowWith(screen, "status 1"), 9);
    EXPECT_TRUE(noColours(screen));
    EXPECT_EQ(modesIn(folder_.file("before.txt")), modesIn(folder_.file("after.txt")));
  }
}

// Standard output into a pipe, the keys from the terminal: the person sees
// the prompts and what they type (standard error), the log gets exactly the
// transcript that a script's run gives.
TEST_F(PlainTerminal, APipedOutputKeepsTheTranscriptWhileTheTerminalShowsTheEditedLine) {
  TmuxPane pane(command("", " | cat >log.txt", "echo AFTER; exec sleep 60"));
  PaneScreen screen = pane.waitForText("convertir   ?");
  EXPECT_EQ(screen.rowText(1), kNamePrompt);
  pane.sendText("a.tle");
  pane.sendKey("Enter");
  pane.waitForText("(o/n) ?");
  pane.sendText("n");
  pane.sendKey("Enter");
  screen = pane.waitForText("AFTER");
  EXPECT_EQ(screen.rowText(1), kNamePrompt + " a.tle");
  EXPECT_EQ(screen.rowText(2), kAnotherPrompt + " n");

  TemporaryFolder script;
  writeFile(script.file("a.tle"), readFile(kSample));
  const auto scripted = runInFolder(kProgram, script.path(), {}, "a.tle\nn\n");
  EXPECT_EQ(readFile(folder_.file("log.txt")), scripted.output);
  EXPECT_EQ(countOf(readFile(folder_.file("AMSAT.ITK")), "Satellite: "), 35);
}

// NO_COLOR set and not empty: the same screen in the terminal's default
// colours; set but empty, it counts as unset.
TEST_F(PlainTerminal, NoColorPaintsTheSameScreenWithoutColours) {
  TmuxPane plain(command("NO_COLOR=1", " a.tle", "exit $?"));
  const PaneScreen screen = plain.waitForExit();
  EXPECT_EQ(screen.exitStatus, 0);
  EXPECT_EQ(screen.rowText(1), "");
  EXPECT_EQ(screen.rowText(2), kTitle);
  EXPECT_EQ(screen.rowText(4), kStatus + "  35");
  EXPECT_EQ(screen.rowText(5), kSuccess);
  EXPECT_EQ(screen.cursorRow, 7);
  EXPECT_TRUE(noColours(screen)) << screen.text();

  TmuxPane empty(command("NO_COLOR=", " a.tle", "exit $?"));
  const PaneScreen coloured = empty.waitForExit();
  EXPECT_EQ(coloured.rowText(2), kTitle);
  EXPECT_EQ(coloured.at(2, 1).background, kPaneBlue);
  EXPECT_EQ(coloured.at(5, 1).background, kPaneBlue);
}

}  // namespace
}  // namespace tleconv::testing
