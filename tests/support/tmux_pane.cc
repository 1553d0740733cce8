#include "support/tmux_pane.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace tleconv::testing {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

struct ProcessResult {
  int status = -1;  // the exit status; 127 when the program could not be run
  std::string output;
  std::string errors;
};

std::string readAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return bytes;
    }
  }
}

// Runs a program found on PATH with the arguments, standard input from
// /dev/null, and gives its status and output. The tmux variables of a
// surrounding session are left out, so a test run inside tmux starts its
// own server without complaint.
ProcessResult runProcess(const std::vector<std::string>& arguments, const std::string& errorFile) {
  ProcessResult result;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "TMUX=", 5) == 0 || std::strncmp(*variable, "TMUX_PANE=", 10) == 0) continue;
    // A user's NO_COLOR would take the colours the tests look at; a test that
    // wants it sets it in its command.
    if (std::strncmp(*variable, "NO_COLOR=", 9) == 0) continue;
    envp.push_back(*variable);
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    result.status = 127;
    return result;
  }
  result.output = readAll(out[0]);
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const int errors = ::open(errorFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (errors >= 0) {
    result.errors = readAll(errors);
    ::close(errors);
  }
  return result;
}

std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::vector<int> sgrParameters(std::string_view text) {
  std::vector<int> parameters;
  int value = 0;
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      parameters.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  parameters.push_back(any ? value : 0);
  return parameters;
}

// Applies an SGR sequence's parameters to the pen.
void applySgr(PaneCell& pen, const std::vector<int>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) {
      pen = PaneCell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 5 || p == 6) {
      pen.blink = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = p - 30;
    } else if (p == 39) {
      pen.foreground = kPaneDefault;
    } else if (p >= 40 && p <= 47) {
      pen.background = p - 40;
    } else if (p == 49) {
      pen.background = kPaneDefault;
    } else if (p >= 90 && p <= 97) {
      pen.foreground = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      pen.background = p - 100 + 8;
    } else if (p == 38 || p == 48) {
      int& colour = p == 38 ? pen.foreground : pen.background;
      if (i + 2 < parameters.size() && parameters[i + 1] == 5) {
        colour = parameters[i + 2];
        i += 2;
      } else if (i + 4 < parameters.size() && parameters[i + 1] == 2) {
        colour = -2;
        i += 4;
      }
    }
  }
}

// Turns `capture-pane -e -p` lines into cells. The pen carries over from line
// to line, as tmux writes only the changes.
void parseCapture(std::string_view capture, PaneScreen& screen) {
  screen.cells.assign(static_cast<std::size_t>(screen.rows * screen.columns), PaneCell{});
  PaneCell pen;
  int row = 1;
  int column = 1;
  std::size_t i = 0;
  while (i < capture.size() && row <= screen.rows) {
    const auto byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      ++row;
      column = 1;
      ++i;
    } else if (byte == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm') applySgr(pen, sgrParameters(capture.substr(i + 2, end - i - 2)));
      i = end + 1;
    } else {
      const std::size_t length = std::min(utf8Length(byte), capture.size() - i);
      if (column <= screen.columns) {
        PaneCell& cell = screen.cells[static_cast<std::size_t>((row - 1) * screen.columns + column - 1)];
        cell = pen;
        cell.text = std::string(capture.substr(i, length));
      }
      ++column;
      i += length;
    }
  }
}

int parseNumber(const std::string& text, int fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end != nullptr && *end == '\0' ? static_cast<int>(value) : fallback;
}

std::string hexByte(unsigned char byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

}  // namespace

const PaneCell& PaneScreen::at(int row, int column) const {
  static const PaneCell kOutside;
  if (row < 1 || row > rows || column < 1 || column > columns) return kOutside;
  return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

std::string PaneScreen::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += at(row, column).text;
  return withoutTrailingBlanks(text);
}

std::string PaneScreen::text() const {
  std::string all;
  for (int row = 1; row <= rows; ++row) all += rowText(row) + "\n";
  return all;
}

bool PaneScreen::contains(std::string_view wanted) const {
  for (int row = 1; row <= rows; ++row) {
    if (rowText(row).find(wanted) != std::string::npos) return true;
  }
  return false;
}

std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

bool TmuxPane::available() {
  TemporaryFolder folder;
  return runProcess({"tmux", "-V"}, folder.file("errors")).status == 0;
}

TmuxPane::TmuxPane(const std::string& command) : TmuxPane(command, Options{}) {}

TmuxPane::TmuxPane(const std::string& command, Options options) : socket_(folder_.file("tmux.socket")) {
  // The server reads only this configuration: no status line, and the final
  // screen kept after the command ends with no message drawn over it. (The
  // size is that of new-session; resize-window makes it manual by itself.)
  writeFile(folder_.file("tmux.conf"),
            "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g remain-on-exit-format ''\n"
            "set -g default-terminal xterm-256color\n"
            "set -g default-shell /bin/sh\n"
            "set -g history-limit 2000\n");
  // The pane's own process runs the command and records its status: tmux
  // 3.3 at times never reaps a pane's process, so its pane_dead_status
  // cannot be relied on. A no-op trap keeps the recorder alive through the
  // command's Ctrl+C (the command itself gets the default action); a hang-up
  // (kill-server) still ends it and the command.
  writeFile(folder_.file("command.sh"), command + "\n");
  const std::string recorder = "trap : INT; /bin/sh " + shellQuote(folder_.file("command.sh")) +
                               "; echo $? >" + shellQuote(folder_.file("status.part")) + " && mv " +
                               shellQuote(folder_.file("status.part")) + " " + shellQuote(folder_.file("status"));
  tmux({"new-session", "-d", "-s", target_, "-x", std::to_string(options.columns), "-y",
        std::to_string(options.rows), recorder});
  if (!failed_) panePid_ = parseNumber(query("#{pane_pid}"), 0);
}

TmuxPane::~TmuxPane() {
  // The pane's process leads the session of everything the command started
  // there: while it lives, that process group goes at once (a failed test
  // leaves no program behind), then the server, whose hang-up reaches the
  // rest.
  if (panePid_ > 0 && !failed_ && query("#{pane_dead}") == "0") ::kill(-panePid_, SIGKILL);
  tmux({"kill-server"}, false);
}

void TmuxPane::failWait(const std::string& why, const PaneScreen& screen) {
  ADD_FAILURE() << why << "; the pane shows:\n" << screen.text();
  throw PaneWaitFailed(why);
}

std::string TmuxPane::tmux(const std::vector<std::string>& arguments, bool expectSuccess) {
  std::vector<std::string> all = {"tmux", "-u", "-S", socket_, "-f", folder_.file("tmux.conf")};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ProcessResult result = runProcess(all, folder_.file("tmux.errors"));
  if (result.status != 0) failed_ = true;
  if (expectSuccess && result.status != 0) {
    ADD_FAILURE() << "tmux " << (arguments.empty() ? "" : arguments[0]) << " failed with status " << result.status
                  << ": " << result.errors;
  }
  return result.output;
}

void TmuxPane::sendText(std::string_view bytes) {
  if (bytes.empty()) return;
  std::vector<std::string> arguments = {"send-keys", "-t", target_, "-H"};
  for (const char byte : bytes) arguments.push_back(hexByte(static_cast<unsigned char>(byte)));
  tmux(arguments);
}

void TmuxPane::sendKey(const std::string& name) { tmux({"send-keys", "-t", target_, name}); }

void TmuxPane::resize(int columns, int rows) {
  tmux({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxPane::query(const std::string& format) {
  std::string value = tmux({"display-message", "-p", "-t", target_, format});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

PaneScreen TmuxPane::capture() {
  // One command list, so the cells and the cursor are of the same moment.
  const std::string output = tmux({"capture-pane", "-p", "-e", "-N", "-t", target_, ";", "display-message", "-p",
                                   "-t", target_,
                                   "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y} #{cursor_flag} "
                                   "#{pane_dead}"});
  PaneScreen screen;
  std::string status = output;
  std::string cells;
  const std::size_t lastLine = output.rfind('\n', output.size() >= 2 ? output.size() - 2 : 0);
  if (lastLine != std::string::npos) {
    cells = output.substr(0, lastLine + 1);
    status = output.substr(lastLine + 1);
  }
  std::istringstream fields(status);
  int cursorX = 0;
  int cursorY = 0;
  int cursorFlag = 0;
  int dead = 0;
  fields >> screen.columns >> screen.rows >> cursorX >> cursorY >> cursorFlag >> dead;
  screen.cursorColumn = cursorX + 1;
  screen.cursorRow = cursorY + 1;
  screen.cursorVisible = cursorFlag != 0;
  // The command has ended once its status is recorded and the pane's
  // terminal has closed (so nothing more can reach the screen).
  if (dead != 0 && fileExists(folder_.file("status"))) {
    std::string recorded = readFile(folder_.file("status"));
    while (!recorded.empty() && recorded.back() == '\n') recorded.pop_back();
    const int status = parseNumber(recorded, -1);
    screen.exited = true;
    if (status > 128) {
      screen.exitSignal = status - 128;
    } else {
      screen.exitStatus = status;
    }
  }
  if (screen.rows > 0 && screen.columns > 0) parseCapture(cells, screen);
  return screen;
}

PaneScreen TmuxPane::waitFor(const std::function<bool(const PaneScreen&)>& condition,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PaneScreen screen = capture();
    if (condition(screen)) return screen;
    if (failed_) failWait("a tmux command failed while waiting", screen);
    if (screen.exited) failWait("the command ended without showing what was awaited", screen);
    if (std::chrono::steady_clock::now() >= deadline) failWait("the pane never showed what was awaited", screen);
    std::this_thread::sleep_for(kPollInterval);
  }
}

PaneScreen TmuxPane::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor([text](const PaneScreen& screen) { return screen.contains(text); }, timeout);
}

PaneScreen TmuxPane::waitForRawKeys(std::chrono::milliseconds timeout) {
  const std::string tty = query("#{pane_tty}");
  return waitFor(
      [&tty](const PaneScreen&) {
        const int terminal = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (terminal < 0) return false;
        termios modes{};
        const bool raw = ::tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
        ::close(terminal);
        return raw;
      },
      timeout);
}

PaneScreen TmuxPane::waitForExit(std::chrono::milliseconds timeout) {
  waitFor([](const PaneScreen& screen) { return screen.exited; }, timeout);
  return capture();
}

PaneScreen TmuxPane::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  PaneScreen last = capture();
  auto stableSince = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(kPollInterval);
    PaneScreen screen = capture();
    if (failed_) failWait("a tmux command failed while waiting", screen);
    const auto now = std::chrono::steady_clock::now();
    if (!(screen == last)) {
      last = std::move(screen);
      stableSince = now;
    } else if (now - stableSince >= quiet) {
      return last;
    }
    if (now >= deadline) failWait("the pane never settled", last);
  }
}

}  // namespace tleconv::testing
