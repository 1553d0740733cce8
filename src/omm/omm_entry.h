// One entry of an OMM file (CCSDS Orbit Mean-Elements Message): the values
// the AMSAT record needs, as the texts the file spells them in. Every format
// (CSV, KVN, JSON, XML) fills the same entry; what the values mean is decided
// in one place (omm_element_set.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tleconv {

// The keys an entry keeps; every other key of the file is ignored.
enum class OmmField : std::size_t {
  kObjectName,       // OBJECT_NAME
  kNoradCatId,       // NORAD_CAT_ID
  kEpoch,            // EPOCH
  kMeanMotion,       // MEAN_MOTION
  kEccentricity,     // ECCENTRICITY
  kInclination,      // INCLINATION
  kRaOfAscNode,      // RA_OF_ASC_NODE
  kArgOfPericenter,  // ARG_OF_PERICENTER
  kMeanAnomaly,      // MEAN_ANOMALY
  kElementSetNo,     // ELEMENT_SET_NO
  kRevAtEpoch,       // REV_AT_EPOCH
  kMeanMotionDot,    // MEAN_MOTION_DOT
};
inline constexpr std::size_t kOmmFieldCount = 12;

// The most bytes of a value that the streaming readers (CSV, KVN, XML) keep:
// far beyond any value's or name's length, so that memory stays flat
// whatever the file holds. A longer value is cut there and marked.
inline constexpr std::size_t kKeptValueLength = 64 * 1024;

// The field an OMM key names (a CSV column, a KVN key, a JSON member or an
// XML element; exact upper-case spelling); none for any other key.
std::optional<OmmField> ommFieldNamed(std::string_view key);

// The OMM key of a field, as above.
std::string_view ommFieldName(OmmField field);

// The values of one entry. A value that the file leaves out, gives as JSON's
// null or as an empty text is missing; one that the reader had to cut is
// marked. A long text keeps its room from entry to entry.
class OmmEntry {
 public:
  // Forgets every value.
  void clear() {
    present_.fill(false);
    cut_.fill(false);
    complete_ = true;
    referring_ = false;
  }
  // Sets a field's text as the file spells it (UTF-8, not yet trimmed); an
  // empty text leaves the field missing. The text may be the field's own.
  void set(OmmField field, std::string_view text) {
    const std::size_t at = index(field);
    present_[at] = !text.empty();
    if (text.size() > kShortLength) {
      setLong(at, text);
      return;
    }
    copyShort(shortValues_[at].data(), text);
    shortLengths_[at] = static_cast<std::uint8_t>(text.size());
    kept_[at] = Kept::kShort;
  }
  // Sets a field's text as set() does, without a copy: the entry refers to
  // the reader's bytes, which must stay as they are while the entry is used
  // (until the reader's next entry). A reader whose buffer outlives the
  // entry's use saves the copying.
  void refer(OmmField field, std::string_view text) {
    referred_[index(field)] = text;
    kept_[index(field)] = Kept::kReferred;
    present_[index(field)] = !text.empty();
    referring_ = true;
  }
  // Copies every text that refers to the reader's bytes into the entry, so
  // that it stays valid after the reader's next entry (an entry kept while
  // the reader reads on). A field referred to before the entry was cleared,
  // and not set since, stays missing.
  void keepOwnTexts() {
    if (!referring_) return;  // an entry read by copies alone, as a KVN message is
    for (std::size_t i = 0; i < kOmmFieldCount; ++i) {
      if (kept_[i] == Kept::kReferred && present_[i]) set(static_cast<OmmField>(i), referred_[i]);
    }
    referring_ = false;
  }
  // Adds to the text of a field already set (for readers that get a value
  // in several pieces).
  void append(OmmField field, std::string_view text);

  // Marks a field whose text the reader had to cut because the file spells
  // it longer than the reader keeps: only the start of a name means anything
  // then, and no number can be read exactly from it.
  void markCut(OmmField field) { cut_[index(field)] = true; }
  bool isCut(OmmField field) const { return cut_[index(field)]; }

  // Marks an entry that the file may have cut short (a CSV row with fewer
  // fields than its header, a KVN message without keys it must have): its
  // last value may be a torn one, so the entry is rejected whatever it holds.
  void markIncomplete() { complete_ = false; }
  bool isComplete() const { return complete_; }

  bool has(OmmField field) const { return present_[index(field)]; }
  // The field's text; empty when it is missing.
  std::string_view get(OmmField field) const {
    const std::size_t at = index(field);
    if (!present_[at]) return {};
    switch (kept_[at]) {
      case Kept::kShort:
        return {shortValues_[at].data(), shortLengths_[at]};
      case Kept::kLong:
        return longValues_[at];
      case Kept::kReferred:
        break;
    }
    return referred_[at];
  }

 private:
  // Where a field's text is kept: most values are short (an epoch has 26
  // bytes), and a short one is copied into the entry itself, in a few wide
  // moves; a longer one goes to a string that keeps its room.
  static constexpr std::size_t kShortLength = 32;
  enum class Kept : std::uint8_t { kShort, kLong, kReferred };

  static std::size_t index(OmmField field) { return static_cast<std::size_t>(field); }

  // Copies up to kShortLength bytes; every byte is read before any is
  // written, so the text may overlap the room.
  static void copyShort(char* to, std::string_view text) {
    const char* from = text.data();
    const std::size_t size = text.size();
    if (size >= 16) {
      copyEnds<16>(to, from, size);
    } else if (size >= 8) {
      copyEnds<8>(to, from, size);
    } else if (size >= 4) {
      copyEnds<4>(to, from, size);
    } else if (size > 0) {
      const char first = from[0];
      const char middle = from[size / 2];
      const char last = from[size - 1];
      to[0] = first;
      to[size / 2] = middle;
      to[size - 1] = last;
    }
  }
  // Copies `size` bytes, Width to 2 * Width of them, as their first and their
  // last Width bytes, which may overlap.
  template <std::size_t Width>
  static void copyEnds(char* to, const char* from, std::size_t size) {
    char head[Width];
    char tail[Width];
    std::memcpy(head, from, Width);
    std::memcpy(tail, from + size - Width, Width);
    std::memcpy(to, head, Width);
    std::memcpy(to + size - Width, tail, Width);
  }
  void setLong(std::size_t at, std::string_view text);

  // The longer texts' strings, made at an entry's first long text (most
  // entries never have one, and a reader keeps thousands of entries) and
  // kept from entry to entry; copied with the entry.
  class LongValues {
   public:
    LongValues() = default;
    LongValues(const LongValues& other) : values_(other.values_ ? std::make_unique<Values>(*other.values_) : nullptr) {}
    LongValues& operator=(const LongValues& other) {
      if (this != &other) values_ = other.values_ ? std::make_unique<Values>(*other.values_) : nullptr;
      return *this;
    }
    LongValues(LongValues&&) noexcept = default;
    LongValues& operator=(LongValues&&) noexcept = default;
    ~LongValues() = default;

    std::string& operator[](std::size_t at) {
      if (!values_) values_ = std::make_unique<Values>();
      return (*values_)[at];
    }
    // Only for a field kept long, whose string is made.
    const std::string& operator[](std::size_t at) const { return (*values_)[at]; }

   private:
    using Values = std::array<std::string, kOmmFieldCount>;
    std::unique_ptr<Values> values_;
  };

  std::array<std::array<char, kShortLength>, kOmmFieldCount> shortValues_{};
  std::array<std::uint8_t, kOmmFieldCount> shortLengths_{};
  LongValues longValues_;
  std::array<std::string_view, kOmmFieldCount> referred_{};
  std::array<Kept, kOmmFieldCount> kept_{};
  std::array<bool, kOmmFieldCount> present_{};
  std::array<bool, kOmmFieldCount> cut_{};
  bool complete_ = true;
  bool referring_ = false;  // a field was referred to since the entry was cleared
};

}  // namespace tleconv
