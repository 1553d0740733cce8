// The keys of standard input: its bytes read as they come and turned into
// keys by the key decoder, as a terminal's keys or as a file's bytes. At the
// end of standard input (or when a terminal hangs up) an Esc still pending is
// a key, and then every wait for a key gives kEndOfInput.
#pragma once

#include <chrono>
#include <optional>

#include "console/key_decoder.h"
#include "console/terminal.h"

namespace tleconv {

// What must go on while the keyboard waits for a key (a repaint after a
// signal, a queued beep).
class KeyWait {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~KeyWait() = default;
  // Does the work that has come due; called before each wait.
  virtual void catchUp() = 0;
  // When work next comes due; nothing when only a key or a wake-up brings it.
  virtual std::optional<Clock::time_point> nextDue() const = 0;
  // Becomes readable when a signal brings work (drained by the keyboard); -1
  // when there is no such descriptor.
  virtual int wakeDescriptor() const = 0;
};

class RawKeyboard : public Keyboard {
 public:
  RawKeyboard(KeyDecoder::Source source, KeyWait& wait) : decoder_(source), wait_(wait) {}
  Key readKey() override;

 private:
  KeyDecoder decoder_;
  KeyWait& wait_;
  bool inputEnded_ = false;
  KeyWait::Clock::time_point lastByteAt_{};
};

}  // namespace tleconv
