/*
 * Maps OMM keys to fields and back through one name table, and stores the texts too long for an
 * entry's short room. A value that arrives in pieces starts in set() and grows in append(), which
 * moves it to its string once the short room is full.
 */
#include "omm/omm_entry.h"

namespace tleconv {
namespace {

// Indexed by OmmField's numeric value, so the order here must match the enum's.
constexpr std::array<std::string_view, kOmmFieldCount> kNames = {
    "OBJECT_NAME",   "NORAD_CAT_ID", "EPOCH",          "MEAN_MOTION",
    "ECCENTRICITY",  "INCLINATION",  "RA_OF_ASC_NODE", "ARG_OF_PERICENTER",
    "MEAN_ANOMALY",  "ELEMENT_SET_NO", "REV_AT_EPOCH", "MEAN_MOTION_DOT",
};

}  // namespace

std::optional<OmmField> ommFieldNamed(std::string_view key) {
  // Most keys of a file are looked up once per entry (each KVN line, each
  // XML element): the length and one byte leave at most one name to compare.
  auto is = [&](OmmField field) -> std::optional<OmmField> {
    // The whole key is compared, so one that merely shares length and first byte names no field.
    if (key == kNames[static_cast<std::size_t>(field)]) return field;
    return std::nullopt;
  };
  switch (key.size()) {
    case 5:
      return is(OmmField::kEpoch);
    case 11:
      switch (key[0]) {
        case 'O': return is(OmmField::kObjectName);
        case 'M': return is(OmmField::kMeanMotion);
        case 'I': return is(OmmField::kInclination);
        default: return std::nullopt;
      }
    case 12:
      switch (key[0]) {
        case 'N': return is(OmmField::kNoradCatId);
        case 'E': return is(OmmField::kEccentricity);
        case 'M': return is(OmmField::kMeanAnomaly);
        case 'R': return is(OmmField::kRevAtEpoch);
        default: return std::nullopt;
      }
    case 14:
      switch (key[0]) {
        case 'R': return is(OmmField::kRaOfAscNode);
        case 'E': return is(OmmField::kElementSetNo);
        default: return std::nullopt;
      }
    case 15:
      return is(OmmField::kMeanMotionDot);
    case 17:
      return is(OmmField::kArgOfPericenter);
    default:
      return std::nullopt;
  }
}

std::string_view ommFieldName(OmmField field) { return kNames[static_cast<std::size_t>(field)]; }

void OmmEntry::setLong(std::size_t at, std::string_view text) {
  longValues_[at].assign(text);
  kept_[at] = Kept::kLong;
}

void OmmEntry::append(OmmField field, std::string_view text) {
  if (!has(field)) {
    set(field, text);
    return;
  }
  const std::size_t at = index(field);
  // The reader's bytes cannot be extended, so they are copied first; set() leaves the text short
  // or long.
  if (kept_[at] == Kept::kReferred) set(field, referred_[at]);
  if (kept_[at] == Kept::kShort) {
    const std::size_t size = shortLengths_[at];
    // The stored size never exceeds kShortLength, so the subtraction cannot wrap: 30 bytes take 2
    // more in place, while 3 more move the text to the string.
    if (text.size() <= kShortLength - size) {
      std::memmove(shortValues_[at].data() + size, text.data(), text.size());
      shortLengths_[at] = static_cast<std::uint8_t>(size + text.size());
      return;
    }
    longValues_[at].assign(shortValues_[at].data(), size);
    kept_[at] = Kept::kLong;
  }
  longValues_[at].append(text);
}

}  // namespace tleconv
