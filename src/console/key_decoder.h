// Turns the bytes a terminal sends into keys: Enter (CR), Backspace (0x7F or
// 0x08), the Left arrow (CSI D or SS3 D), a lone Esc (once no sequence follows
// within a short delay), every other escape sequence consumed whole and
// ignored, and bytes 0x80 and above ignored.
#pragma once

#include <cstdint>
#include <deque>

#include "console/terminal.h"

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
  // sequence is a lone Esc, and a sequence left unfinished is dropped (so a
  // stray Alt+] never swallows the keys typed after it).
  void timeout();
  // True while an escape sequence has begun and not ended (the reader then
  // waits at most the short delay for its next byte).
  bool awaitingSequence() const;

  bool hasKey() const { return !keys_.empty(); }
  Key takeKey();

 private:
  enum class State { kGround, kEscape, kSequence, kSs3, kString, kStringEscape, kAfterCr };
  void feedGround(std::uint8_t byte);
  void push(KeyKind kind, std::uint8_t byte = 0) { keys_.push_back(Key{kind, byte}); }

  Source source_;
  State state_ = State::kGround;
  bool sequenceHasParameters_ = false;  // a CSI or SS3 sequence with bytes before its final
  std::deque<Key> keys_;
};

}  // namespace tleconv
