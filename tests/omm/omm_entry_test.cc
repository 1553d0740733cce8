// The keys an entry keeps.
#include "omm/omm_entry.h"

#include <gtest/gtest.h>

namespace tleconv {
namespace {

TEST(OmmFieldNamed, EveryKeptKeyNamesItsFieldAndNoOtherKeyDoes) {
  for (std::size_t i = 0; i < kOmmFieldCount; ++i) {
    const auto field = static_cast<OmmField>(i);
    SCOPED_TRACE(ommFieldName(field));
    EXPECT_EQ(ommFieldNamed(ommFieldName(field)), field);
  }
  // Keys of the same lengths and first letters as kept ones, other case,
  // blanks and a name cut short.
  const char* const others[] = {
      "EPOCX",         "OBJECT_ID",       "MEAN_MOTIOM",     "INCLINATIOn",      "NORAD_CAT_IX",
      "ECCENTRICITX",  "MEAN_ANOMALX",    "REV_AT_EPOCX",    "RA_OF_ASC_NODX",   "ELEMENT_SET_NX",
      "MEAN_MOTION_DDOT", "MEAN_MOTION_DOX", "ARG_OF_PERICENTEX", "BSTAR",        "epoch",
      " EPOCH",        "OBJECT_NAME ",    "",                "E",                "CLASSIFICATION_TYPE",
  };
  for (const char* key : others) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ommFieldNamed(key), std::nullopt);
  }
}

}  // namespace
}  // namespace tleconv
