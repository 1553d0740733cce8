// A keyboard that types a script and a display that records what it is told:
// the console and the program driven headless.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"

namespace tleconv::testing {

// Gives the bytes of its script as keys, then kEndOfInput for ever. The
// script is taken as key bytes: "\r" is Enter, "\x08" Backspace, "\x1b" Esc;
// pressLeftArrow and pressIgnored add the keys that give no byte.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(std::string_view script = {}) { type(script); }
  void type(std::string_view script);
  void pressLeftArrow();
  void pressIgnored();
  Key readKey() override;
  // How many keys are still waiting.
  std::size_t waiting() const { return keys_.size() - next_; }
  // How many times a key was asked for after the script had run out.
  int readsAfterEnd() const { return readsAfterEnd_; }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  int readsAfterEnd_ = 0;
};

// Records what the console tells the display.
class RecordingDisplay : public Display {
 public:
  void show(const ConsoleState& state, bool now) override;
  void rowScrolledOff(const Cell* cells, int width) override;
  void screenCleared(const ConsoleState&) override { ++clears; }
  void beep() override { ++beeps; }
  void waitForBeep() override { ++beepWaits; }
  void finish(const ConsoleState& state, std::string_view reasons) override;

  std::string endingReasons;  // what finish was given for standard error
  int shows = 0;
  int urgentShows = 0;
  int urgentRow = 0;  // the cursor at the last show with `now` true (a key is awaited)
  int urgentColumn = 0;
  int clears = 0;
  int beeps = 0;
  int beepWaits = 0;
  bool finished = false;
  std::vector<std::string> scrolledOff;  // the character bytes of each lost row
  int finalRow = 0;
  int finalColumn = 0;
};

}  // namespace tleconv::testing
