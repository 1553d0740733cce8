#include "omm/omm_entry.h"

namespace tleconv {
namespace {

constexpr std::array<std::string_view, kOmmFieldCount> kNames = {
    "OBJECT_NAME",   "NORAD_CAT_ID", "EPOCH",          "MEAN_MOTION",
    "ECCENTRICITY",  "INCLINATION",  "RA_OF_ASC_NODE", "ARG_OF_PERICENTER",
    "MEAN_ANOMALY",  "ELEMENT_SET_NO", "REV_AT_EPOCH", "MEAN_MOTION_DOT",
};

}  // namespace

std::optional<OmmField> ommFieldNamed(std::string_view key) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == key) return static_cast<OmmField>(i);
  }
  return std::nullopt;
}

std::string_view ommFieldName(OmmField field) { return kNames[static_cast<std::size_t>(field)]; }

void OmmEntry::set(OmmField field, std::string_view text) {
  values_[index(field)].assign(text);
  present_[index(field)] = !text.empty();
}

void OmmEntry::append(OmmField field, std::string_view text) {
  if (!has(field)) {
    set(field, text);
    return;
  }
  values_[index(field)].append(text);
}

}  // namespace tleconv
