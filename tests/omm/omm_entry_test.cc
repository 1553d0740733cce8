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

// Texts of every length around the room an entry keeps in itself, set
// whole, set from the entry's own text and built by appends of every size,
// come back byte for byte, whatever the field held before.
TEST(OmmEntry, TextsOfEveryLengthComeBackWhole) {
  std::string all(80, ' ');
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>('!' + (i * 7) % 90);
  OmmEntry entry;
  for (std::size_t length = 0; length <= 70; ++length) {
    SCOPED_TRACE(length);
    const std::string text = all.substr(0, length);
    entry.set(OmmField::kObjectName, all.substr(10, 70 - length));  // something else first
    entry.set(OmmField::kObjectName, text);
    EXPECT_EQ(entry.get(OmmField::kObjectName), text);
    EXPECT_EQ(entry.has(OmmField::kObjectName), length > 0);
    entry.set(OmmField::kObjectName, entry.get(OmmField::kObjectName).substr(length / 3));
    EXPECT_EQ(entry.get(OmmField::kObjectName), text.substr(length / 3));
    for (std::size_t piece = 1; piece <= 17; piece += 4) {
      entry.set(OmmField::kEpoch, "");
      for (std::size_t at = 0; at < length; at += piece) entry.append(OmmField::kEpoch, text.substr(at, piece));
      EXPECT_EQ(entry.get(OmmField::kEpoch), text);
    }
  }
  // Referred texts, short and long, kept as the entry's own.
  std::string bytes = "2026-07-01T00:00:00" + all;
  entry.refer(OmmField::kEpoch, std::string_view(bytes).substr(0, 19));
  entry.refer(OmmField::kObjectName, bytes);
  entry.refer(OmmField::kNoradCatId, std::string_view(bytes).substr(0, 0));
  entry.keepOwnTexts();
  const std::string before = bytes;
  bytes.assign(bytes.size(), 'x');
  EXPECT_EQ(entry.get(OmmField::kEpoch), "2026-07-01T00:00:00");
  EXPECT_EQ(entry.get(OmmField::kObjectName), before);
  EXPECT_FALSE(entry.has(OmmField::kNoradCatId));
  // A field referred to before the entry was cleared, and not set since, stays
  // missing.
  entry.refer(OmmField::kMeanMotion, std::string_view(bytes).substr(0, 5));
  entry.clear();
  entry.refer(OmmField::kEpoch, std::string_view(bytes).substr(0, 19));
  entry.keepOwnTexts();
  EXPECT_FALSE(entry.has(OmmField::kMeanMotion));
  EXPECT_FALSE(entry.has(OmmField::kObjectName));
  EXPECT_EQ(entry.get(OmmField::kEpoch), std::string(19, 'x'));

  // A copy holds its own texts.
  entry.set(OmmField::kEpoch, "2026-07-01T00:00:00");
  entry.set(OmmField::kObjectName, all.substr(0, 50));
  OmmEntry copy = entry;
  // So does an entry assigned one, whether it had long texts of its own or
  // none yet.
  OmmEntry assigned;
  assigned = entry;
  OmmEntry reassigned;
  reassigned.set(OmmField::kMeanMotion, all.substr(0, 40));
  reassigned = entry;
  entry.set(OmmField::kEpoch, "changed");
  entry.set(OmmField::kObjectName, "changed");
  for (const OmmEntry* kept : {&copy, &assigned, &reassigned}) {
    EXPECT_EQ(kept->get(OmmField::kEpoch), "2026-07-01T00:00:00");
    EXPECT_EQ(kept->get(OmmField::kObjectName), all.substr(0, 50));
  }
  // An entry with no long text yet takes one, and gives it to its copies.
  OmmEntry shortOnly;
  shortOnly.set(OmmField::kEpoch, "2026-07-01T00:00:00");
  OmmEntry shortCopy = shortOnly;
  shortCopy.set(OmmField::kObjectName, all.substr(0, 60));
  EXPECT_FALSE(shortOnly.has(OmmField::kObjectName));
  EXPECT_EQ(OmmEntry(shortCopy).get(OmmField::kObjectName), all.substr(0, 60));
}

}  // namespace
}  // namespace tleconv
