/*
 * Checks how a console screen becomes terminal output: code page 437 bytes to UTF-8, PC attributes
 * to SGR sequences, and the bytes that bring a terminal from what it shows to the wanted screen.
 * The rendering tests reset a ShownScreen to the terminal's size and pass it to renderDifference,
 * which returns the bytes and updates the ShownScreen, so a second call gives only what changed
 * since. Most of them replay the bytes on a small model terminal and compare its cells, cursor and
 * counts of glyphs, moves and colour changes.
 */
#include "console/screen_renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tleconv {
namespace {

// A tiny terminal that understands what the renderer may send: cursor
// placement (CUP), SGR colours, cursor visibility and UTF-8 glyphs, with an
// xterm-like pending wrap at the right edge. It keeps PC attributes, taken
// back from the ANSI colours, so cells compare with the console's.
class VirtualTerminal {
 public:
  // Cells start with attribute 0, which no test expects, so a cell the renderer skipped cannot
  // pass for a painted one.
  VirtualTerminal(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), Cell{0, 0}) {
    // The reverse of cp437ToUtf8: a printed glyph is stored as the byte it came from. This needs
    // bytes 1 to 255 to have distinct glyphs, which a test below checks.
    for (int byte = 0; byte < 256; ++byte) glyphs_[std::string(cp437ToUtf8(static_cast<std::uint8_t>(byte)))] = byte;
    glyphs_[" "] = 0x20;  // 0x00 shows as a blank too
  }

  // The ASSERT_ macros need a void function and leave only this one: an unexpected byte stops the
  // replay, but the calling test goes on to its own checks.
  void replay(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        // The parameters run up to the first byte from 0x40 to 0x7E, the final byte. In
        // "\x1b[12;34H" the end stops at "H" and the parameters are "12;34".
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else {
        ASSERT_GE(byte, 0x20) << "no control byte is expected";
        // The lead byte gives the length of a UTF-8 character: 0xC3 (as in "é") means 2 bytes,
        // 0xE2 (as in "│") means 3.
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        print(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  // Rows and columns count from 1, the store from 0 row by row: on 80 columns, cell 2,1 is index
  // 80. The range is not checked.
  const Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  TextAttribute pen = 0x07;
  // The counts add up over every replay since construction, so a test that counts one paint needs
  // a new terminal.
  int glyphsPrinted = 0;
  int sgrCount = 0;
  int moves = 0;

 private:
  void control(std::string_view parameters, char final) {
    if (final == 'H') {
      // Both numbers must be there: for a bare "\x1b[H" std::stoi would get an empty text and
      // throw.
      const std::size_t semicolon = parameters.find(';');
      row = std::stoi(std::string(parameters.substr(0, semicolon)));
      column = std::stoi(std::string(parameters.substr(semicolon + 1)));
      EXPECT_TRUE(row >= 1 && row <= rows_ && column >= 1 && column <= columns_)
          << "a move outside the terminal: " << row << ";" << column;
      // A move cancels the pending wrap; otherwise the glyph after it would land on the next row
      // instead of the cell just named.
      wrapPending_ = false;
      ++moves;
    } else if (final == 'm') {
      ++sgrCount;
      applySgr(parameters);
    } else if (parameters == "?25" && (final == 'l' || final == 'h')) {
      cursorVisible = final == 'h';
    } else {
      ADD_FAILURE() << "unexpected sequence " << parameters << final;
    }
  }

  // Applies the parameters from left to right. For "0;5;37;44" the pen goes to 0x07, then 0x87
  // (blink), stays 0x87 (light grey), then becomes 0x97 (blue background).
  void applySgr(std::string_view parameters) {
    // ANSI colour numbers back to the PC's.
    constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::size_t start = 0;
    // "<=" lets an empty parameter text run once and count as 0, a reset. After the last parameter
    // start is size + 1, which ends the loop.
    while (start <= parameters.size()) {
      std::size_t end = parameters.find(';', start);
      if (end == std::string_view::npos) end = parameters.size();
      const int p = end > start ? std::stoi(std::string(parameters.substr(start, end - start))) : 0;
      if (p == 0) {
        pen = 0x07;
      } else if (p == 5) {
        pen |= 0x80;
      } else if (p >= 30 && p <= 37) {
        pen = static_cast<TextAttribute>((pen & 0xF0) | kPcColour[p - 30]);
      } else if (p >= 90 && p <= 97) {
        // The bright colours are the plain ones plus 8: 91 gives 4 + 8 = 0x0C, bright red.
        pen = static_cast<TextAttribute>((pen & 0xF0) | (kPcColour[p - 90] + 8));
      } else if (p >= 40 && p <= 47) {
        // The mask 0x8F keeps the blink bit and the foreground, and clears only the background's
        // three bits.
        pen = static_cast<TextAttribute>((pen & 0x8F) | (kPcColour[p - 40] << 4));
      } else {
        ADD_FAILURE() << "unexpected SGR parameter " << p;
      }
      start = end + 1;
    }
  }

  void print(const std::string& glyph) {
    const auto found = glyphs_.find(glyph);
    ASSERT_NE(found, glyphs_.end()) << "not a code page 437 glyph: " << glyph;
    // A glyph in the last column leaves the cursor there; the wrap happens only when another glyph
    // follows. So the bottom right cell can be painted without disturbing the screen.
    if (wrapPending_) {
      column = 1;
      // Nothing scrolls here: a wrap on the last row goes back to column 1 of that same row, and
      // the glyph overwrites a cell there.
      row = std::min(row + 1, rows_);
      wrapPending_ = false;
    }
    cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)] =
        Cell{static_cast<std::uint8_t>(found->second), pen};
    ++glyphsPrinted;
    if (column == columns_) {
      wrapPending_ = true;
    } else {
      ++column;
    }
  }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  std::map<std::string, int> glyphs_;
  bool wrapPending_ = false;
};

// A screen with text in several colours on several rows.
ConsoleState sampleScreen(int width = 80) {
  ConsoleState state(width);
  const TextAttribute attributes[] = {0x17, 0x47, 0x07, 0x1F, 0x87};
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= width; ++column) {
      // Neighbours differ by 3 and the values run past 255, so control bytes and 0x00 occur too:
      // row 4, column 76 gives 28 + 228 = 256, hence 0x00.
      const auto character = static_cast<std::uint8_t>((row * 7 + column * 3) % 256);
      // The attribute changes at columns 20, 40, 60 and 80 and from row to row, so a row of 80
      // columns uses all five, the blinking 0x87 among them.
      state.cell(row, column) = Cell{character, attributes[(row + column / 20) % 5]};
    }
  }
  state.row = 12;
  state.column = 34;
  return state;
}

TEST(Cp437ToUtf8, GivesEachBytesGlyph) {
  struct Case {
    std::uint8_t byte;
    const char* glyph;
  };
  // Bytes below 0x20 have pictures of their own, so no raw control byte reaches the terminal. 0xFF
  // is a no-break space, distinct from the blank of 0x00 and 0x20.
  constexpr Case kCases[] = {
      {0x00, " "},  {0x01, "☺"}, {0x07, "•"}, {0x1B, "←"}, {0x20, " "}, {0x41, "A"},
      {0x7E, "~"},  {0x7F, "⌂"}, {0x82, "é"}, {0x85, "à"}, {0x8A, "è"}, {0x9E, "₧"},
      {0xB3, "│"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xFE, "■"},
      {0xFF, "\u00A0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437ToUtf8(c.byte), c.glyph);
  }
}

TEST(Cp437ToUtf8, EveryGlyphIsOneDistinctCharacter) {
  std::map<std::string, int> seen;
  // Starts at 1 because 0x00 shares its blank with 0x20.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string glyph(cp437ToUtf8(static_cast<std::uint8_t>(byte)));
    ASSERT_FALSE(glyph.empty());
    // emplace keeps the first entry, so on a clash seen[glyph] names the earlier byte.
    EXPECT_TRUE(seen.emplace(glyph, byte).second) << "bytes " << seen[glyph] << " and " << byte;
  }
}

TEST(RowAsUtf8, TrimsTrailingBlanksOnly) {
  struct Case {
    std::string_view characters;
    const char* text;
  };
  // The explicit length 8 keeps the zero bytes in the view. An inner 0x00 becomes a blank and a
  // trailing one is cut like a blank, but 0xFF stays.
  const Case kCases[] = {
      {"", ""},
      {"   ", ""},
      {std::string_view(" a\0 b \0 ", 8), " a  b"},
      {"Op\x82ration termin\x82" "e   ", "Opération terminée"},
      {"\xff", "\u00A0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<Cell> cells;
    // The red background does not save trailing blanks from being cut: only the character counts.
    for (const char character : c.characters) cells.push_back(Cell{static_cast<std::uint8_t>(character), 0x47});
    EXPECT_EQ(rowAsUtf8(cells.data(), static_cast<int>(cells.size())), c.text);
  }
}

TEST(AttributeSgr, MapsPcColoursToAnsi) {
  struct Case {
    TextAttribute attribute;
    const char* sgr;
  };
  // PC and ANSI number the colours with red and blue swapped: 0x61 has foreground 1, giving 34,
  // and background 6, giving 43. Bit 3 selects the 90s and bit 7 adds the 5. The leading 0 clears
  // any blink or brightness left from before.
  constexpr Case kCases[] = {
      {0x07, "\x1b[0;37;40m"},   // light grey on black, the black drawn explicitly
      {0x17, "\x1b[0;37;44m"},   // on blue
      {0x47, "\x1b[0;37;41m"},   // on red
      {0x61, "\x1b[0;34;43m"},   // blue on brown
      {0x32, "\x1b[0;32;46m"},   // green on cyan
      {0x0F, "\x1b[0;97;40m"},   // white: the bright light grey
      {0x0C, "\x1b[0;91;40m"},   // bright red
      {0x97, "\x1b[0;5;37;44m"}, // blinking
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(attributeSgr(c.attribute), c.sgr);
  }
}

TEST(RenderDifference, AFirstPaintGivesEveryCellAndTheCursor) {
  const ConsoleState wanted = sampleScreen();
  ShownScreen shown;
  shown.reset(kScreenRows, 80);
  VirtualTerminal terminal(kScreenRows, 80);
  const std::string bytes = renderDifference(shown, wanted);
  terminal.replay(bytes);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      Cell expected = wanted.cell(row, column);
      // The model terminal reads every blank back as 0x20, so a wanted 0x00 is compared as that.
      if (expected.character == 0x00) expected.character = 0x20;
      ASSERT_EQ(terminal.cell(row, column), expected) << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.row, 12);
  EXPECT_EQ(terminal.column, 34);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.pen, 0x07);  // SGR 0 after painting
  // The cursor is hidden before any cell is painted; the visibility check above shows that it is
  // turned on again by the end.
  EXPECT_EQ(bytes.substr(0, 6), "\x1b[?25l");
}

TEST(RenderDifference, PaintsOnlyChangedCells) {
  ConsoleState wanted = sampleScreen();
  ShownScreen shown;
  shown.reset(kScreenRows, 80);
  // This call is made for its effect on shown, which now holds the whole screen; its bytes are not
  // needed.
  renderDifference(shown, wanted);

  EXPECT_EQ(renderDifference(shown, wanted), "") << "nothing changed";

  wanted.cell(3, 10) = Cell{'X', 0x47};
  wanted.cell(3, 11) = Cell{'Y', 0x47};
  // The last column leaves a wrap pending, which the cursor's move back to 12,34 must clear.
  wanted.cell(20, 80) = Cell{0x82, 0x17};
  // This terminal never got the first paint, so whatever it prints comes from the difference
  // alone.
  VirtualTerminal terminal(kScreenRows, 80);
  const std::string bytes = renderDifference(shown, wanted);
  terminal.replay(bytes);
  EXPECT_EQ(terminal.glyphsPrinted, 3);
  EXPECT_EQ(terminal.cell(3, 10), (Cell{'X', 0x47}));
  EXPECT_EQ(terminal.cell(3, 11), (Cell{'Y', 0x47}));
  EXPECT_EQ(terminal.cell(20, 80), (Cell{0x82, 0x17}));
  // Two neighbours share one move and one colour change.
  EXPECT_EQ(terminal.moves, 3);  // 3,10; 20,80; the cursor back to 12,34
  EXPECT_EQ(terminal.sgrCount, 3);  // red, blue, then SGR 0
}

TEST(RenderDifference, ACursorMoveAloneIsOneMove) {
  ConsoleState wanted = sampleScreen();
  ShownScreen shown;
  shown.reset(kScreenRows, 80);
  renderDifference(shown, wanted);
  wanted.row = 25;
  wanted.column = 1;
  // The exact text matters: no hiding of the cursor and no colour reset when no cell changed.
  EXPECT_EQ(renderDifference(shown, wanted), "\x1b[25;1H");
}

TEST(RenderDifference, SetsColoursOnlyWhenTheyChange) {
  ConsoleState wanted(80);  // all blank light grey on black
  // The 80 cells of row 1 share one blue setting and the 24 rows below share one black, so a
  // colour must carry over from row to row.
  for (int column = 1; column <= 80; ++column) wanted.cell(1, column).attribute = 0x17;
  ShownScreen shown;
  shown.reset(kScreenRows, 80);
  VirtualTerminal terminal(kScreenRows, 80);
  terminal.replay(renderDifference(shown, wanted));
  EXPECT_EQ(terminal.sgrCount, 3);  // blue, black, SGR 0
  EXPECT_EQ(terminal.glyphsPrinted, kScreenRows * 80);
  EXPECT_LE(terminal.moves, kScreenRows + 1);  // a move per row at most, and the cursor
}

TEST(RenderDifference, WithoutColoursPaintsTheSameCharactersInDefaultColours) {
  ConsoleState wanted(80);
  const std::string text = "Barre bleue \x82";
  for (std::size_t i = 0; i < text.size(); ++i) {
    wanted.cell(2, static_cast<int>(i) + 1) = Cell{static_cast<std::uint8_t>(text[i]), 0x17};
  }
  wanted.cell(3, 1) = Cell{'R', 0x47};
  wanted.row = 4;
  ShownScreen shown;
  shown.reset(kScreenRows, 80);
  const std::string out = renderDifference(shown, wanted, false);
  VirtualTerminal terminal(kScreenRows, 80);
  terminal.replay(out);
  EXPECT_EQ(terminal.glyphsPrinted, kScreenRows * 80);
  EXPECT_EQ(terminal.row, 4);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(terminal.cell(row, column).character, wanted.cell(row, column).character);
      // The pen is 0x07 both at the start and after a reset, so another value means that a colour
      // was sent.
      EXPECT_EQ(terminal.cell(row, column).attribute, 0x07) << row << ";" << column;
    }
  }
  // The only colour sequence is the reset to the default colours.
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    // The search starts past "\x1b[" and stops at the first of the final bytes the model terminal
    // accepts.
    const std::size_t end = out.find_first_of("mHlh", at + 2);
    ASSERT_NE(end, std::string::npos);
    if (out[end] == 'm') {
      EXPECT_EQ(out.substr(at, end - at + 1), "\x1b[0m");
    }
  }
  // The text comes out in one run, with no move or colour sequence between its cells.
  EXPECT_NE(out.find("Barre bleue \u00e9"), std::string::npos);
}

TEST(RenderDifference, PaintsOnlyWhatFitsASmallerTerminal) {
  struct Case {
    int rows, columns, consoleWidth;
    int cursorRow, cursorColumn;  // the console's cursor
    int shownRow, shownColumn;    // where the terminal shows it
  };
  // A cursor beyond the terminal is shown at the nearest edge, each axis on its own: 24,70 becomes
  // 20,60 on 20 x 60, while 5,7 fits and stays.
  constexpr Case kCases[] = {
      {20, 60, 80, 24, 70, 20, 60},
      {20, 60, 80, 5, 7, 5, 7},
      {1, 1, 80, 12, 34, 1, 1},
      {25, 40, 40, 25, 40, 25, 40},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns);
    ConsoleState wanted = sampleScreen(c.consoleWidth);
    wanted.row = c.cursorRow;
    wanted.column = c.cursorColumn;
    ShownScreen shown;
    shown.reset(c.rows, c.columns);
    VirtualTerminal terminal(c.rows, c.columns);
    terminal.replay(renderDifference(shown, wanted));
    // The terminal's size sets the count: 20 x 60 gives 1200 glyphs, not the console's 2000. One
    // cell too many would wrap and raise it.
    EXPECT_EQ(terminal.glyphsPrinted, c.rows * c.columns);
    EXPECT_EQ(terminal.cell(c.rows, c.columns).attribute, wanted.cell(c.rows, c.columns).attribute);
    EXPECT_EQ(terminal.row, c.shownRow);
    EXPECT_EQ(terminal.column, c.shownColumn);
  }
}

TEST(RenderDifference, AResetRepaintsEverything) {
  const ConsoleState wanted = sampleScreen();
  ShownScreen shown;
  shown.reset(kScreenRows, 80);
  renderDifference(shown, wanted);
  shown.reset(kScreenRows, 80);  // a resize: nothing on the terminal is known
  VirtualTerminal terminal(kScreenRows, 80);
  terminal.replay(renderDifference(shown, wanted));
  // The same screen had just been recorded as shown, yet all 2000 cells come again.
  EXPECT_EQ(terminal.glyphsPrinted, kScreenRows * 80);
}

TEST(RenderDifference, AnEmptyTerminalGetsNothing) {
  ShownScreen shown;
  shown.reset(0, 0);
  // With no cell to stand on, even the cursor's move must be left out.
  EXPECT_EQ(renderDifference(shown, sampleScreen()), "");
}

}  // namespace
}  // namespace tleconv
