#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "support/headless_console.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::blanks;
using testing::HeadlessConsole;
using testing::withCommandLine;
using testing::withKeys;
using testing::showBlanks;

constexpr TextAttribute kGreyOnBlue = 0x17;
constexpr TextAttribute kGreyOnRed = 0x47;

// A row's characters with its trailing blanks cut ("_" for the inner ones).
std::string shownRow(const HeadlessConsole& bench, int number) { return showBlanks(bench.row(number)); }

// Whole-item wrap: an item that does not fit the rest of the row starts on
// the next row; an item wider than the screen then wraps byte by byte.
struct WrapCase {
  int column;          // where the cursor stands on row 5
  std::size_t length;  // the item's bytes ("x")
  int firstRow;        // where the item's first byte lands
  int firstColumn;
  int endRow;  // the cursor after it
  int endColumn;
};
constexpr WrapCase kWrapCases[] = {
    {1, 80, 5, 1, 6, 1},     // exactly a row: the cursor goes on at once
    {51, 19, 5, 51, 5, 70},  // "Erreur de checksum " fits (50 + 19 = 69)
    {70, 24, 6, 1, 6, 25},   // a name line that does not (69 + 24 = 93)
    {80, 1, 5, 80, 6, 1},    // the last column still takes one byte
    {80, 2, 6, 1, 6, 3},
    {1, 81, 6, 1, 7, 2},     // longer than the row: a new line first, even at column 1
    {1, 170, 6, 1, 8, 11},
    {30, 0, 0, 0, 5, 30},    // an empty item writes nothing and never moves
};

TEST(ConsoleWriteText, WrapsWholeItems) {
  for (const WrapCase& c : kWrapCases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << ", " << c.length << " bytes");
    HeadlessConsole bench;
    bench.console.moveCursor(5, c.column);
    bench.console.writeText(std::string(c.length, 'x'));
    EXPECT_EQ(bench.console.cursorRow(), c.endRow);
    EXPECT_EQ(bench.console.cursorColumn(), c.endColumn);
    if (c.length > 0) {
      EXPECT_EQ(bench.console.state().cell(c.firstRow, c.firstColumn).character, 'x');
      // Nothing before the item's first byte on its row was written.
      if (c.firstColumn > 1) {
        EXPECT_EQ(bench.console.state().cell(c.firstRow, c.firstColumn - 1).character, ' ');
      }
      if (c.firstRow == 6 && c.column > 1) {
        EXPECT_EQ(shownRow(bench, 5), "");
      }
    }
  }
}

TEST(ConsoleWriteText, ColumnFiftyOneExampleAndEmptyRowAfterAFullRow) {
  HeadlessConsole bench;
  bench.console.moveCursor(3, 51);
  bench.console.writeText("Erreur de checksum ");
  bench.console.writeText("ISS (ZARYA)             ");  // 24 bytes
  EXPECT_EQ(shownRow(bench, 3), std::string(50, '_') + "Erreur_de_checksum");
  EXPECT_EQ(shownRow(bench, 4), "ISS_(ZARYA)");
  EXPECT_EQ(bench.console.cursorColumn(), 25);

  bench.console.moveCursor(10, 1);
  bench.console.writeText(std::string(80, 'y'));
  bench.console.newLine();
  EXPECT_EQ(shownRow(bench, 11), "");
  EXPECT_EQ(bench.console.cursorRow(), 12);
  EXPECT_EQ(bench.console.cursorColumn(), 1);
}

TEST(ConsoleWriteText, StoresBytesWithTheCurrentAttributeAndChangesNoOtherCell) {
  HeadlessConsole bench;
  bench.console.setBackground(4);
  bench.console.writeText(std::string("\x00\x08\x1b\x82\xff", 5));
  const ConsoleState& state = bench.console.state();
  const std::uint8_t stored[] = {0x00, 0x08, 0x1B, 0x82, 0xFF};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(state.cell(1, i + 1), (Cell{stored[i], kGreyOnRed}));
  EXPECT_EQ(state.cell(1, 6), Cell{});  // the red background paints nothing beyond the item
  bench.console.setBackground(1);
  EXPECT_EQ(state.cell(1, 1).attribute, kGreyOnRed);  // a colour change repaints nothing
}

// The control bytes: effect on the cursor from a starting place.
struct ControlCase {
  const char* name;
  int row, column;
  std::string_view bytes;
  int endRow, endColumn;
};
const ControlCase kControlCases[] = {
    {"home", 12, 40, "\x0b", 1, 1},
    {"line feed", 12, 40, "\x0a", 13, 1},
    {"carriage return", 12, 40, "\x0d", 13, 1},
    {"right", 12, 40, "\x1c", 12, 41},
    {"right at the end of a row", 12, 80, "\x1c", 13, 1},
    {"right at the end of row 24", 24, 80, "\x1c", 24, 80},
    {"right at the end of row 25", 25, 80, "\x1c", 25, 80},
    {"left", 12, 40, "\x1d", 12, 39},
    {"left at column 1", 12, 1, "\x1d", 11, 80},
    {"left at the top left corner", 1, 1, "\x1d", 1, 1},
    {"up", 12, 40, "\x1e", 11, 40},
    {"up on row 1", 1, 40, "\x1e", 1, 40},
    {"up from row 25", 25, 40, "\x1e", 24, 40},
    {"down", 12, 40, "\x1f", 13, 40},
    {"down on row 24", 24, 40, "\x1f", 24, 40},
    {"down on row 25", 25, 40, "\x1f", 25, 40},
    {"tab from column 1", 12, 1, "\x09", 12, 9},
    {"tab from column 8", 12, 8, "\x09", 12, 9},
    {"tab from column 9 (always one blank)", 12, 9, "\x09", 12, 17},
    {"tab from column 73 runs to the row's end", 12, 73, "\x09", 13, 1},
    {"tab from column 80", 12, 80, "\x09", 13, 1},
    {"beep", 12, 40, "\x07", 12, 40},
};

TEST(ConsoleControlBytes, MoveTheCursorAndTakeNoCell) {
  for (const ControlCase& c : kControlCases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole bench;
    bench.console.moveCursor(c.row, c.column);
    bench.console.writeBytes(c.bytes);
    EXPECT_EQ(bench.console.cursorRow(), c.endRow);
    EXPECT_EQ(bench.console.cursorColumn(), c.endColumn);
    if (c.bytes != "\x09") {
      for (const Cell& cell : bench.console.state().cells) ASSERT_EQ(cell, Cell{});
    }
  }
}

TEST(ConsoleControlBytes, TabPadsWithBlanksInTheCurrentAttribute) {
  HeadlessConsole bench;
  bench.console.writeText("ab");
  bench.console.setBackground(1);
  bench.console.writeText("\x09" "c");
  const ConsoleState& state = bench.console.state();
  for (int column = 3; column <= 8; ++column) EXPECT_EQ(state.cell(1, column), (Cell{' ', kGreyOnBlue}));
  EXPECT_EQ(state.cell(1, 9), (Cell{'c', kGreyOnBlue}));
  EXPECT_EQ(bench.console.cursorColumn(), 10);
}

TEST(ConsoleControlBytes, BeepGoesToTheDisplay) {
  HeadlessConsole bench;
  bench.console.writeText("a\x07\x07z");
  EXPECT_EQ(bench.display.beeps, 2);
  EXPECT_EQ(shownRow(bench, 1), "az");
}

TEST(ConsoleControlBytes, FormFeedInATextClearsTheScreen) {
  HeadlessConsole bench;
  bench.console.writeText("message");
  bench.console.newLine();
  bench.console.setBackground(4);
  bench.console.writeText("NOM\x0c" "SUITE");
  EXPECT_EQ(bench.display.clears, 1);
  EXPECT_EQ(shownRow(bench, 1), "SUITE");
  for (int row = 2; row <= kScreenRows; ++row) EXPECT_TRUE(bench.rowIs(row, Cell{' ', kGreyOnRed})) << row;
  EXPECT_EQ(bench.console.cursorColumn(), 6);
}

// newLine: rows 1 to 23 only move the cursor; rows 24 and 25 scroll rows 1
// to 24 and paint row 24 in the current attribute; row 25 never moves.
struct NewLineCase {
  int row;
  int background;
  int endRow;
  bool scrolls;
};
constexpr NewLineCase kNewLineCases[] = {
    {10, 4, 11, false},
    {23, 4, 24, false},
    {24, 4, 24, true},
    {24, 0, 24, true},
    {25, 1, 24, true},
};

TEST(ConsoleNewLine, ScrollsOnlyFromTheLastRows) {
  for (const NewLineCase& c : kNewLineCases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << ", background " << c.background);
    HeadlessConsole bench;
    for (int row = 1; row <= kScreenRows; ++row) {
      bench.console.moveCursor(row, 1);
      bench.console.writeText("row " + std::to_string(row));
    }
    bench.console.moveCursor(c.row, 7);
    bench.console.setBackground(c.background);
    bench.console.newLine();
    EXPECT_EQ(bench.console.cursorRow(), c.endRow);
    EXPECT_EQ(bench.console.cursorColumn(), 1);
    EXPECT_EQ(shownRow(bench, 25), "row_25");
    if (c.scrolls) {
      ASSERT_EQ(bench.display.scrolledOff.size(), 1u);
      EXPECT_EQ(bench.display.scrolledOff[0].substr(0, 6), "row 1 ");
      EXPECT_EQ(shownRow(bench, 1), "row_2");
      EXPECT_EQ(shownRow(bench, 23), "row_24");
      const TextAttribute attribute = static_cast<TextAttribute>(0x07 | (c.background << 4));
      EXPECT_TRUE(bench.rowIs(24, Cell{' ', attribute}));
    } else {
      EXPECT_TRUE(bench.display.scrolledOff.empty());
      for (int row = 1; row <= 24; ++row) EXPECT_EQ(shownRow(bench, row), "row_" + std::to_string(row));
    }
  }
}

TEST(ConsoleClearScreen, BlanksEveryCellInTheCurrentAttribute) {
  for (const int background : {0, 1, 4}) {
    SCOPED_TRACE(background);
    HeadlessConsole bench;
    bench.console.writeText("old text");
    bench.console.moveCursor(25, 70);
    bench.console.writeText("status");
    bench.console.setBackground(background);
    bench.console.clearScreen();
    const Cell blank{' ', static_cast<TextAttribute>(0x07 | (background << 4))};
    for (const Cell& cell : bench.console.state().cells) ASSERT_EQ(cell, blank);
    EXPECT_EQ(bench.console.cursorRow(), 1);
    EXPECT_EQ(bench.console.cursorColumn(), 1);
    EXPECT_EQ(bench.display.clears, 1);
  }
}

TEST(ConsoleSetBackground, SetsBitsFourToSixOrRaisesFive) {
  struct Case {
    int colour;
    TextAttribute expected;  // from 0x87 (blink, light grey on black)
  };
  constexpr Case kCases[] = {{0, 0x87}, {1, 0x97}, {4, 0xC7}, {7, 0xF7}, {8, 0x87}, {12, 0xC7}, {15, 0xF7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.colour);
    HeadlessConsole bench;
    bench.console.setAttribute(0x87);
    bench.console.setBackground(c.colour);
    EXPECT_EQ(bench.console.state().attribute, c.expected);
  }
  for (const int colour : {-1, 16, 255}) {
    SCOPED_TRACE(colour);
    HeadlessConsole bench;
    bench.console.setBackground(4);
    EXPECT_RAISES(kIllegalFunctionCall, bench.console.setBackground(colour));
    EXPECT_EQ(bench.console.state().attribute, kGreyOnRed);
  }
}

TEST(ConsoleMoveCursor, AcceptsTheScreenAndRaisesFiveOutsideIt) {
  struct Case {
    int width, row, column;
    bool accepted;
  };
  constexpr Case kCases[] = {
      {80, 0, 48, false}, {80, 26, 1, false}, {80, 5, 0, false}, {80, 5, 81, false}, {80, 25, 1, true},
      {80, 25, 80, true}, {80, 1, 1, true},   {40, 5, 41, false}, {40, 5, 40, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << ", row " << c.row << ", column " << c.column);
    HeadlessConsole bench(c.width);
    bench.console.moveCursor(3, 7);
    if (c.accepted) {
      bench.console.moveCursor(c.row, c.column);
      EXPECT_EQ(bench.console.cursorRow(), c.row);
      EXPECT_EQ(bench.console.cursorColumn(), c.column);
    } else {
      EXPECT_RAISES(kIllegalFunctionCall, bench.console.moveCursor(c.row, c.column));
      EXPECT_EQ(bench.console.cursorRow(), 3);
      EXPECT_EQ(bench.console.cursorColumn(), 7);
    }
    for (const Cell& cell : bench.console.state().cells) ASSERT_EQ(cell, Cell{});
  }
}

TEST(ConsoleWriteNumber, WritesThePaddedGeneralTextAsOneItem) {
  HeadlessConsole bench;
  bench.console.moveCursor(2, 48);
  bench.console.writeNumber(0);
  EXPECT_EQ(bench.console.cursorColumn(), 51);
  EXPECT_EQ(showBlanks(bench.console.state().rowText(2).substr(47, 3)), "_0_");

  bench.console.moveCursor(3, 78);
  bench.console.writeNumber(-1234);  // "-1234 " does not fit the three columns left
  EXPECT_EQ(shownRow(bench, 3), "");
  EXPECT_EQ(shownRow(bench, 4), "-1234");
  EXPECT_EQ(bench.console.cursorColumn(), 7);
}

// The number written elsewhere and the cursor put back: the same cells as
// moving, writing and moving back one by one, with one look of the display.
TEST(ConsoleWriteNumberAt, ActsAsThreeStepsAndShowsOnce) {
  struct AtCase {
    int row;
    int column;
    Extended value;
  };
  constexpr AtCase kCases[] = {
      {4, 48, 12},     // the count of the status line
      {4, 77, 12345},  // " 12345 " does not fit: it starts on row 5
      {25, 78, -7},    // "-7 " does not fit the last row: the screen scrolls
  };
  for (const AtCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    HeadlessConsole oneCall;
    HeadlessConsole threeSteps;
    for (HeadlessConsole* bench : {&oneCall, &threeSteps}) {
      bench->console.writeText("status");
      bench->console.moveCursor(10, 3);
    }
    threeSteps.console.moveCursor(c.row, c.column);
    threeSteps.console.writeNumber(c.value);
    threeSteps.console.moveCursor(10, 3);
    const int showsBefore = oneCall.display.shows;
    oneCall.console.writeNumberAt(c.row, c.column, c.value);
    EXPECT_EQ(oneCall.display.shows, showsBefore + 1);
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(oneCall.row(row), threeSteps.row(row)) << row;
    EXPECT_EQ(oneCall.console.cursorRow(), 10);
    EXPECT_EQ(oneCall.console.cursorColumn(), 3);
  }
  HeadlessConsole bench;
  EXPECT_RAISES(kIllegalFunctionCall, bench.console.writeNumberAt(26, 1, 1));
}

TEST(ConsoleWidthForty, WrapsTabsAndScrollsAtFortyColumns) {
  HeadlessConsole bench(40);
  bench.console.writeText(std::string(40, 'a'));
  EXPECT_EQ(bench.console.cursorRow(), 2);
  EXPECT_EQ(bench.console.cursorColumn(), 1);
  bench.console.moveCursor(2, 20);
  bench.console.writeText(std::string(21, 'b'));  // 19 + 21 = 40 fits
  EXPECT_EQ(bench.console.cursorRow(), 3);
  bench.console.moveCursor(3, 20);
  bench.console.writeText(std::string(22, 'c'));  // 19 + 22 > 40: the next row
  EXPECT_EQ(shownRow(bench, 4), std::string(22, 'c'));
  bench.console.moveCursor(5, 33);
  bench.console.writeBytes("\x09");
  EXPECT_EQ(bench.console.cursorRow(), 6);
  bench.console.moveCursor(6, 1);
  bench.console.writeBytes("\x1d");
  EXPECT_EQ(bench.console.cursorColumn(), 40);
  bench.console.moveCursor(24, 1);
  bench.console.newLine();
  ASSERT_EQ(bench.display.scrolledOff.size(), 1u);
  EXPECT_EQ(bench.display.scrolledOff[0], std::string(40, 'a'));
}

TEST(ConsolePromptLine, WaitsAfterThePromptAndEndsOnTheNextRow) {
  HeadlessConsole bench(withKeys("elements.txt\r"));
  const Text prompt = " Nom du fichier \x85 convertir   ";
  const Text field = bench.console.promptLine(prompt);
  EXPECT_EQ(field, "elements.txt");
  EXPECT_EQ(bench.display.urgentRow, 1);
  EXPECT_EQ(bench.display.urgentColumn, 33 + 12);  // the last wait: after the typed name
  EXPECT_EQ(bench.console.state().rowText(1).substr(0, 44), prompt + "? elements.txt");
  EXPECT_EQ(bench.console.cursorRow(), 2);
  EXPECT_EQ(bench.console.cursorColumn(), 1);
  // The display showed the screen before every key was awaited.
  EXPECT_EQ(bench.display.urgentShows, 13);
}

TEST(ConsolePromptLine, WaitsInColumnThirtyThree) {
  HeadlessConsole bench;  // no key will come
  EXPECT_THROW(bench.console.promptLine(" Nom du fichier \x85 convertir   "), KeysExhausted);
  EXPECT_EQ(bench.display.urgentRow, 1);
  EXPECT_EQ(bench.display.urgentColumn, 33);
  EXPECT_EQ(bench.keyboard.readsAfterEnd(), 1);
}

TEST(ConsolePromptLine, ThePromptWrapsByteByByte) {
  HeadlessConsole bench(withKeys("\r"));
  bench.console.moveCursor(4, 70);
  bench.console.promptLine("a prompt of 14");
  EXPECT_EQ(shownRow(bench, 4), std::string(69, '_') + "a_prompt_of");
  EXPECT_EQ(shownRow(bench, 5), "_14?");
  EXPECT_EQ(bench.console.cursorRow(), 6);
}

// A line shown as typed leaves the screen as typing it at the prompt does;
// bytes a key cannot give still take one cell each.
TEST(ConsolePromptLine, ALineShownAsTypedLooksLikeOneTyped) {
  const Text prompt = " Nom du fichier \x85 convertir   ";
  for (const Text& name : {Text("elements.txt"), Text(""), Text(200, 'w') + "  "}) {
    SCOPED_TRACE(name.size());
    HeadlessConsole typed(withKeys(name + "\r"));
    typed.console.moveCursor(24, 5);
    typed.console.promptLine(prompt);
    HeadlessConsole shown;
    shown.console.moveCursor(24, 5);
    shown.console.showTypedLine(prompt, name);
    EXPECT_EQ(shown.console.state().cells, typed.console.state().cells);
    EXPECT_EQ(shown.console.cursorRow(), typed.console.cursorRow());
    EXPECT_EQ(shown.console.cursorColumn(), typed.console.cursorColumn());
    EXPECT_EQ(shown.display.scrolledOff, typed.display.scrolledOff);
    EXPECT_EQ(shown.keyboard.readsAfterEnd(), 0);
  }
  HeadlessConsole controls;
  controls.console.writeText("kept");
  controls.console.newLine();
  controls.console.showTypedLine("P", "a\x0c\x07\n\xc3\xa9");
  EXPECT_EQ(controls.display.clears, 0);
  EXPECT_EQ(controls.display.beeps, 0);
  EXPECT_EQ(controls.row(1), "kept");
  EXPECT_EQ(controls.console.state().rowText(2).substr(0, 9), "P? a\x0c\x07\n\xc3\xa9");
  EXPECT_EQ(controls.console.cursorRow(), 3);
}

// The display hears of the line being edited before each key, with what
// the row showed before it, and once more when Enter (or the end of the
// keys) ends it.
TEST(ConsolePromptLine, TellsTheDisplayOfTheLineBeingEdited) {
  struct EditRecorder : testing::RecordingDisplay {
    void lineEdited(std::string_view prompt, std::string_view typed, bool done) override {
      edits.push_back(std::string(prompt) + "|" + std::string(typed) + (done ? "|done" : ""));
    }
    std::vector<std::string> edits;
  };
  testing::ScriptedKeyboard keyboard("ab\x08" "c\r");
  EditRecorder display;
  Console console(80, keyboard, display);
  console.writeText("x");
  console.promptLine(" P ");
  EXPECT_THROW(console.promptLine("Q"), KeysExhausted);  // no key comes
  const std::vector<std::string> expected = {"x P ? |",  "x P ? |a", "x P ? |ab", "x P ? |a",
                                             "x P ? |ac", "x P ? |ac|done", "Q? |", "Q? ||done"};
  EXPECT_EQ(display.edits, expected);
}

// takeField on a typed line: leading blanks go, trailing blanks stay, text
// after a comma is left for the next field; a quoted field runs to the
// closing quote (commas inside it stay) and is given without its quotes.
struct FieldCase {
  const char* typed;  // "_" is a blank
  const char* first;
  const char* second;
};
constexpr FieldCase kFieldCases[] = {
    {"__elements.txt__,x", "elements.txt__", "x"},
    {"", "", ""},
    {"_____", "", ""},
    {"a,b,c", "a", "b"},
    {",b", "", "b"},
    {"a__b", "a__b", ""},
    {"\"a,b\"__,c", "a,b", "c"},
    {"__\"my_file.tle\"", "my_file.tle", ""},
    {"\"unclosed,x", "unclosed,x", ""},
    {"\"q\"rest", "q", "rest"},
    {"x\"y\",z", "x\"y\"", "z"},
};

TEST(ConsoleTakeField, CutsTheTypedLine) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.typed);
    HeadlessConsole bench(withKeys(blanks(c.typed) + "\r"));
    EXPECT_EQ(showBlanks(bench.console.promptLine("")), c.first);
    EXPECT_EQ(showBlanks(bench.console.takeField()), c.second);
  }
}

TEST(ConsoleEditLine, KeepsTwoHundredFiftyFiveBytesAndEscErasesThemAll) {
  HeadlessConsole bench(withKeys(std::string(300, 'k')));
  bench.keyboard.type("\x1b" "ab\r");
  bench.console.writeText("Nom");
  const Text field = bench.console.promptLine("");
  EXPECT_EQ(field, "ab");
  EXPECT_EQ(shownRow(bench, 1), "Nom?_ab");
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(shownRow(bench, row), "") << row;
  EXPECT_EQ(bench.console.cursorRow(), 2);
}

TEST(ConsoleEditLine, HoldsTheFirstTwoHundredFiftyFiveBytes) {
  HeadlessConsole bench(withKeys(std::string(255, 'a') + std::string(45, 'b') + "\r"));
  const Text field = bench.console.promptLine("");
  EXPECT_EQ(field, std::string(255, 'a'));
  // "? " and 255 bytes: three full rows and 17 cells.
  EXPECT_EQ(shownRow(bench, 1), "?_" + std::string(78, 'a'));
  EXPECT_EQ(shownRow(bench, 4), std::string(17, 'a'));
}

TEST(ConsoleEditLine, BackspaceAndLeftReachBackToTheRowAbove) {
  struct Case {
    const char* name;
    std::string_view keys;
    bool leftArrow;
  };
  const Case kCases[] = {{"backspace", "\x08", false}, {"left arrow", "", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole bench(withKeys("xy"));
    if (c.leftArrow) {
      bench.keyboard.pressLeftArrow();
    } else {
      bench.keyboard.type(c.keys);
    }
    bench.keyboard.type("\r");
    bench.console.moveCursor(7, 1);
    const Text prompt(77, 'p');  // the prompt and "? " end in column 79
    const Text field = bench.console.promptLine(prompt);
    EXPECT_EQ(field, "x");
    EXPECT_EQ(bench.console.state().cell(7, 80).character, 'x');
    EXPECT_EQ(shownRow(bench, 8), "");  // the "y" of column 1 was erased
    // Before Enter the cursor stood on row 8, column 1 (after the erase).
    EXPECT_EQ(bench.display.urgentRow, 8);
    EXPECT_EQ(bench.display.urgentColumn, 1);
  }

  // Erasing across the row boundary: "x" sits in column 80, the cursor on
  // the next row; Backspace brings it back to column 80 of the row above.
  HeadlessConsole bench(withKeys("x\x08" "z\r"));
  bench.console.moveCursor(7, 1);
  bench.console.promptLine(Text(77, 'p'));
  EXPECT_EQ(bench.console.state().cell(7, 80).character, 'z');
  EXPECT_EQ(shownRow(bench, 8), "");
}

TEST(ConsoleEditLine, BackspaceOnAnEmptyLineChangesNothing) {
  HeadlessConsole bench(withKeys("\x08\x08"));
  bench.keyboard.pressLeftArrow();
  bench.keyboard.type("\x1b" "a\r");
  EXPECT_EQ(bench.console.promptLine("Q"), "a");
  EXPECT_EQ(shownRow(bench, 1), "Q?_a");
}

TEST(ConsoleEditLine, IgnoresOtherKeys) {
  // Ctrl+C's 0x03, LF, DEL, bytes from 0x80 on, and the keys giving no byte.
  HeadlessConsole bench(withKeys(std::string("a\x03\x0a\x7f\x82\xff\x09\x00" "b", 9)));
  bench.keyboard.pressIgnored();
  bench.keyboard.type("c\r");
  EXPECT_EQ(bench.console.promptLine(""), "abc");
  EXPECT_EQ(shownRow(bench, 1), "?_abc");
}

TEST(ConsoleEditLine, EndOfKeysRaisesKeysExhaustedWithTheTypedBytesShown) {
  HeadlessConsole bench(withKeys("partial"));
  EXPECT_THROW(bench.console.promptLine("Name"), KeysExhausted);
  EXPECT_EQ(shownRow(bench, 1), "Name?_partial");
}

TEST(ConsoleCommandTail, DropsLeadingBlanksOnly) {
  struct Case {
    std::string commandLine;
    std::string tail;  // "_" is a blank
  };
  const Case kCases[] = {
      {blanks("___Elements.TXT__"), "Elements.TXT__"},
      {"", ""},
      {"    ", ""},
      {"\t x", "\t_x"},
      {std::string(5000, 'n'), std::string(5000, 'n')},  // never cut
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    HeadlessConsole bench(withCommandLine(c.commandLine));
    EXPECT_EQ(showBlanks(bench.console.commandTail()), c.tail);
  }
}

TEST(ConsoleDisplay, OutputOperationsLetTheDisplayShowTheirCells) {
  HeadlessConsole bench;
  bench.console.clearScreen();
  bench.console.writeText("a");
  bench.console.writeNumber(5);
  bench.console.newLine();
  bench.console.moveCursor(3, 3);
  bench.console.writeBytes("b");
  EXPECT_EQ(bench.display.shows, 6);
  EXPECT_EQ(bench.display.urgentShows, 0);
}

}  // namespace
}  // namespace tleconv
