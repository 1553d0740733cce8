// The console: a text screen of 25 rows of character cells, a cursor and a
// current colour attribute, and the keyboard line reader.
//
// Rows 1 to 24 scroll; row 25 is reached only by placing the cursor there and
// never moves. Writing a byte stores it with the current attribute and moves
// the cursor right, a byte in the last column taking the cursor to the next
// row at once. writeText and writeNumber write their item whole: an item that
// does not fit the row starts on the next row. Only a scroll paints cells the
// program did not write (row 24 across in the current attribute).
//
// The model is plain C++: it talks to the machine only through the Keyboard
// and Display of terminal.h, so tests drive it headless. Every operation that
// changes cells or the cursor ends by letting the display show them
// (Display::show with `now` false); the line editor shows them now before it
// waits for each key.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "base/extended.h"
#include "base/text.h"
#include "console/colours.h"

namespace tleconv {

inline constexpr int kScreenRows = 25;
inline constexpr int kScrollingRows = 24;
inline constexpr std::size_t kMaxInputLine = 255;

struct Cell {
  std::uint8_t character = 0x20;
  TextAttribute attribute = kLightGreyOnBlack;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The last line typed at a prompt and the position takeField reads from.
struct InputLine {
  Text bytes;  // at most 255 bytes, each 0x20 to 0x7E
  std::size_t readPosition = 0;
};

struct ConsoleState {
  explicit ConsoleState(int width = 80);

  int width;                // 80, or 40; fixed for the run
  std::vector<Cell> cells;  // kScreenRows rows of `width` cells, row 1 first
  int row = 1;              // the cursor, 1-based, always on a real cell
  int column = 1;
  TextAttribute attribute = kLightGreyOnBlack;
  InputLine inputLine;

  Cell& cell(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * width + column - 1)]; }
  const Cell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * width + column - 1)];
  }
  // The character bytes of a row.
  Text rowText(int row) const;
};

// Raised by the line reader when the keyboard will never give another key
// (standard input has ended); the program then ends as its last step does.
class KeysExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "no more keys"; }
};

class Console {
 public:
  // `commandLine` is the text that followed the program's name (the
  // arguments joined by single blanks), whole, however long.
  Console(int width, Keyboard& keyboard, Display& display, Text commandLine = {});

  // All cells blank in the current attribute; cursor to row 1, column 1.
  void clearScreen();
  // Bits 4-6 of the current attribute; error 5 outside 0 to 15 (8 to 15 act as 0 to 7).
  void setBackground(int colour);
  // The text as one item (whole-item wrap, then the byte rules).
  void writeText(std::string_view text);
  // The padded general text of the value as one item.
  void writeNumber(Extended value);
  // Cursor to column 1 of the next row, scrolling on rows 24 and 25.
  void newLine();
  // Error 5 outside rows 1 to 25 or columns 1 to width; no cell changes.
  void moveCursor(int row, int column);
  // The padded general text of the value written as one item at row and
  // column (as moveCursor, then writeNumber), then the cursor put back where
  // it stood (as moveCursor). The display is told once, when all is done: a
  // count redrawn after every set costs the display one look, not three.
  void writeNumberAt(int row, int column, Extended value);
  // The same without telling the display, for a caller that redraws a
  // number faster than anyone reads it and lets the display look later.
  void placeNumberAt(int row, int column, Extended value);
  int cursorRow() const { return state_.row; }
  int cursorColumn() const { return state_.column; }
  // Shows the prompt and "? ", reads a line, starts a new line and returns
  // the line's first field. Raises KeysExhausted when no key will come.
  Text promptLine(std::string_view prompt);
  // The command line after the program's name, leading blanks dropped.
  Text commandTail() const;
  // Shows a line as though it had been typed at the prompt, without reading
  // a key: the prompt and "? ", the bytes echoed as typed keys are (each byte
  // in a cell of its own, a control byte as its glyph, wrapping at the right
  // edge), then a new line. The input line is left alone.
  void showTypedLine(std::string_view prompt, std::string_view typed);

  // The keyboard line editor: fills the input line until Enter.
  void editLine();
  // The next field of the input line: blanks skipped, then up to a comma (not
  // included; trailing blanks kept) or the end; a comma after it is stepped
  // over. A field that starts with a double quote runs to the next one (or
  // the end), commas included, and is given without the quotes; blanks and
  // one comma after the closing quote are stepped over.
  Text takeField();

  // The bytes at the cursor by the byte rules, with no whole-item wrap (the
  // prompt, the echo of keys, the fatal report).
  void writeBytes(std::string_view bytes);
  // Sets the whole current attribute (the fatal report's light grey on black).
  void setAttribute(TextAttribute attribute) { state_.attribute = attribute; }

  // Lets the display show the cells (it may wait; see Display::show).
  void refresh() { display_.show(state_, false); }
  // Shows the cells now.
  void present() { display_.show(state_, true); }
  // Shows what the display can before the program waits for something other
  // than a key (Display::showBeforeWait).
  void presentBeforeWait() { display_.showBeforeWait(state_); }

  const ConsoleState& state() const { return state_; }
  ConsoleState& state() { return state_; }
  Display& display() { return display_; }

 private:
  void putByte(std::uint8_t byte);
  void storeByte(std::uint8_t byte);
  void writeBytesWithoutRefresh(std::string_view bytes);
  void writeTextWithoutRefresh(std::string_view text);
  void placeCursor(int row, int column);
  void newLineWithoutRefresh();
  void clearScreenWithoutRefresh();
  void scroll();

  ConsoleState state_;
  Keyboard& keyboard_;
  Display& display_;
  Text commandLine_;
};

}  // namespace tleconv
