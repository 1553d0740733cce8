// What the KVN reader's two paths share: the bounds of a kept line, the
// keys that mean something to the reading, a value's unit, and the keys of
// a file's first message, which every later one must have.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_scans.h"
#include "omm/blanks.h"
#include "omm/omm_entry.h"

namespace tleconv {

// The most bytes of a line kept when it runs over blocks: a value's and room
// for its key; the rest of a longer line is dropped and its value marked as
// cut. A value longer than kKeptValueLength is cut too.
inline constexpr std::size_t kKeyRoom = 64;
inline constexpr std::size_t kKeptLineLength = kKeptValueLength + kKeyRoom;

inline constexpr std::string_view kVersionKey = "CCSDS_OMM_VERS";
inline constexpr std::string_view kCommentKey = "COMMENT";

// The value without a unit in brackets at its end.
inline std::string_view withoutUnit(std::string_view value) {
  if (!value.ends_with(']')) return value;
  const std::size_t open = value.rfind('[');
  return open == std::string_view::npos ? value : trimBlanks(value.substr(0, open));
}

// The keys of a file's first message, which every later message must have
// too, each with the field it names. Messages of one file almost always
// list their keys in the same order, so each key is first looked for where
// the last one was found: that one comparison also names its field.
class FirstMessageKeys {
 public:
  // Keys beyond these bounds are not asked of later messages: they bound the
  // memory and the time a strange first message can take.
  static constexpr std::size_t kMostKeys = 256;
  static constexpr std::size_t kLongestKey = kKeyRoom;

  // A new message begins.
  void beginMessage() {
    seen_.fill(0);
    seenCount_ = 0;
    next_ = 0;
  }

  // Notes a key of the message; the field it names, if any. The key after
  // the last one found is tried first, inline; any other is looked for below.
  std::optional<OmmField> see(std::string_view key) {
    if (!recording_ && next_ < keys_.size() && keys_[next_].is(key)) return found(next_);
    return seeElsewhere(key);
  }

  // Whether `line` (without blanks at its start) begins with the key after
  // the last one found, then blanks and "="; if so, notes the key and gives
  // the field it names and where its value begins. Such a key holds no "=",
  // so this "=" is the line's first. The version key is never taken so: it
  // ends a message.
  bool predicts(std::string_view line, std::optional<OmmField>& field, std::size_t& valueStart) {
    if (recording_ || next_ >= keys_.size()) return false;
    const Key& key = keys_[next_];
    const std::size_t size = key.name.size();
    if (key.version || line.size() <= size || !key.is(line.substr(0, size))) return false;
    std::size_t at = size;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size() || line[at] != '=') return false;
    valueStart = at + 1;
    field = found(next_);
    return true;
  }

  // A key of the first message and " = ", as a common line begins, with one
  // bit for each of its bytes and the field it names; none (no bits, no
  // size) for the version key or a key too long for the room. One more, with
  // none, stands after the last key, and the only one while the first
  // message is read: a run never passes it.
  static constexpr std::size_t kLineHeadRoom = 32;
  struct LineHead {
    LineHead() = default;
    LineHead(std::string_view key, std::optional<OmmField> named, bool version)
        : named(named.has_value()), field(named.value_or(OmmField{})) {
      constexpr std::string_view kEquals = " = ";
      if (version || key.size() + kEquals.size() > kLineHeadRoom) return;
      std::memcpy(bytes.data(), key.data(), key.size());
      std::memcpy(bytes.data() + key.size(), kEquals.data(), kEquals.size());
      size = static_cast<std::uint32_t>(key.size() + kEquals.size());
      bits = size == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << size) - 1;
    }
    // How many bytes the line at `at` begins with when they are this head;
    // 0 when they are not (always, for a head of none). At least
    // kLineHeadRoom bytes must lie at `at`.
    std::size_t sizeAt(const char* at) const { return (sameBytes32(at, bytes.data()) & bits) == bits ? size : 0; }

    // Aligned for the loads that compare it (the vector's allocator keeps
    // the alignment).
    alignas(16) std::array<char, kLineHeadRoom> bytes{};
    std::uint32_t bits = 0;
    std::uint32_t size = 0;
    // The field the key names, if any (kept apart, so that the reading
    // looks at one byte to know).
    bool named = false;
    OmmField field{};
  };

  // A run of common lines: the keys after the last one found, in the first
  // message's order. The run keeps its place itself (nextKey() on, in
  // lineHeads()), so that the entry's stores, which may alias anything, do
  // not make it read the keys' state again at each line; takeRun notes the
  // keys it took, all at once. Before the first message's keys are known,
  // the heads are the one of none.
  std::size_t nextKey() const { return next_; }
  const LineHead* lineHeads() const { return lineHeads_.data(); }
  // Notes the keys [nextKey(), end) as found, in order (end is never
  // before nextKey()).
  void takeRun(std::size_t end) {
    noteSeen(next_, end);
    next_ = end;
  }

  // Whether the message has every key of the first one; true for the first.
  bool allSeen() const { return recording_ || seenCount_ == keys_.size(); }

  // The message ends; the first one's keys are kept from now on.
  void endMessage() {
    if (recording_) {
      lineHeads_.clear();
      for (const Key& key : keys_) lineHeads_.emplace_back(key.name, key.field, key.version);
      lineHeads_.emplace_back();
    }
    recording_ = false;
  }

 private:
  struct Key {
    Key(std::string_view key, std::optional<OmmField> named)
        : name(key), field(named), version(key == kVersionKey) {
      if (name.size() >= 8) {
        std::memcpy(&head, name.data(), 8);
        std::memcpy(&tail, name.data() + name.size() - 8, 8);
      }
    }
    // Whether `key` is this one. A key of 8 to 16 bytes is two comparisons
    // of its first and its last 8 bytes, which may overlap.
    bool is(std::string_view key) const {
      if (key.size() != name.size()) return false;
      if (key.size() < 8) return std::memcmp(key.data(), name.data(), key.size()) == 0;
      std::uint64_t keyHead = 0;
      std::uint64_t keyTail = 0;
      std::memcpy(&keyHead, key.data(), 8);
      std::memcpy(&keyTail, key.data() + key.size() - 8, 8);
      if (keyHead != head || keyTail != tail) return false;
      return key.size() <= 16 || std::memcmp(key.data() + 8, name.data() + 8, key.size() - 16) == 0;
    }
    std::string name;
    std::optional<OmmField> field;
    bool version;  // CCSDS_OMM_VERS
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
  };

  // The keys [begin, end) are in this message: their bits set, a word of
  // the message's seen keys at a time, and those not seen before counted.
  void noteSeen(std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end;) {
      const std::size_t word = at / 64;
      const std::size_t stop = std::min(end, (word + 1) * 64);
      const std::size_t count = stop - at;
      const std::uint64_t bits = (count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1) << (at % 64);
      seenCount_ += static_cast<std::size_t>(std::popcount(bits & ~seen_[word]));
      seen_[word] |= bits;
      at = stop;
    }
  }

  // The key at `at` is in this message; the field it names.
  std::optional<OmmField> found(std::size_t at) {
    next_ = at + 1;
    noteSeen(at, at + 1);
    return keys_[at].field;
  }

  [[gnu::noinline]] std::optional<OmmField> seeElsewhere(std::string_view key) {
    if (recording_) {
      if (keys_.size() < kMostKeys && key.size() <= kLongestKey &&
          std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.is(key); }) == keys_.end()) {
        keys_.emplace_back(key, ommFieldNamed(key));
      }
      return ommFieldNamed(key);
    }
    const auto at = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.is(key); });
    if (at == keys_.end()) return ommFieldNamed(key);
    return found(static_cast<std::size_t>(at - keys_.begin()));
  }

  std::vector<Key> keys_;
  std::vector<LineHead> lineHeads_ = std::vector<LineHead>(1);
  // The first message's keys this message has had, one bit each.
  std::array<std::uint64_t, kMostKeys / 64> seen_{};
  std::size_t seenCount_ = 0;
  std::size_t next_ = 0;
  bool recording_ = true;
};

}  // namespace tleconv
