#include "console/plain_transcript.h"

#include "console/screen_renderer.h"
#include "console/standard_output.h"

#include <utility>

namespace tleconv {

namespace {

constexpr std::size_t kScriptBlock = 64 * 1024;
constexpr std::chrono::milliseconds kScriptFlushInterval{100};

}  // namespace

PlainTranscript::PlainTranscript()
    : PlainTranscript([](std::string_view text) { writeStandardOutput(text); }, [] { return Clock::now(); }) {}

PlainTranscript::PlainTranscript(Writer write, Now now) : write_(std::move(write)), now_(std::move(now)) {
  script_.reserve(kScriptBlock);
}

PlainTranscript::~PlainTranscript() {
  if (!finished_) flush();
}

void PlainTranscript::show(const ConsoleState& state, bool now) {
  if (now && !editing_) {
    editing_ = true;
    writeRowsBefore(state, state.row);
  }
  if (now || now_() - lastFlushAt_ >= kScriptFlushInterval) flush();
}

// A row already written at a prompt is not written again when it scrolls off.
void PlainTranscript::rowScrolledOff(const Cell* cells, int rowWidth) {
  if (rowsOut_ > 0) {
    --rowsOut_;
    return;
  }
  script_ += rowAsUtf8(cells, rowWidth);
  script_.push_back('\n');
  if (script_.size() >= kScriptBlock) flush();
}

// The log keeps what a clear takes off the screen.
void PlainTranscript::screenCleared(const ConsoleState& state) {
  writeScreenRows(state);
  rowsOut_ = 0;
}

void PlainTranscript::writeRowsBefore(const ConsoleState& state, int end) {
  for (int row = rowsOut_ + 1; row < end; ++row) {
    script_ += rowAsUtf8(&state.cell(row, 1), state.width);
    script_.push_back('\n');
  }
  if (end - 1 > rowsOut_) rowsOut_ = end - 1;
  if (script_.size() >= kScriptBlock) flush();
}

// The rows not yet out, up to the last one that is not blank.
void PlainTranscript::writeScreenRows(const ConsoleState& state) {
  int last = kScreenRows;
  while (last > rowsOut_ && rowAsUtf8(&state.cell(last, 1), state.width).empty()) --last;
  writeRowsBefore(state, last + 1);
}

void PlainTranscript::flush() {
  lastFlushAt_ = now_();
  if (script_.empty()) return;
  write_(script_);
  script_.clear();
}

void PlainTranscript::finish(const ConsoleState& state) {
  if (finished_) return;
  writeScreenRows(state);
  flush();
  finished_ = true;
}

}  // namespace tleconv
