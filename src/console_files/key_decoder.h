// Turns the bytes a terminal sends into keys: Enter (CR), Backspace (0x7F or
// 0x08), the Left arrow (CSI D or SS3 D), a lone Esc (once no sequence follows
// within a short delay), every other escape sequence consumed whole and
// ignored, and bytes 0x80 and above ignored.
#pragma once

#include <cstdint>
#include <deque>

#include "console_files/terminal.h"

namespace tleconv {

class KeyDecoder {
 public:
  // How standard input is read: a terminal's keys, or the bytes of a file or
  // pipe (where LF and CR are both Enter, and CR LF is one Enter).
  enum class Source { kTerminal, kStream };
  explicit KeyDecoder(Source source = Source::kTerminal) : source_(source) {}

  // Takes one byte from the terminal; any keys it completes become available.
  void feed(std::uint8_t byte);
  // No byte has followed within the delay: an Esc still waiting for its
  // sequence is a lone Esc.
  void timeout();
  // True while an escape sequence has begun and not ended (the reader then
  // waits at most the short delay for its next byte).
  bool awaitingSequence() const;

  bool hasKey() const { return !keys_.empty(); }
  Key takeKey();

 private:
  enum class State { kGround, kEscape, kSequence, kSs3, kString, kAfterCr };
  Source source_;
  State state_ = State::kGround;
  std::deque<Key> keys_;
};

}  // namespace tleconv
