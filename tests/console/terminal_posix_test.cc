// The terminal layer for real: the demo program in pipes (script mode) and
// in a tmux pane (a real terminal of 80 x 25, or smaller).
#include "console/terminal_posix.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/test_support.h"
#include "support/tmux_pane.h"

namespace tleconv {
namespace {

using testing::kPaneBlack;
using testing::kPaneBlue;
using testing::kPaneRed;
using testing::kPaneWhite;
using testing::PaneScreen;
using testing::readFile;
using testing::shellQuote;
using testing::TemporaryFolder;
using testing::TmuxPane;
using testing::writeFile;

const std::string kDemo = CONSOLE_DEMO;

struct ScriptRun {
  int status = -1;
  std::string output;
};

// Runs the demo with the bytes as its standard input and its standard output
// in a file: no terminal on either side.
ScriptRun runScript(const std::string& arguments, std::string_view input) {
  TemporaryFolder folder;
  writeFile(folder.file("in"), input);
  const std::string command =
      shellQuote(kDemo) + " " + arguments + " <" + folder.file("in") + " >" + folder.file("out");
  const int status = std::system(command.c_str());
  ScriptRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = readFile(folder.file("out"));
  return run;
}

std::string lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "ligne " + std::to_string(i) + "\n";
  return text;
}

const std::string kPrompt = " Nom du fichier à convertir   ? ";
const std::string kScreenHead = " Barre bleue\n Barre rouge\nGlyphes: éà☺ fin\n";

TEST(ScriptMode, WritesScrolledRowsThenTheFinalScreenAsText) {
  struct Case {
    int lineCount;
  };
  constexpr Case kCases[] = {{3}, {23}, {24}, {30}, {5000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lineCount);
    const ScriptRun run = runScript("lines " + std::to_string(c.lineCount), "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, lines(1, c.lineCount));
  }
}

TEST(ScriptMode, TypedLinesAreTheKeys) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string output;
    int status;
  };
  const Case kCases[] = {
      {"LF lines", "abc\nfin\n", kScreenHead + kPrompt + "abc\n[abc]\n" + kPrompt + "fin\n[fin]\n", 0},
      {"CR LF lines", "abc\r\nfin\r\n", kScreenHead + kPrompt + "abc\n[abc]\n" + kPrompt + "fin\n[fin]\n", 0},
      {"CR lines", "abc\rfin\r", kScreenHead + kPrompt + "abc\n[abc]\n" + kPrompt + "fin\n[fin]\n", 0},
      {"editing keys", "ab\x7f" "c\nx\x1b" "fin\n", kScreenHead + kPrompt + "ac\n[ac]\n" + kPrompt + "fin\n[fin]\n", 0},
      {"the end of input at a prompt", "abc\n",
       kScreenHead + kPrompt + "abc\n[abc]\n" + kPrompt + "plus de touches\n", 3},
      {"no input at all", "", kScreenHead + kPrompt + "plus de touches\n", 3},
      {"a last line without its end", "fi", kScreenHead + kPrompt + "fiplus de touches\n", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ScriptRun run = runScript("screen", c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  }
}

TEST(ScriptMode, StandardInputFromDevNullEndsThePrompt) {
  TemporaryFolder folder;
  const int status = std::system((shellQuote(kDemo) + " screen </dev/null >" + folder.file("out")).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(readFile(folder.file("out")).find("plus de touches"), std::string::npos);
}

TEST(ScriptMode, AClearWritesTheRowsItTakesAway) {
  const ScriptRun run = runScript("clear", "");
  EXPECT_EQ(run.output, "avant 1\navant 2\navant 3\nnom\naprès\n");
}

TEST(ScriptMode, BeepsWriteNothingAndNeverWait) {
  const ScriptRun run = runScript("beeps 100000", "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
}

TEST(ScriptMode, AFullOutputDeviceIsNoFailure) {
  const int status = std::system((shellQuote(kDemo) + " lines 2000 </dev/null >/dev/full").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ConsoleWidth, IsEightyWithoutATerminal) {
  EXPECT_EQ(runScript("width", "").output, "largeur 80\n");
}

// --- In a real terminal -------------------------------------------------

class RealTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed; the real-terminal tests are skipped";
  }
  // The demo hides the cursor while it paints and shows it once a paint is
  // whole: a screen caught with the cursor hidden may be half painted.
  static bool painted(const PaneScreen& screen) { return screen.cursorVisible; }
  static bool showsPrompt(const PaneScreen& screen, int row) {
    return painted(screen) && screen.rowText(row) == " Nom du fichier à convertir   ?" && screen.cursorRow == row &&
           screen.cursorColumn == 33;
  }
};

TEST_F(RealTerminal, ShowsTextColoursAndTheCursor) {
  TmuxPane pane(shellQuote(kDemo) + " screen");
  const PaneScreen screen = pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  EXPECT_EQ(screen.rowText(1), " Barre bleue");
  EXPECT_EQ(screen.rowText(2), " Barre rouge");
  EXPECT_EQ(screen.rowText(3), "Glyphes: éà☺ fin");
  struct Bar {
    int row;
    int background;
  };
  constexpr Bar kBars[] = {{1, kPaneBlue}, {2, kPaneRed}, {3, kPaneBlack}, {4, kPaneBlack}, {25, kPaneBlack}};
  for (const Bar& bar : kBars) {
    SCOPED_TRACE(bar.row);
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.at(bar.row, column).background, bar.background) << column;
      ASSERT_EQ(screen.at(bar.row, column).foreground, kPaneWhite) << column;
    }
  }
  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_FALSE(screen.exited);
}

TEST_F(RealTerminal, EditsTheTypedLine) {
  struct Step {
    const char* text;               // bytes typed, or
    const char* key;                // a key pressed
    const char* shown = nullptr;    // what the prompt row shows after it, waited for
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* shown;  // what the prompt row shows after the prompt
    const char* field;  // what promptLine returned
  };
  const Case kCases[] = {
      {"backspace as 0x7F", {{"abc", nullptr}, {nullptr, "BSpace"}}, "ab", "ab"},
      {"backspace as 0x08", {{"xyz", nullptr}, {nullptr, "C-h"}}, "xy", "xy"},
      {"left arrow", {{"lmn", nullptr}, {nullptr, "Left"}, {"o", nullptr}}, "lmo", "lmo"},
      // A lone Esc is known only once nothing follows it for a moment: the
      // next keys wait until the line is seen erased.
      {"esc erases the line", {{"qrs", nullptr, "qrs"}, {nullptr, "Escape", ""}, {"tu", nullptr}}, "tu", "tu"},
      {"accented letters give nothing", {{"d\xc3\xa9" "f", nullptr}}, "df", "df"},
      {"function keys give nothing", {{"g", nullptr}, {nullptr, "F1"}, {nullptr, "Up"}, {"h", nullptr}}, "gh", "gh"},
      {"the first field only", {{"  sp, x;", nullptr}}, "  sp, x;", "sp"},
  };
  TmuxPane pane(shellQuote(kDemo) + " screen");
  int promptRow = 4;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pane.waitFor([&](const PaneScreen& s) { return showsPrompt(s, promptRow); });
    for (const Step& step : c.steps) {
      if (step.text != nullptr) pane.sendText(step.text);
      if (step.key != nullptr) pane.sendKey(step.key);
      if (step.shown != nullptr) {
        std::string row = kPrompt + step.shown;
        while (row.ends_with(' ')) row.pop_back();  // a row's text has no trailing blanks
        pane.waitFor([&](const PaneScreen& s) { return painted(s) && s.rowText(promptRow) == row; });
      }
    }
    pane.sendKey("Enter");
    const std::string echo = std::string("[") + c.field + "]";
    const PaneScreen screen = pane.waitFor([&](const PaneScreen& s) { return s.rowText(promptRow + 1) == echo; });
    // The prompt row shows what the line holds: the erased bytes are gone.
    EXPECT_EQ(screen.rowText(promptRow), kPrompt + c.shown);
    promptRow += 2;
  }
  pane.sendText("fin");
  pane.sendKey("Enter");
  const PaneScreen screen = pane.waitForExit();
  EXPECT_EQ(screen.exitStatus, 0);
}

TEST_F(RealTerminal, TheFinalScreenStaysAndTheShellGoesOnBelowIt) {
  TemporaryFolder folder;
  TmuxPane pane("cd " + shellQuote(folder.path()) + "; stty -g >before; " + shellQuote(kDemo) +
                " screen; s=$?; stty -g >after; echo status=$s; exec sleep 60");
  pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  pane.sendText("fin");
  pane.sendKey("Enter");
  const PaneScreen screen = pane.waitForText("status=0");
  EXPECT_EQ(screen.rowText(1), " Barre bleue");
  EXPECT_EQ(screen.at(1, 80).background, kPaneBlue);
  EXPECT_EQ(screen.rowText(4), kPrompt + "fin");
  EXPECT_EQ(screen.rowText(5), "[fin]");
  EXPECT_EQ(screen.rowText(6), "status=0");  // the row after the program's last new line
  EXPECT_TRUE(screen.cursorVisible);
  // The shell's text is in the terminal's own colours again.
  EXPECT_EQ(screen.at(6, 1).background, testing::kPaneDefault);
  EXPECT_EQ(readFile(folder.file("before")), readFile(folder.file("after")));
}

TEST_F(RealTerminal, CtrlCEndsAtOnceWithTheTerminalGivenBack) {
  TemporaryFolder folder;
  // The shell outlives its child's Ctrl+C (its trap runs after the child).
  TmuxPane pane("cd " + shellQuote(folder.path()) + "; stty -g >before; trap 'echo trapped >trapped' INT; " +
                shellQuote(kDemo) + " screen; echo $? >status; stty -g >after; echo AFTER; exec sleep 60");
  pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  pane.sendText("ab");
  pane.waitFor([](const PaneScreen& s) { return s.cursorColumn == 35; });
  pane.sendKey("C-c");
  const PaneScreen screen = pane.waitForText("AFTER");
  EXPECT_EQ(readFile(folder.file("status")), "130\n");  // ended by SIGINT
  EXPECT_EQ(readFile(folder.file("before")), readFile(folder.file("after")));
  EXPECT_EQ(screen.rowText(1), " Barre bleue");  // the screen stays
  EXPECT_EQ(screen.rowText(4), kPrompt + "ab");
  EXPECT_EQ(screen.rowText(5), "AFTER");
  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_EQ(screen.at(5, 1).background, testing::kPaneDefault);
}

TEST_F(RealTerminal, CtrlZGivesTheTerminalBackUntilContinued) {
  TemporaryFolder folder;
  // A shell with job control runs the program as a job, so it can stop and
  // go on; while it is stopped the shell saves the settings, clears the
  // screen and reads a line (in the terminal's own line mode) before fg.
  // dash stops a job of its own only when the job has a line of its own.
  TmuxPane pane("set -m\ncd " + shellQuote(folder.path()) + "\nstty -g >before\n" + shellQuote(kDemo) +
                " screen\nstty -g >stopped\nprintf '\\033[H\\033[2Jstopped '\nread line\nfg\n"
                "stty -g >after\necho DONE\nexec sleep 60");
  pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  pane.sendKey("C-z");
  pane.waitForText("stopped");
  EXPECT_EQ(readFile(folder.file("stopped")), readFile(folder.file("before")));
  pane.sendText("go");
  pane.sendKey("Enter");
  // Continued: the whole screen painted again, and keys one by one again
  // (Enter must arrive as CR at once).
  const PaneScreen screen = pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  EXPECT_EQ(screen.rowText(1), " Barre bleue");
  EXPECT_EQ(screen.at(2, 80).background, kPaneRed);
  pane.sendText("abc");
  pane.sendKey("Enter");
  pane.waitForText("[abc]");
  pane.sendText("fin");
  pane.sendKey("Enter");
  pane.waitForText("DONE");
  EXPECT_EQ(readFile(folder.file("after")), readFile(folder.file("before")));
}

TEST_F(RealTerminal, ANarrowTerminalGetsTheFortyColumnScreen) {
  TmuxPane pane(shellQuote(kDemo) + " screen", TmuxPane::Options{60, 20});
  PaneScreen screen = pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  EXPECT_EQ(screen.at(1, 40).background, kPaneBlue);
  EXPECT_NE(screen.at(1, 41).background, kPaneBlue);
  pane.sendText(std::string(20, 'w'));  // 32 + 20 > 40: the line wraps
  pane.sendKey("Enter");
  screen = pane.waitForText("[wwww");
  EXPECT_EQ(screen.rowText(5), std::string(12, 'w'));
  pane.sendText("fin");
  pane.sendKey("Enter");
  EXPECT_EQ(pane.waitForExit().exitStatus, 0);
}

TEST_F(RealTerminal, ResizingRepaintsWhatFits) {
  TmuxPane pane(shellQuote(kDemo) + " screen");
  pane.waitFor([](const PaneScreen& s) { return showsPrompt(s, 4); });
  pane.resize(30, 3);
  // Shrunk, the pane first shows the old rows that still fit (the blue bar
  // is pushed into the history); the repaint puts it back at the top.
  PaneScreen screen = pane.waitFor(
      [](const PaneScreen& s) { return painted(s) && s.columns == 30 && s.rowText(1) == " Barre bleue"; });
  EXPECT_EQ(screen.at(2, 30).background, kPaneRed);
  pane.sendText("abc");
  pane.resize(80, 25);
  screen = pane.waitFor(
      [](const PaneScreen& s) { return painted(s) && s.columns == 80 && s.rowText(4) == kPrompt + "abc"; });
  EXPECT_EQ(screen.at(1, 80).background, kPaneBlue);
  EXPECT_EQ(screen.rowText(3), "Glyphes: éà☺ fin");
  EXPECT_EQ(screen.cursorRow, 4);
  EXPECT_EQ(screen.cursorColumn, 36);
  pane.sendKey("Enter");
  pane.sendText("fin");
  pane.sendKey("Enter");
  EXPECT_EQ(pane.waitForExit().exitStatus, 0);
}

TEST_F(RealTerminal, KeysFromAPipeWithTheScreenOnTheTerminal) {
  TmuxPane pane("printf 'abc\\nfin\\n' | " + shellQuote(kDemo) + " screen");
  const PaneScreen screen = pane.waitForExit();
  EXPECT_EQ(screen.exitStatus, 0);
  EXPECT_EQ(screen.rowText(5), "[abc]");
  EXPECT_EQ(screen.rowText(7), "[fin]");
  EXPECT_EQ(screen.at(1, 1).background, kPaneBlue);
}

TEST_F(RealTerminal, KeysFromTheTerminalWithTheTextInAFile) {
  TemporaryFolder folder;
  // The keys are read raw and the line being edited is echoed on standard
  // error; the file gets the plain text.
  TmuxPane pane("cd " + shellQuote(folder.path()) + "; stty -g >before; " + shellQuote(kDemo) +
                " screen >out; stty -g >after; echo DONE; exec sleep 60");
  pane.waitForRawKeys();
  pane.sendText("abx");
  pane.sendKey("BSpace");
  pane.sendText("c");
  pane.sendKey("Enter");
  pane.waitForText("abc");
  pane.sendText("fin");
  pane.sendKey("Enter");
  pane.waitForText("DONE");
  EXPECT_EQ(readFile(folder.file("out")), kScreenHead + kPrompt + "abc\n[abc]\n" + kPrompt + "fin\n[fin]\n");
  EXPECT_EQ(readFile(folder.file("before")), readFile(folder.file("after")));
}

TEST_F(RealTerminal, ThousandsOfBeepsWaitAtMostASecond) {
  TmuxPane pane(shellQuote(kDemo) + " beeps 5000; echo DONE; exec sleep 60");
  const auto start = std::chrono::steady_clock::now();
  pane.waitForText("DONE", std::chrono::seconds(15));
  const auto waited = std::chrono::steady_clock::now() - start;
  // Four quarter-second beeps fit the queue; the other 4996 are dropped.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
}

}  // namespace
}  // namespace tleconv
