#include "console/screen_renderer.h"

#include <algorithm>

namespace tleconv {

namespace {

// The PC's colour numbers in ANSI order: PC 1 blue is ANSI 4, PC 4 red is ANSI 1.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out.push_back(digits[--count]);
}

void appendCursorMove(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out.push_back(';');
  appendNumber(out, column);
  out.push_back('H');
}

bool isBlank(std::uint8_t character) { return character == 0x20 || character == 0x00; }

}  // namespace

std::string rowAsUtf8(const Cell* cells, int width) {
  int end = width;
  while (end > 0 && isBlank(cells[end - 1].character)) --end;
  std::string row;
  row.reserve(static_cast<std::size_t>(end) * 2);
  for (int i = 0; i < end; ++i) row += cp437ToUtf8(cells[i].character);
  return row;
}

void ShownScreen::reset(int newRows, int newColumns) {
  rows = std::max(newRows, 0);
  columns = std::max(newColumns, 0);
  const auto size = static_cast<std::size_t>(rows * columns);
  cells.assign(size, Cell{});
  known.assign(size, false);
  cursorRow = 0;
  cursorColumn = 0;
}

std::string attributeSgr(TextAttribute attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  if ((attribute & 0x80) != 0) sgr += "5;";
  appendNumber(sgr, foreground < 8 ? 30 + kAnsiColour[foreground] : 90 + kAnsiColour[foreground - 8]);
  sgr.push_back(';');
  appendNumber(sgr, 40 + kAnsiColour[background]);
  sgr.push_back('m');
  return sgr;
}

std::string renderDifference(ShownScreen& shown, const ConsoleState& wanted, bool colours) {
  const int rows = std::min(shown.rows, kScreenRows);
  const int columns = std::min(shown.columns, wanted.width);
  std::string out;
  if (rows <= 0 || columns <= 0) return out;

  // Where the terminal's cursor stands while painting (0: unknown) and the
  // attribute its colours were last set to (-1: unknown).
  int atRow = shown.cursorRow;
  int atColumn = shown.cursorColumn;
  int coloursSet = -1;
  bool painted = false;

  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const auto index = static_cast<std::size_t>((row - 1) * shown.columns + column - 1);
      const Cell& cell = wanted.cell(row, column);
      if (shown.known[index] && shown.cells[index] == cell) continue;
      if (!painted) {
        out += "\x1b[?25l";
        painted = true;
      }
      if (atRow != row || atColumn != column) appendCursorMove(out, row, column);
      if (!colours) {
        if (coloursSet != 0) out += "\x1b[0m";
        coloursSet = 0;
      } else if (coloursSet != cell.attribute) {
        out += attributeSgr(cell.attribute);
        coloursSet = cell.attribute;
      }
      out += cp437ToUtf8(cell.character);
      shown.cells[index] = cell;
      shown.known[index] = true;
      atRow = row;
      // After the last column a terminal holds the cursor there with a wrap
      // pending (or moves on, if it is wider): its place is no longer known.
      atColumn = column < columns ? column + 1 : 0;
      if (atColumn == 0) atRow = 0;
    }
  }

  // The visible cursor at the console's cursor, or at the nearest cell that
  // the terminal shows.
  const int cursorRow = std::clamp(wanted.row, 1, rows);
  const int cursorColumn = std::clamp(wanted.column, 1, columns);
  if (atRow != cursorRow || atColumn != cursorColumn) appendCursorMove(out, cursorRow, cursorColumn);
  if (painted) out += "\x1b[0m\x1b[?25h";
  shown.cursorRow = cursorRow;
  shown.cursorColumn = cursorColumn;
  return out;
}

}  // namespace tleconv
