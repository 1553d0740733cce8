// What the console needs of the machine's keyboard and display. The console's
// model (console.h) speaks only to these two interfaces; the terminal of a
// POSIX machine (terminal_posix.h) and the tests' scripted fakes implement them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tleconv {

struct ConsoleState;
struct Cell;

// A key as the line editor sees it.
enum class KeyKind {
  kByte,        // a key giving a byte (Enter is 0x0D, Backspace 0x08, Esc 0x1B)
  kLeftArrow,   // the Left arrow key
  kIgnored,     // any other key: function keys, other cursor and editing keys
  kEndOfInput,  // no key will ever come (standard input has ended)
};

struct Key {
  KeyKind kind = KeyKind::kIgnored;
  std::uint8_t byte = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key.
  virtual Key readKey() = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // The console's cells or cursor may have changed. With `now` false the
  // display may wait before it shows them (it repaints at most about 60 times
  // a second); with `now` true it shows them before it returns (before a key
  // is awaited).
  virtual void show(const ConsoleState& state, bool now) = 0;
  // The program is about to wait for something other than a key (the bytes
  // of a stream): the display shows what it can before the wait. The
  // default shows the cells now; a display that writes each row only once it
  // is final writes what it holds of those.
  virtual void showBeforeWait(const ConsoleState& state) { show(state, true); }
  // Row 1 is about to be lost by a scroll; `cells` holds its `width` cells.
  virtual void rowScrolledOff(const Cell* cells, int width) = 0;
  // The whole screen is about to be cleared (clearScreen, byte 0x0C); `state`
  // still holds the cells that vanish. A display that keeps a log of the
  // screen writes them first; the default does nothing.
  virtual void screenCleared(const ConsoleState& state) { static_cast<void>(state); }
  // A line is being edited at a prompt; called before each key is awaited,
  // and with `done` once Enter (or the end of the keys) has ended it.
  // `prompt` holds what the cursor's row showed before the first typed byte
  // (code page 437), `typed` the bytes typed so far. A display that does not
  // show the screen to the person typing echoes them elsewhere; the default
  // does nothing.
  virtual void lineEdited(std::string_view prompt, std::string_view typed, bool done) {
    static_cast<void>(prompt);
    static_cast<void>(typed);
    static_cast<void>(done);
  }
  // Byte 0x07 was written: a beep of about a quarter second, queued behind a
  // beep still sounding.
  virtual void beep() = 0;
  // Returns once no beep is sounding any more.
  virtual void waitForBeep() = 0;
  // The program ends: shows the final cells, leaves the visible cursor at the
  // console's cursor and gives the terminal back as it was found. `reasons`
  // are lines for standard error, each with its new line (why the run's
  // failures happened): written once the terminal is given back, or, where
  // the end waits for a key, before that wait so that they are read.
  virtual void finish(const ConsoleState& state, std::string_view reasons) = 0;
};

}  // namespace tleconv
