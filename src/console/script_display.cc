#include "console/script_display.h"

#include "console/console.h"
#include "console/screen_renderer.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

constexpr std::size_t kScriptBlock = 64 * 1024;
constexpr std::chrono::milliseconds kScriptFlushInterval{100};

}  // namespace

ScriptDisplay::ScriptDisplay() { script_.reserve(kScriptBlock); }

ScriptDisplay::~ScriptDisplay() {
  if (!finished_) flush();
}

void ScriptDisplay::show(const ConsoleState&, bool now) {
  if (now || Clock::now() - lastFlushAt_ >= kScriptFlushInterval) flush();
}

void ScriptDisplay::rowScrolledOff(const Cell* cells, int rowWidth) {
  script_ += rowAsUtf8(cells, rowWidth);
  script_.push_back('\n');
  if (script_.size() >= kScriptBlock) flush();
}

// The log keeps what a clear takes off the screen.
void ScriptDisplay::screenCleared(const ConsoleState& state) { writeScreenRows(state); }

void ScriptDisplay::writeScreenRows(const ConsoleState& state) {
  int last = kScreenRows;
  while (last > 0 && rowAsUtf8(&state.cell(last, 1), state.width).empty()) --last;
  for (int row = 1; row <= last; ++row) {
    script_ += rowAsUtf8(&state.cell(row, 1), state.width);
    script_.push_back('\n');
  }
  if (script_.size() >= kScriptBlock) flush();
}

void ScriptDisplay::flush() {
  lastFlushAt_ = Clock::now();
  if (script_.empty()) return;
  writeStandardOutput(script_);
  script_.clear();
}

void ScriptDisplay::finish(const ConsoleState& state) {
  if (finished_) return;
  writeScreenRows(state);
  flush();
  finished_ = true;
}

}  // namespace tleconv
