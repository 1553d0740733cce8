/*
 * Builds each redraw as one string for a single writer call, keeping the open line's text and
 * width so the next one can blank leftovers.
 */
#include "console/line_echo.h"

#include <algorithm>
#include <utility>

#include "console/screen_renderer.h"

namespace tleconv {

// At least 2 columns keep room at 1 or more, so room - 1 cannot wrap below zero.
LineEcho::LineEcho(int columns, Writer write) : columns_(std::max(columns, 2)), write_(std::move(write)) {}

void LineEcho::show(std::string_view prompt, std::string_view typed, bool done) {
  std::string bytes(prompt);
  bytes += typed;
  // One column per byte; the last column stays free, so the cursor after the
  // text never makes the terminal wrap.
  const std::size_t room = static_cast<std::size_t>(columns_ - 1);
  std::string text;
  std::size_t first = 0;
  if (bytes.size() > room) {
    text = "<";
    // With 80 columns, room is 79: 100 bytes give first = 22, so "<" plus 78 bytes.
    first = bytes.size() - (room - 1);
  }
  for (std::size_t i = first; i < bytes.size(); ++i) text += cp437ToUtf8(static_cast<std::uint8_t>(bytes[i]));
  // Counted before conversion, as one character may take several UTF-8 bytes.
  const int width = static_cast<int>(std::min(bytes.size(), room));

  std::string out = "\r" + text;
  if (shownWidth_ > width) {
    out.append(static_cast<std::size_t>(shownWidth_ - width), ' ');
    out += "\r" + text;
  }
  if (done) {
    out += "\r\n";
    // The next prompt starts on a fresh row with nothing to blank.
    shown_.clear();
    shownWidth_ = 0;
    open_ = false;
  } else {
    shown_ = text;
    shownWidth_ = width;
    open_ = true;
  }
  write_(out);
}

void LineEcho::redraw() {
  if (open_) write_("\r" + shown_);
}

}  // namespace tleconv
