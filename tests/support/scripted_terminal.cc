/*
 * Feeds queued keys to the console and keeps counts and copies of what it reports. Keys stay in
 * the list after reading while an index moves past them, so more can be typed even after the end
 * was reported.
 */
#include "support/scripted_terminal.h"

namespace tleconv::testing {

void ScriptedKeyboard::type(std::string_view script) {
  for (const char c : script) keys_.push_back(Key{KeyKind::kByte, static_cast<std::uint8_t>(c)});
}

void ScriptedKeyboard::pressLeftArrow() { keys_.push_back(Key{KeyKind::kLeftArrow, 0}); }

void ScriptedKeyboard::pressIgnored() { keys_.push_back(Key{KeyKind::kIgnored, 0}); }

Key ScriptedKeyboard::readKey() {
  if (next_ < keys_.size()) return keys_[next_++];
  ++readsAfterEnd_;
  return Key{KeyKind::kEndOfInput, 0};
}

void RecordingDisplay::show(const ConsoleState& state, bool now) {
  ++shows;
  if (now) {
    ++urgentShows;
    // Ordinary shows leave these alone, so they still tell where the last awaited key found the
    // cursor.
    urgentRow = state.row;
    urgentColumn = state.column;
  }
}

void RecordingDisplay::rowScrolledOff(const Cell* cells, int width) {
  std::string row;
  for (int i = 0; i < width; ++i) row.push_back(static_cast<char>(cells[i].character));
  scrolledOff.push_back(row);
}

void RecordingDisplay::finish(const ConsoleState& state, std::string_view reasons) {
  finished = true;
  endingReasons = std::string(reasons);
  finalRow = state.row;
  finalColumn = state.column;
}

}  // namespace tleconv::testing
