// The line being edited at a prompt, echoed for a person at a terminal whose
// screen is not painted (TERM=dumb, or standard output going to a pipe or a
// file): the prompt row and the typed text, redrawn after a carriage return
// at every key, which even a dumb terminal can do.
//
// Each redraw is a carriage return, the prompt and the typed text in UTF-8,
// blanks over what a longer earlier text left, then a carriage return and
// the text again so that the cursor stands after it. A text wider than the
// terminal shows only its end, after "<", so it never wraps. A finished line
// ends with a new line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tleconv {

class LineEcho {
 public:
  using Writer = std::function<void(std::string_view bytes)>;
  // `columns`: the width of the terminal it writes to.
  LineEcho(int columns, Writer write);

  // `prompt` and `typed` in code page 437; `done` once the line has ended.
  void show(std::string_view prompt, std::string_view typed, bool done);
  // The line being edited once more, after something else used the terminal
  // (a return from Ctrl+Z); nothing when no line is open.
  void redraw();

 private:
  int columns_;
  Writer write_;
  std::string shown_;   // the text of the open line, in UTF-8
  int shownWidth_ = 0;  // its width in columns
  bool open_ = false;   // a line is being edited
};

}  // namespace tleconv
