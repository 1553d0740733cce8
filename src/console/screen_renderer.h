// Turns the console's cells into terminal output: a pure function from what
// the terminal shows now to what it should show, giving the bytes that make
// the difference. Every cell is painted explicitly with its own colours
// (never by erasing), each byte as its code page 437 glyph in UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/code_page_437.h"
#include "console/console.h"

namespace tleconv {

// A row's characters in UTF-8, trailing blanks removed (script output).
std::string rowAsUtf8(const Cell* cells, int width);

// What the terminal shows: its cells and whether each is known.
struct ShownScreen {
  int rows = 0;     // the part of the console that fits the terminal
  int columns = 0;
  std::vector<Cell> cells;  // rows x columns
  std::vector<bool> known;  // false until painted (after a resize, all false)
  // Where the visible cursor stands (1-based); 0 while unknown.
  int cursorRow = 0;
  int cursorColumn = 0;
  void reset(int rows, int columns);
};

// The SGR sequence that selects a text attribute's colours: the PC colour
// order mapped to ANSI, foregrounds 8 to 15 as the bright ones, the blink bit
// as SGR 5, and the background always explicit (black too).
std::string attributeSgr(TextAttribute attribute);

// The bytes that bring the terminal from `shown` to `wanted` (and update
// `shown`), then place the visible cursor at the console's cursor. Only the
// cells that fit `shown` are painted; a cursor outside that part is shown at
// the nearest cell inside it. When cells are painted the visible cursor is
// hidden while painting and shown after, and the colours are left at SGR 0;
// when nothing differs the result is empty (or only a cursor move). Without
// `colours` every cell is painted in the terminal's default colours (SGR 0):
// the same characters and cursor, no colour attribute.
std::string renderDifference(ShownScreen& shown, const ConsoleState& wanted, bool colours = true);

}  // namespace tleconv
