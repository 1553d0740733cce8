#include "console/key_decoder.h"

namespace tleconv {

namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kBell = 0x07;

// Bytes 0x20 to 0x3F inside a CSI or SS3 sequence are its parameters and
// intermediates; 0x40 to 0x7E end it.
bool isParameter(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool isFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      feedGround(byte);
      return;

    case State::kAfterCr:
      // A stream's CR LF is one Enter.
      state_ = State::kGround;
      if (byte == kLineFeed) return;
      feedGround(byte);
      return;

    case State::kEscape:
      sequenceHasParameters_ = false;
      if (byte == '[') {
        state_ = State::kSequence;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        state_ = State::kString;  // OSC, DCS, SOS, PM, APC: a string up to ST or BEL
      } else if (byte == kEscape) {
        push(KeyKind::kByte, kEscape);  // Esc, then perhaps a sequence
      } else {
        push(KeyKind::kIgnored);  // Alt with a key, or any two-byte sequence
        state_ = State::kGround;
      }
      return;

    case State::kSequence:
    case State::kSs3:
      if (isParameter(byte)) {
        sequenceHasParameters_ = true;
      } else if (isFinal(byte)) {
        // CSI D and SS3 D are the Left arrow; with parameters (a modifier)
        // they are another key.
        push(byte == 'D' && !sequenceHasParameters_ ? KeyKind::kLeftArrow : KeyKind::kIgnored);
        state_ = State::kGround;
      } else {
        // A control byte cuts the sequence short and counts on its own.
        push(KeyKind::kIgnored);
        state_ = State::kGround;
        feedGround(byte);
      }
      return;

    case State::kString:
      if (byte == kBell) {
        push(KeyKind::kIgnored);
        state_ = State::kGround;
      } else if (byte == kEscape) {
        state_ = State::kStringEscape;
      }
      return;

    case State::kStringEscape:
      if (byte == '\\') {
        push(KeyKind::kIgnored);
        state_ = State::kGround;
      } else if (byte != kEscape) {
        state_ = State::kString;
      }
      return;
  }
}

void KeyDecoder::feedGround(std::uint8_t byte) {
  if (byte >= 0x80) return;  // a byte of a UTF-8 character: no key
  if (byte == kDelete || byte == kBackspace) {
    push(KeyKind::kByte, kBackspace);
    return;
  }
  if (source_ == Source::kStream) {
    // A file's or pipe's lines end with LF, CR or CR LF, each one Enter; its
    // Esc is a key at once (no timing tells it from a sequence).
    if (byte == kCarriageReturn) {
      push(KeyKind::kByte, kCarriageReturn);
      state_ = State::kAfterCr;
      return;
    }
    push(KeyKind::kByte, byte == kLineFeed ? kCarriageReturn : byte);
    return;
  }
  if (byte == kEscape) {
    state_ = State::kEscape;
    return;
  }
  push(KeyKind::kByte, byte);
}

void KeyDecoder::timeout() {
  switch (state_) {
    case State::kEscape:
      push(KeyKind::kByte, kEscape);
      break;
    case State::kSequence:
    case State::kSs3:
    case State::kString:
    case State::kStringEscape:
      push(KeyKind::kIgnored);
      break;
    case State::kGround:
    case State::kAfterCr:
      return;
  }
  state_ = State::kGround;
}

bool KeyDecoder::awaitingSequence() const {
  return state_ != State::kGround && state_ != State::kAfterCr;
}

Key KeyDecoder::takeKey() {
  if (keys_.empty()) return Key{KeyKind::kIgnored, 0};
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace tleconv
