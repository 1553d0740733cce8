#include "console/console.h"

#include <algorithm>

#include "base/errors.h"
#include "number_text/general_text.h"

namespace tleconv {

namespace {

constexpr std::uint8_t kBeep = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kHome = 0x0B;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kCursorRight = 0x1C;
constexpr std::uint8_t kCursorLeft = 0x1D;
constexpr std::uint8_t kCursorUp = 0x1E;
constexpr std::uint8_t kCursorDown = 0x1F;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kComma = 0x2C;
constexpr std::uint8_t kQuote = 0x22;

// Left, blank, left: erases the byte before the cursor, reaching back to the
// end of the row above from column 1.
constexpr std::string_view kEraseOne = "\x1D \x1D";

bool isFieldBlank(std::uint8_t byte) { return byte == kBlank || byte == kTab || byte == kLineFeed; }

}  // namespace

ConsoleState::ConsoleState(int width)
    : width(width), cells(static_cast<std::size_t>(kScreenRows * width)) {}

Text ConsoleState::rowText(int row) const {
  Text text(static_cast<std::size_t>(width), ' ');
  for (int column = 1; column <= width; ++column) {
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(cell(row, column).character);
  }
  return text;
}

Console::Console(int width, Keyboard& keyboard, Display& display, Text commandLine)
    : state_(width), keyboard_(keyboard), display_(display), commandLine_(std::move(commandLine)) {}

void Console::clearScreen() {
  clearScreenWithoutRefresh();
  refresh();
}

void Console::setBackground(int colour) {
  if (colour < 0 || colour > 15) raiseError(kIllegalFunctionCall);
  state_.attribute = static_cast<TextAttribute>((state_.attribute & 0x8F) | ((colour & 7) << 4));
}

void Console::writeText(std::string_view text) {
  if (text.empty()) return;
  writeTextWithoutRefresh(text);
  refresh();
}

void Console::writeTextWithoutRefresh(std::string_view text) {
  // An item that does not fit the rest of the row starts on the next row;
  // this holds at column 1 too, so an item wider than the screen is preceded
  // by a new line and then wraps byte by byte.
  if (static_cast<std::size_t>(state_.column - 1) + text.size() > static_cast<std::size_t>(state_.width)) {
    newLineWithoutRefresh();
  }
  writeBytesWithoutRefresh(text);
}

void Console::writeNumber(Extended value) { writeText(formatPaddedGeneral(value)); }

void Console::newLine() {
  newLineWithoutRefresh();
  refresh();
}

void Console::moveCursor(int row, int column) {
  placeCursor(row, column);
  refresh();
}

void Console::placeCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > state_.width) raiseError(kIllegalFunctionCall);
  state_.row = row;
  state_.column = column;
}

void Console::writeNumberAt(int row, int column, Extended value) {
  placeNumberAt(row, column, value);
  refresh();
}

void Console::placeNumberAt(int row, int column, Extended value) {
  const int backRow = state_.row;
  const int backColumn = state_.column;
  placeCursor(row, column);
  // The padded general text, built without a heap block.
  GeneralTextBuffer text = formatGeneralToBuffer(value);
  text.bytes[text.length++] = ' ';
  if (static_cast<std::size_t>(column - 1) + text.length < static_cast<std::size_t>(state_.width)) {
    // A number that ends before the row's last column (the count always
    // does) goes straight into its cells: it holds no byte that acts.
    Cell* cell = &state_.cell(row, column);
    for (std::size_t at = 0; at < text.length; ++at) {
      cell[at] = Cell{static_cast<std::uint8_t>(text.bytes[at]), state_.attribute};
    }
  } else {
    writeTextWithoutRefresh(text.view());
  }
  placeCursor(backRow, backColumn);
}

Text Console::promptLine(std::string_view prompt) {
  writeBytes(prompt);
  writeBytes("? ");
  editLine();
  newLine();
  return takeField();
}

Text Console::commandTail() const {
  std::size_t first = 0;
  while (first < commandLine_.size() && commandLine_[first] == ' ') ++first;
  return commandLine_.substr(first);
}

void Console::showTypedLine(std::string_view prompt, std::string_view typed) {
  writeBytesWithoutRefresh(prompt);
  writeBytesWithoutRefresh("? ");
  // A typed key is always a printable byte; a name given otherwise may hold
  // any byte, and shows each one as a character rather than acting on it.
  for (const char byte : typed) storeByte(static_cast<std::uint8_t>(byte));
  newLine();
}

void Console::editLine() {
  Text& line = state_.inputLine.bytes;
  line.clear();
  state_.inputLine.readPosition = 0;
  // What the row shows before the typed text: the prompt, for a display that
  // echoes the line being edited.
  const Text prompt = state_.rowText(state_.row).substr(0, static_cast<std::size_t>(state_.column - 1));
  for (;;) {
    display_.show(state_, true);
    display_.lineEdited(prompt, line, false);
    const Key key = keyboard_.readKey();
    switch (key.kind) {
      case KeyKind::kEndOfInput:
        display_.lineEdited(prompt, line, true);
        throw KeysExhausted();
      case KeyKind::kIgnored:
        continue;
      case KeyKind::kLeftArrow:
        if (!line.empty()) {
          line.pop_back();
          writeBytesWithoutRefresh(kEraseOne);
        }
        continue;
      case KeyKind::kByte:
        break;
    }
    const std::uint8_t byte = key.byte;
    if (byte >= 0x20 && byte <= 0x7E) {
      if (line.size() < kMaxInputLine) {
        line.push_back(static_cast<char>(byte));
        putByte(byte);
      }
    } else if (byte == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        writeBytesWithoutRefresh(kEraseOne);
      }
    } else if (byte == kEscape) {
      // Every byte typed so far is erased one by one, the last first.
      while (!line.empty()) {
        line.pop_back();
        writeBytesWithoutRefresh(kEraseOne);
      }
    } else if (byte == kCarriageReturn) {
      display_.lineEdited(prompt, line, true);
      return;
    }
    // Any other control byte is ignored.
  }
}

Text Console::takeField() {
  const Text& line = state_.inputLine.bytes;
  std::size_t& at = state_.inputLine.readPosition;
  // Step 1: skip blanks before the field.
  while (at < line.size() && isFieldBlank(static_cast<std::uint8_t>(line[at]))) ++at;
  // Step 2: nothing left gives the empty field.
  if (at >= line.size()) return {};
  Text field;
  if (static_cast<std::uint8_t>(line[at]) == kQuote) {
    // A quoted field runs to the next double quote (or the end of the line);
    // commas inside do not end it and the quotes are not part of it. The
    // closing quote is stepped over, then blanks and one comma.
    ++at;
    const std::size_t close = line.find(static_cast<char>(kQuote), at);
    const std::size_t end = close == Text::npos ? line.size() : close;
    field = line.substr(at, end - at);
    at = close == Text::npos ? line.size() : close + 1;
    while (at < line.size() && isFieldBlank(static_cast<std::uint8_t>(line[at]))) ++at;
  } else {
    // Step 3: up to the next comma or the end; trailing blanks stay.
    const std::size_t comma = line.find(static_cast<char>(kComma), at);
    const std::size_t end = comma == Text::npos ? line.size() : comma;
    field = line.substr(at, end - at);
    at = end;
  }
  // Step 4: a comma after the field is stepped over.
  if (at < line.size() && static_cast<std::uint8_t>(line[at]) == kComma) ++at;
  return field;
}

void Console::writeBytes(std::string_view bytes) {
  writeBytesWithoutRefresh(bytes);
  refresh();
}

namespace {

// The bytes that act instead of taking a cell: 0x07, 0x09 to 0x0D, 0x1C to 0x1F.
constexpr std::uint32_t kControlBytes = 1u << kBeep | 1u << kTab | 1u << kLineFeed | 1u << kHome |
                                        1u << kFormFeed | 1u << kCarriageReturn | 1u << kCursorRight |
                                        1u << kCursorLeft | 1u << kCursorUp | 1u << kCursorDown;

bool isControlByte(std::uint8_t byte) { return byte < 0x20 && (kControlBytes >> byte & 1) != 0; }

}  // namespace

void Console::writeBytesWithoutRefresh(std::string_view bytes) {
  // Bytes that each take a cell and end before the row's last column (a
  // number, most texts) go straight into their cells: the cursor stays on
  // the row. Any other run goes byte by byte.
  if (static_cast<std::size_t>(state_.column - 1) + bytes.size() < static_cast<std::size_t>(state_.width) &&
      std::none_of(bytes.begin(), bytes.end(), [](char c) { return isControlByte(static_cast<std::uint8_t>(c)); })) {
    Cell* cell = &state_.cell(state_.row, state_.column);
    for (const char byte : bytes) *cell++ = Cell{static_cast<std::uint8_t>(byte), state_.attribute};
    state_.column += static_cast<int>(bytes.size());
    return;
  }
  for (const char byte : bytes) putByte(static_cast<std::uint8_t>(byte));
}

void Console::putByte(std::uint8_t byte) {
  int& row = state_.row;
  int& column = state_.column;
  const int width = state_.width;
  switch (byte) {
    case kBeep:
      display_.beep();
      return;
    case kTab:
      // Blanks up to the next column 8k + 1, at least one; each blank may
      // wrap, so from column 73 on they run to the end of the row.
      do {
        storeByte(kBlank);
      } while ((column - 1) % 8 != 0);
      return;
    case kLineFeed:
    case kCarriageReturn:
      newLineWithoutRefresh();
      return;
    case kHome:
      row = 1;
      column = 1;
      return;
    case kFormFeed:
      clearScreenWithoutRefresh();
      return;
    case kCursorRight:
      if (column < width) {
        ++column;
      } else if (row < kScrollingRows) {
        ++row;
        column = 1;
      }
      return;
    case kCursorLeft:
      if (column > 1) {
        --column;
      } else if (row > 1) {
        --row;
        column = width;
      }
      return;
    case kCursorUp:
      if (row > 1) --row;
      return;
    case kCursorDown:
      if (row < kScrollingRows) ++row;
      return;
    default:
      storeByte(byte);
      return;
  }
}

void Console::storeByte(std::uint8_t byte) {
  state_.cell(state_.row, state_.column) = Cell{byte, state_.attribute};
  if (++state_.column > state_.width) newLineWithoutRefresh();
}

void Console::newLineWithoutRefresh() {
  state_.column = 1;
  if (state_.row < kScrollingRows) {
    ++state_.row;  // rows 1 to 23: nothing is painted
  } else {
    scroll();  // row 24 stays on row 24, row 25 goes to row 24
    state_.row = kScrollingRows;
  }
}

void Console::clearScreenWithoutRefresh() {
  // The display may want what is about to vanish (a script's log keeps it).
  display_.screenCleared(state_);
  std::fill(state_.cells.begin(), state_.cells.end(), Cell{kBlank, state_.attribute});
  state_.row = 1;
  state_.column = 1;
}

void Console::scroll() {
  display_.rowScrolledOff(&state_.cell(1, 1), state_.width);
  const auto rowStart = [this](int row) {
    return state_.cells.begin() + static_cast<std::ptrdiff_t>((row - 1) * state_.width);
  };
  // Rows 2 to 24 move up one row; row 24 becomes blanks in the current
  // attribute across the whole width; row 25 is untouched.
  std::copy(rowStart(2), rowStart(kScrollingRows + 1), rowStart(1));
  std::fill(rowStart(kScrollingRows), rowStart(kScrollingRows + 1), Cell{kBlank, state_.attribute});
}

}  // namespace tleconv
