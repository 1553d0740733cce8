// The key decoder and the console model on arbitrary bytes: the first half
// are terminal key bytes typed at prompts, the second half is written to the
// screen as texts, numbers and cursor moves. The cursor always stays on a
// real cell, the input line within 255 printable bytes, and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "console/console.h"
#include "base/errors.h"
#include "console/key_decoder.h"

namespace {

class DecodedKeyboard : public tleconv::Keyboard {
 public:
  DecodedKeyboard(const std::uint8_t* bytes, std::size_t size, bool stream)
      : decoder_(stream ? tleconv::KeyDecoder::Source::kStream : tleconv::KeyDecoder::Source::kTerminal) {
    for (std::size_t i = 0; i < size; ++i) {
      decoder_.feed(bytes[i]);
      if (bytes[i] == 0x1B && i + 1 < size && bytes[i + 1] == 0x1B) decoder_.timeout();
      while (decoder_.hasKey()) keys_.push_back(decoder_.takeKey());
    }
    decoder_.timeout();
    while (decoder_.hasKey()) keys_.push_back(decoder_.takeKey());
  }
  tleconv::Key readKey() override {
    if (keys_.empty()) return tleconv::Key{tleconv::KeyKind::kEndOfInput, 0};
    const tleconv::Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  tleconv::KeyDecoder decoder_;
  std::deque<tleconv::Key> keys_;
};

class NullDisplay : public tleconv::Display {
 public:
  void show(const tleconv::ConsoleState&, bool) override {}
  void rowScrolledOff(const tleconv::Cell*, int width) override {
    if (width != 40 && width != 80) std::abort();
  }
  void beep() override {}
  void waitForBeep() override {}
  void finish(const tleconv::ConsoleState&, std::string_view) override {}
};

void checkState(const tleconv::Console& console) {
  const auto& state = console.state();
  if (state.row < 1 || state.row > tleconv::kScreenRows || state.column < 1 || state.column > state.width) {
    std::abort();
  }
  if (state.inputLine.bytes.size() > tleconv::kMaxInputLine) std::abort();
  for (const char c : state.inputLine.bytes) {
    if (c < 0x20 || c > 0x7E) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool narrow = (data[0] & 1) != 0;
  const bool stream = (data[0] & 2) != 0;
  const std::size_t half = (size - 1) / 2;
  DecodedKeyboard keyboard(data + 1, half, stream);
  NullDisplay display;
  const std::string argument(reinterpret_cast<const char*>(data), size);
  // Two arguments joined by a blank, as the command line hands them over.
  const std::string commandLine = argument + " " + argument;
  tleconv::Console console(narrow ? 40 : 80, keyboard, display, commandLine);
  const std::uint8_t* writes = data + 1 + half;
  const std::size_t writeCount = size - 1 - half;
  try {
    for (std::size_t i = 0; i + 1 < writeCount; i += 2) {
      const std::uint8_t op = writes[i];
      const std::uint8_t arg = writes[i + 1];
      try {
        switch (op % 8) {
          case 0: console.writeText(std::string(arg % 100, static_cast<char>(op))); break;
          case 1: console.writeBytes(std::string(1, static_cast<char>(arg))); break;
          case 2: console.newLine(); break;
          case 3: console.moveCursor(arg % 27, (op / 8) % 82); break;
          case 4: console.setBackground((arg % 20) - 2); break;
          case 5: console.writeNumber(static_cast<float>(arg) * 1.5F); break;
          case 6: console.promptLine(std::string(arg % 90, '?')); break;
          default: console.clearScreen(); break;
        }
      } catch (const tleconv::RaisedError& error) {
        if (error.number() != tleconv::kIllegalFunctionCall) std::abort();
      }
      checkState(console);
    }
  } catch (const tleconv::KeysExhausted&) {
  }
  checkState(console);
  // The whole command line, leading blanks dropped.
  const std::size_t first = commandLine.find_first_not_of(' ');
  if (console.commandTail() != (first == std::string::npos ? std::string() : commandLine.substr(first))) std::abort();
  return 0;
}
