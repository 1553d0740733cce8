// A real terminal for tests: a command run in a tmux pane of a chosen size
// (80 x 25 by default), typed at and read back cell by cell with colours.
//
//   if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
//   TmuxPane pane(shellQuote(program) + " " + shellQuote(file));
//   PaneScreen screen = pane.waitForText("? ");   // the program shows a prompt
//   pane.sendText("elements.txt");                 // bytes, sent as they are
//   pane.sendKey("Enter");                         // tmux key names
//   screen = pane.waitForExit();
//   EXPECT_EQ(screen.rowText(3), " Nom du fichier ...");
//   EXPECT_EQ(screen.at(1, 1).background, kPaneBlue);
//   EXPECT_EQ(screen.exitStatus, 0);
//
// Every pane has its own tmux server on a socket in a fresh temporary folder
// (a user's own tmux is never touched) and no configuration of the user's:
// no status line (the pane is the whole window), TERM=xterm-256color inside,
// and remain-on-exit with an empty message so the final screen can still be
// read after the command has ended. The command is a /bin/sh script; the
// pane's own process runs it and records its exit status (and outlives a
// Ctrl+C that ends the command). The destructor ends the server, which hangs
// up the pane and so ends whatever still runs there.
//
// Waiting: waitFor polls the pane (every 20 ms) until a condition holds,
// settle until the screen (cells, colours, cursor, exit state) has not
// changed for a quiet spell. A wait that fails ends the test at once: after
// its timeout, as soon as the command has ended without the condition
// holding (the screen can no longer change), or when a tmux command has
// failed. It reports a test failure that shows the last screen, then throws
// PaneWaitFailed, so no later wait adds its own timeout; the pane's
// destructor then ends the command and the server.
//
// A paint reaches the pane in pieces, and the display hides the cursor until
// the last one: a wait whose screen is read for more than the text it waits
// for (other rows, colours, the cursor) also waits for the cursor to be
// shown. Keys sent before the command reads them one by one are edited as a
// line by the terminal (waitForRawKeys, or a prompt the command has shown).
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace tleconv::testing {

// Colour numbers as a capture reports them: -1 the terminal's default, 0 to 7
// the ANSI colours (SGR 30-37 / 40-47), 8 to 15 the bright ones (90-97 /
// 100-107), 16 to 255 the 256-colour palette, -2 a direct (RGB) colour.
inline constexpr int kPaneDefault = -1;
inline constexpr int kPaneBlack = 0;
inline constexpr int kPaneRed = 1;
inline constexpr int kPaneBlue = 4;
inline constexpr int kPaneWhite = 7;  // ANSI white: the PC's light grey

// One cell of a captured pane.
struct PaneCell {
  std::string text = " ";  // the cell's character in UTF-8
  int foreground = kPaneDefault;
  int background = kPaneDefault;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const PaneCell&, const PaneCell&) = default;
};

// What the pane shows at one moment, and the state of its command.
struct PaneScreen {
  int rows = 0;
  int columns = 0;
  std::vector<PaneCell> cells;  // rows x columns, row 1 first
  int cursorRow = 0;            // 1-based
  int cursorColumn = 0;
  bool cursorVisible = false;
  bool exited = false;  // the command has ended (its status is known)
  int exitStatus = -1;  // its exit status, as the shell's $? (0 to 128)
  int exitSignal = 0;   // the signal that ended it ($? above 128), when one did

  const PaneCell& at(int row, int column) const;  // 1-based
  // A row's characters in UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // Every row's text, one line each (for failure messages).
  std::string text() const;
  bool contains(std::string_view text) const;
  friend bool operator==(const PaneScreen&, const PaneScreen&) = default;
};

// Thrown by a wait that failed (the failure is already reported).
class PaneWaitFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text quoted for /bin/sh (single quotes).
std::string shellQuote(std::string_view text);

class TmuxPane {
 public:
  // True when a tmux program can be run.
  static bool available();

  struct Options {
    int columns = 80;
    int rows = 25;
  };

  // Starts `command` (a /bin/sh script) in a new detached pane.
  explicit TmuxPane(const std::string& command);
  TmuxPane(const std::string& command, Options options);
  ~TmuxPane();  // ends the command (and what it started) and the pane's tmux server
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Types the bytes exactly as they are (send-keys -H: a trailing ";" or
  // any control byte is kept).
  void sendText(std::string_view bytes);
  // Presses one key by its tmux name: "Enter" (0x0D), "BSpace" (0x7F),
  // "C-h" (0x08), "Escape", "Left", "C-c", "F1", ...
  void sendKey(const std::string& name);
  // Makes the pane (its window) this size; the command gets SIGWINCH.
  void resize(int columns, int rows);

  // A tmux format expanded for the pane, e.g. "#{pane_tty}" (the terminal
  // device the command has) or "#{pane_pid}"; the trailing new line cut.
  std::string query(const std::string& format);

  // The screen now.
  PaneScreen capture();
  // The first screen for which the condition holds.
  PaneScreen waitFor(const std::function<bool(const PaneScreen&)>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  PaneScreen waitForText(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The screen once the pane's terminal has left canonical mode: the command
  // reads its keys one by one, so keys sent from then on reach it as keys
  // (sent before, the terminal would have echoed and edited them as a line).
  PaneScreen waitForRawKeys(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The screen once the command has ended.
  PaneScreen waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The screen once nothing has changed for `quiet`.
  PaneScreen settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(250),
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  // Runs tmux on this pane's server; its standard output.
  std::string tmux(const std::vector<std::string>& arguments, bool expectSuccess = true);
  // Reports the failed wait with the screen it ended on, and throws.
  [[noreturn]] void failWait(const std::string& why, const PaneScreen& screen);

  TemporaryFolder folder_;
  std::string socket_;
  bool failed_ = false;  // a tmux command failed (reported); waiting stops
  std::string target_ = "test";
  int panePid_ = 0;  // the pane's process, the leader of the command's session
};

}  // namespace tleconv::testing
