// One entry of an OMM file (CCSDS Orbit Mean-Elements Message): the values
// the AMSAT record needs, as the texts the file spells them in. Every format
// (CSV, KVN, JSON, XML) fills the same entry; what the values mean is decided
// in one place (omm_element_set.h).
#pragma once

#include <array>
#include <cstddef>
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
// marked. The strings keep their room from entry to entry.
class OmmEntry {
 public:
  // Forgets every value.
  void clear() {
    present_.fill(false);
    cut_.fill(false);
    complete_ = true;
  }
  // Sets a field's text as the file spells it (UTF-8, not yet trimmed); an
  // empty text leaves the field missing.
  void set(OmmField field, std::string_view text);
  // Sets a field's text as set() does, without a copy: the entry refers to
  // the reader's bytes, which must stay as they are while the entry is used
  // (until the reader's next entry). A reader whose buffer outlives the
  // entry's use saves the copying.
  void refer(OmmField field, std::string_view text) {
    referred_[index(field)] = text;
    isReferred_[index(field)] = true;
    present_[index(field)] = !text.empty();
  }
  // Copies every text that refers to the reader's bytes into the entry, so
  // that it stays valid after the reader's next entry (an entry kept while
  // the reader reads on).
  void keepOwnTexts() {
    for (std::size_t i = 0; i < kOmmFieldCount; ++i) {
      if (!isReferred_[i]) continue;
      values_[i].assign(referred_[i]);
      isReferred_[i] = false;
    }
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
    if (!has(field)) return {};
    return isReferred_[index(field)] ? referred_[index(field)] : std::string_view(values_[index(field)]);
  }

 private:
  static std::size_t index(OmmField field) { return static_cast<std::size_t>(field); }
  std::array<std::string, kOmmFieldCount> values_;
  std::array<std::string_view, kOmmFieldCount> referred_{};
  std::array<bool, kOmmFieldCount> isReferred_{};
  std::array<bool, kOmmFieldCount> present_{};
  std::array<bool, kOmmFieldCount> cut_{};
  bool complete_ = true;
};

}  // namespace tleconv
