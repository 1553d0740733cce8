// The keys an entry keeps.
#include "omm/omm_entry.h"

#include <gtest/gtest.h>

#include <string>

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

// A referred text is the reader's own bytes; appending to it copies it
// first, so the reader's bytes never change; set and clear drop it.
TEST(OmmEntry, AReferredTextIsTheReadersOwnUntilAppendedToOrReplaced) {
  std::string bytes = "ISS (ZARYA)";
  OmmEntry entry;
  entry.refer(OmmField::kObjectName, bytes);
  EXPECT_EQ(entry.get(OmmField::kObjectName).data(), bytes.data());
  entry.append(OmmField::kObjectName, " DEB");
  EXPECT_EQ(entry.get(OmmField::kObjectName), "ISS (ZARYA) DEB");
  EXPECT_EQ(bytes, "ISS (ZARYA)");

  entry.refer(OmmField::kEpoch, bytes);
  entry.set(OmmField::kEpoch, "2026-07-01T00:00:00");
  bytes = "changed";
  EXPECT_EQ(entry.get(OmmField::kEpoch), "2026-07-01T00:00:00");

  entry.refer(OmmField::kNoradCatId, "");
  EXPECT_FALSE(entry.has(OmmField::kNoradCatId));
  entry.refer(OmmField::kNoradCatId, "25544");
  entry.clear();
  EXPECT_FALSE(entry.has(OmmField::kNoradCatId));
  EXPECT_EQ(entry.get(OmmField::kNoradCatId), "");
}

}  // namespace
}  // namespace tleconv
