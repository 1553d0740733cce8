#include "console/terminal_windows.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/code_page_437.h"
#include "base/ending_flush.h"
#include "base/exit_status.h"
#include "base/x87_precision.h"
#include "console/beep_queue.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/line_echo.h"
#include "console/plain_transcript.h"
#include "console/screen_renderer.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

using Clock = std::chrono::steady_clock;

// While the program works, the screen is repainted at most 60 times a second.
constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / 60);
constexpr std::string_view kPressAKey = " Appuyez sur une touche ";

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The UTF-16 glyph of each code page 437 byte.
const std::array<wchar_t, 256>& glyphs() {
  static const std::array<wchar_t, 256> table = [] {
    std::array<wchar_t, 256> out{};
    for (int byte = 0; byte < 256; ++byte) {
      const std::string_view utf8 = cp437ToUtf8(static_cast<std::uint8_t>(byte));
      wchar_t wide[2] = {L' ', 0};
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, 2);
      out[static_cast<std::size_t>(byte)] = wide[0];
    }
    return out;
  }();
  return table;
}

// The console attribute a cell is painted in: its own, except that a blank
// in light grey on black is painted black on black, the same cell to the
// eye. A console that draws through a terminal (wine's) keeps the colours of
// a bar in light grey on blue or red after it otherwise: going from such a
// bar to light grey on black it changes neither the foreground nor, seeing
// its default colours, the background.
WORD consoleAttribute(const Cell& cell) {
  const bool blank = cell.character == 0x00 || cell.character == 0x20 || cell.character == 0xFF;
  return (blank && cell.attribute == kLightGreyOnBlack) ? WORD{0x00} : WORD{cell.attribute};
}

// The console's width: the window's, in columns.
int windowColumns(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }
int windowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }

// What the console was when the program started, given back on every way
// out: from the end of the run, from the destructor and from the console
// control handler's thread. The lock keeps a paint and the handler's
// restore apart.
struct ConsoleRestore {
  std::mutex lock;
  bool taken = false;
  HANDLE output = nullptr;
  HANDLE input = nullptr;
  DWORD outputMode = 0;
  DWORD inputMode = 0;
  bool haveInputMode = false;
  bool haveOutput = false;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  WORD attributes = 0x07;
  CONSOLE_CURSOR_INFO cursor{};
  COORD cursorAt{};        // where the visible cursor is left (the console's cursor at the end)
  bool cursorAtKnown = false;

  // Gives the console back; the caller holds the lock.
  void giveBack() {
    if (!taken) return;
    taken = false;
    if (haveOutput) {
      ::SetConsoleTextAttribute(output, attributes);
      if (cursorAtKnown) ::SetConsoleCursorPosition(output, cursorAt);
      ::SetConsoleCursorInfo(output, &cursor);
      ::SetConsoleMode(output, outputMode);
    }
    if (haveInputMode) ::SetConsoleMode(input, inputMode);
    if (inputCodePage != 0) ::SetConsoleCP(inputCodePage);
    if (outputCodePage != 0) ::SetConsoleOutputCP(outputCodePage);
  }
};

ConsoleRestore gRestore;

// The console control handler runs on a thread of its own: the writer's
// changes to the records it holds and the handler's flush of them take turns.
class FlushLock : public EndingFlushLock {
 public:
  void lock() noexcept override { mutex_.lock(); }
  void unlock() noexcept override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

FlushLock gFlushLock;

// Ctrl+C, Ctrl+Break and closing the window: the records held back written,
// the console given back, then the end with status 130.
BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // This thread is the system's (CreateThread's, at a 53-bit significand).
      useExtendedPrecision();
      runEndingFlush();
      gFlushLock.lock();     // held to the end: no record is written after the flush
      gRestore.lock.lock();  // nor any paint after the restore
      const bool wasTaken = gRestore.taken;
      gRestore.giveBack();
      // The shell's prompt then starts on the row below the cursor's (or
      // below the echoed line).
      if (wasTaken && gRestore.haveOutput) {
        DWORD written = 0;
        ::WriteConsoleW(gRestore.output, L"\r\n", 2, &written, nullptr);
      } else if (wasTaken && gRestore.haveInputMode) {
        writeStandardError("\r\n");
      }
      ::ExitProcess(kExitInterrupted);
    }
    default:
      return FALSE;
  }
}

// The console painted through the console API, in the window's top rows.
class ConsoleDisplay : public Display {
 public:
  ConsoleDisplay(HANDLE output, int width, bool colours, bool waitAtEnd, HANDLE input)
      : output_(output), input_(input), width_(width), colours_(colours), waitAtEnd_(waitAtEnd), shown_(width) {}

  void show(const ConsoleState& state, bool now) override {
    beeps_.soundDue();
    if (now || Clock::now() - lastPaintAt_ >= kFrameInterval) paint(state);
  }
  void rowScrolledOff(const Cell*, int) override {}
  void beep() override { beeps_.beep(); }
  void waitForBeep() override { beeps_.waitUntilQuiet(); }

  void finish(const ConsoleState& state, std::string_view reasons) override {
    if (finished_) return;
    paint(state);
    // The wait holds no lock: Ctrl+C or closing the window still ends it.
    // After it the cursor is left below the prompt. The reasons come before
    // it, from the cursor on, so that they are read before the window
    // closes; otherwise after the console is given back.
    COORD end{static_cast<SHORT>(origin_.X + state.column - 1), static_cast<SHORT>(origin_.Y + state.row - 1)};
    if (waitAtEnd_ && input_ != nullptr) {
      COORD at{origin_.X, static_cast<SHORT>(origin_.Y + std::min(state.row, kScreenRows) - 1)};
      end = COORD{origin_.X, static_cast<SHORT>(origin_.Y + std::min(state.row, kScreenRows - 1))};
      if (!reasons.empty()) {
        writeStandardErrorText(reasons);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(output_, &info)) at = COORD{origin_.X, info.dwCursorPosition.Y};
        end = COORD{origin_.X, static_cast<SHORT>(at.Y + 1)};
        reasons = {};
      }
      waitForKey(at);
    }
    {
      std::lock_guard<std::mutex> hold(gRestore.lock);
      gRestore.cursorAt = end;
      gRestore.cursorAtKnown = true;
      gRestore.giveBack();
      finished_ = true;
    }
    writeStandardErrorText(reasons);
  }

  // Work that comes due while a key is awaited: a queued beep, a repaint
  // after the window changed.
  void catchUp() {
    beeps_.soundDue();
    if (haveShown_ && windowMoved()) paint(lastState_);
  }
  std::optional<Clock::time_point> nextDue() const { return beeps_.nextDue(); }
  void windowChanged() { repaintAll_ = true; }

 private:
  bool windowMoved() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_, &info)) return false;
    return repaintAll_ || info.srWindow.Left != window_.Left || info.srWindow.Top != window_.Top ||
           info.srWindow.Right != window_.Right || info.srWindow.Bottom != window_.Bottom;
  }

  void start() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output_, &info);
    // What the shell showed is pushed up into the console's history: the
    // cursor goes to the window's last row and as many new lines follow.
    ::SetConsoleTextAttribute(output_, 0x07);
    ::SetConsoleCursorPosition(output_, COORD{0, info.srWindow.Bottom});
    const std::wstring lines(static_cast<std::size_t>(windowRows(info)), L'\n');
    DWORD written = 0;
    ::WriteConsoleW(output_, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    started_ = true;
  }

  void paint(const ConsoleState& state) {
    std::lock_guard<std::mutex> hold(gRestore.lock);
    if (!gRestore.taken) return;  // the console is given back already
    if (!started_) start();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
    const bool moved = repaintAll_ || info.srWindow.Left != window_.Left || info.srWindow.Top != window_.Top ||
                       info.srWindow.Right != window_.Right || info.srWindow.Bottom != window_.Bottom;
    window_ = info.srWindow;
    origin_ = COORD{info.srWindow.Left, info.srWindow.Top};
    repaintAll_ = false;
    // Only the part of the screen that fits the window is painted.
    const int rows = std::min(kScreenRows, windowRows(info));
    const int columns = std::min(width_, windowColumns(info));
    const auto& glyph = glyphs();
    // The rows that differ from the last paint, each written whole.
    for (int row = 1; row <= rows; ++row) {
      bool differs = moved || !haveShown_;
      for (int column = 1; column <= columns && !differs; ++column) {
        differs = !(state.cell(row, column) == shown_.cell(row, column));
      }
      if (!differs) continue;
      CHAR_INFO line[80];
      for (int column = 1; column <= columns; ++column) {
        const Cell& cell = state.cell(row, column);
        line[column - 1].Char.UnicodeChar = glyph[cell.character];
        // The console's attribute byte is the PC's: its bit 7 is a bright
        // background, which is how the console shows the blink bit.
        line[column - 1].Attributes = colours_ ? consoleAttribute(cell) : WORD{0x07};
      }
      SMALL_RECT area{origin_.X, static_cast<SHORT>(origin_.Y + row - 1), static_cast<SHORT>(origin_.X + columns - 1),
                      static_cast<SHORT>(origin_.Y + row - 1)};
      ::WriteConsoleOutputW(output_, line, COORD{static_cast<SHORT>(columns), 1}, COORD{0, 0}, &area);
    }
    const int cursorRow = std::min(state.row, rows);
    const int cursorColumn = std::min(state.column, columns);
    ::SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(origin_.X + cursorColumn - 1),
                                              static_cast<SHORT>(origin_.Y + cursorRow - 1)});
    shown_.cells = state.cells;
    lastState_ = state;
    haveShown_ = true;
    lastPaintAt_ = Clock::now();
  }

  // " Appuyez sur une touche " at `at` (the row below the last text), then
  // a key.
  void waitForKey(COORD at) {
    std::wstring text;
    for (char c : kPressAKey) text.push_back(static_cast<wchar_t>(c));
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(text.size()), at, &written);
    ::FillConsoleOutputAttribute(output_, 0x07, static_cast<DWORD>(text.size()), at, &written);
    ::SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(at.X + text.size()), at.Y});
    ::FlushConsoleInputBuffer(input_);
    for (;;) {
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!::ReadConsoleInputW(input_, &record, 1, &got) || got == 0) return;
      if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
  }

  HANDLE output_;
  HANDLE input_;
  int width_;
  bool colours_;
  bool waitAtEnd_;
  ConsoleState shown_;
  ConsoleState lastState_{80};
  bool haveShown_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool repaintAll_ = false;
  SMALL_RECT window_{};
  COORD origin_{};
  Clock::time_point lastPaintAt_{};
  BeepQueue beeps_;
};

// The console as plain UTF-8 text lines for a standard output that is no
// console: the plain transcript (plain_transcript.h). With the keys on a
// console, the line being edited is echoed on standard error.
class PlainDisplay : public Display {
 public:
  explicit PlainDisplay(bool echoLine) {
    if (!echoLine) return;
    int columns = 80;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) columns = windowColumns(info);
    echo_.emplace(columns, [](std::string_view bytes) { writeStandardError(bytes); });
  }

  void show(const ConsoleState& state, bool now) override { transcript_.show(state, now); }
  void showBeforeWait(const ConsoleState&) override { transcript_.showBeforeWait(); }
  void rowScrolledOff(const Cell* cells, int width) override { transcript_.rowScrolledOff(cells, width); }
  void screenCleared(const ConsoleState& state) override { transcript_.screenCleared(state); }
  void lineEdited(std::string_view prompt, std::string_view typed, bool done) override {
    if (done) transcript_.lineDone();
    if (echo_) echo_->show(prompt, typed, done);
  }
  void beep() override {}
  void waitForBeep() override {}
  void finish(const ConsoleState& state, std::string_view reasons) override {
    transcript_.finish(state);
    writeStandardErrorText(reasons);
  }

 private:
  std::optional<LineEcho> echo_;
  PlainTranscript transcript_;
};

// The console's key events: Backspace, the Left arrow, Esc, Enter and the
// characters of the keys; a character beyond ASCII is ignored, as the
// terminal's key decoder ignores such bytes.
class ConsoleKeyboard : public Keyboard {
 public:
  ConsoleKeyboard(HANDLE input, ConsoleDisplay* display) : input_(input), display_(display) {}

  Key readKey() override {
    for (;;) {
      if (repeat_ > 0) {
        --repeat_;
        return pending_;
      }
      DWORD timeout = INFINITE;
      if (display_ != nullptr) {
        display_->catchUp();
        if (const auto due = display_->nextDue()) {
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
          timeout = static_cast<DWORD>(std::max<long long>(left, 0));
        }
      }
      const DWORD waited = ::WaitForSingleObject(input_, timeout);
      if (waited == WAIT_TIMEOUT) continue;
      if (waited != WAIT_OBJECT_0) return Key{KeyKind::kEndOfInput, 0};
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!::ReadConsoleInputW(input_, &record, 1, &got)) return Key{KeyKind::kEndOfInput, 0};
      if (got == 0) continue;
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        if (display_ != nullptr) display_->windowChanged();
        continue;
      }
      if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
      const std::optional<Key> key = keyOf(record.Event.KeyEvent);
      if (!key) continue;
      pending_ = *key;
      repeat_ = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1);
    }
  }

 private:
  static std::optional<Key> keyOf(const KEY_EVENT_RECORD& event) {
    switch (event.wVirtualKeyCode) {
      case VK_BACK: return Key{KeyKind::kByte, 0x08};
      case VK_LEFT: return Key{KeyKind::kLeftArrow, 0};
      case VK_ESCAPE: return Key{KeyKind::kByte, 0x1B};
      case VK_RETURN: return Key{KeyKind::kByte, 0x0D};
      case VK_SHIFT:
      case VK_CONTROL:
      case VK_MENU:
      case VK_CAPITAL:
      case VK_NUMLOCK:
      case VK_SCROLL:
      case VK_LWIN:
      case VK_RWIN:
        return std::nullopt;  // a modifier on its own sends nothing
      default: break;
    }
    const wchar_t character = event.uChar.UnicodeChar;
    if (character == 0 || character >= 0x80) return Key{KeyKind::kIgnored, 0};
    if (character == 0x7F) return Key{KeyKind::kByte, 0x08};
    return Key{KeyKind::kByte, static_cast<std::uint8_t>(character)};
  }

  HANDLE input_;
  ConsoleDisplay* display_;
  Key pending_{};
  WORD repeat_ = 0;
};

// Standard input's bytes as keys, as from a file.
class StreamKeyboard : public Keyboard {
 public:
  Key readKey() override {
    for (;;) {
      if (decoder_.hasKey()) return decoder_.takeKey();
      if (ended_) return Key{KeyKind::kEndOfInput, 0};
      char bytes[4096];
      DWORD got = 0;
      if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), bytes, sizeof bytes, &got, nullptr) || got == 0) {
        ended_ = true;  // an Esc still pending is a key, then no key comes
        decoder_.timeout();
        continue;
      }
      for (DWORD i = 0; i < got; ++i) decoder_.feed(static_cast<std::uint8_t>(bytes[i]));
    }
  }

 private:
  KeyDecoder decoder_{KeyDecoder::Source::kStream};
  bool ended_ = false;
};

}  // namespace

WindowsTerminalSettings windowsTerminalSettingsFromEnvironment() {
  const char* noColor = std::getenv("NO_COLOR");
  WindowsTerminalSettings settings;
  settings.colours = noColor == nullptr || *noColor == '\0';
  return settings;
}

bool WindowsTerminal::inputIsConsole() { return isConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

WindowsTerminal::WindowsTerminal(WindowsTerminalSettings settings) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const bool outputConsole = isConsole(output);
  const bool inputConsole = isConsole(input);
  {
    std::lock_guard<std::mutex> hold(gRestore.lock);
    gRestore.output = output;
    gRestore.input = input;
    gRestore.inputCodePage = ::GetConsoleCP();
    gRestore.outputCodePage = ::GetConsoleOutputCP();
    if (outputConsole) {
      CONSOLE_SCREEN_BUFFER_INFO info{};
      ::GetConsoleScreenBufferInfo(output, &info);
      gRestore.attributes = info.wAttributes;
      ::GetConsoleCursorInfo(output, &gRestore.cursor);
      ::GetConsoleMode(output, &gRestore.outputMode);
      gRestore.haveOutput = true;
      // A window narrower than the screen is the counterpart of a 40-column mode.
      if (windowColumns(info) < 80) width_ = 40;
    }
    if (inputConsole) {
      ::GetConsoleMode(input, &gRestore.inputMode);
      gRestore.haveInputMode = true;
      // Keys one by one, no echo; Ctrl+C stays the control handler's.
      ::SetConsoleMode(input, (gRestore.inputMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT |
                                  ENABLE_WINDOW_INPUT);
    }
    gRestore.taken = true;
  }
  setEndingFlushLock(&gFlushLock);
  ::SetConsoleCtrlHandler(onConsoleControl, TRUE);

  ConsoleDisplay* painted = nullptr;
  if (outputConsole) {
    auto display = std::make_unique<ConsoleDisplay>(output, width_, settings.colours, settings.waitAtEnd && inputConsole,
                                                    inputConsole ? input : nullptr);
    painted = display.get();
    display_ = std::move(display);
  } else {
    display_ = std::make_unique<PlainDisplay>(inputConsole);
  }
  if (inputConsole) {
    keyboard_ = std::make_unique<ConsoleKeyboard>(input, painted);
  } else {
    keyboard_ = std::make_unique<StreamKeyboard>();
  }
}

WindowsTerminal::~WindowsTerminal() {
  keyboard_.reset();
  display_.reset();
  std::lock_guard<std::mutex> hold(gRestore.lock);
  gRestore.giveBack();
}

}  // namespace tleconv
