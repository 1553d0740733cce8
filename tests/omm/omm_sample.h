// The bundled sample's element sets as their two-line file gives them, to
// check what an OMM reader gives from the same sets written as OMM. The
// values are compared, not the texts: each OMM sample spells its numbers in
// its own ways (`.1845686`, `1.845686E-1`, trailing zeros).
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "omm/block_byte_source.h"
#include "support/test_support.h"

namespace tleconv::testing {

inline std::string examplePath(const std::string& name) { return std::string(TLECONV_EXAMPLES_DIR) + "/" + name; }

struct SampleSet {
  std::string name;  // without the name line's trailing blanks
  std::string line1;
  std::string line2;
};

inline std::vector<SampleSet> sampleSets() {
  const std::string file = readFile(examplePath("amateur-sample.tle"));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  std::vector<SampleSet> sets;
  for (std::size_t i = 0; i + 2 < lines.size(); i += 3) {
    std::string name = lines[i];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    sets.push_back({name, lines[i + 1], lines[i + 2]});
  }
  return sets;
}

// A text's value, read with the C library (correctly rounded: equal decimal
// values give equal numbers). NaN for a text that is not a whole number.
inline long double valueOf(const std::string& text) {
  if (text.empty()) return NAN;
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  return *end == '\0' ? value : NAN;
}

inline long double columns(const std::string& line, std::size_t first, std::size_t last) {
  return valueOf(line.substr(first - 1, last - first + 1));
}

// The epoch of an ISO 8601 text as a two-line set writes it: YYDDD.DDDDDDDD.
inline long double isoEpochAsTwoLine(const std::string& iso) {
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int year = std::stoi(iso.substr(0, 4));
  const int month = std::stoi(iso.substr(5, 2));
  const int day = std::stoi(iso.substr(8, 2));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int dayOfYear = kDaysBefore[month - 1] + day + (leap && month > 2 ? 1 : 0);
  const long double seconds =
      std::stoi(iso.substr(11, 2)) * 3600.0L + std::stoi(iso.substr(14, 2)) * 60.0L + std::strtold(iso.c_str() + 17, nullptr);
  return (year % 100) * 1000.0L + dayOfYear + seconds / 86400.0L;
}

// Expects the entry to hold the set's every value (the catalog number as
// given: the Alpha-5 sample renumbers the sets).
inline void expectEntryMatches(const EntryTexts& entry, const SampleSet& set, long double catalog) {
  SCOPED_TRACE(set.name);
  EXPECT_EQ(field(entry, OmmField::kObjectName), set.name);
  EXPECT_EQ(valueOf(field(entry, OmmField::kNoradCatId)), catalog);
  EXPECT_NEAR(static_cast<double>(isoEpochAsTwoLine(field(entry, OmmField::kEpoch))),
              static_cast<double>(columns(set.line1, 19, 32)), 0.6e-8);
  EXPECT_EQ(valueOf(field(entry, OmmField::kMeanMotionDot)), columns(set.line1, 34, 43));
  EXPECT_EQ(valueOf(field(entry, OmmField::kElementSetNo)), columns(set.line1, 65, 68));
  EXPECT_EQ(valueOf(field(entry, OmmField::kInclination)), columns(set.line2, 9, 16));
  EXPECT_EQ(valueOf(field(entry, OmmField::kRaOfAscNode)), columns(set.line2, 18, 25));
  EXPECT_EQ(valueOf(field(entry, OmmField::kEccentricity)), valueOf("0." + set.line2.substr(26, 7)));
  EXPECT_EQ(valueOf(field(entry, OmmField::kArgOfPericenter)), columns(set.line2, 35, 42));
  EXPECT_EQ(valueOf(field(entry, OmmField::kMeanAnomaly)), columns(set.line2, 44, 51));
  EXPECT_EQ(valueOf(field(entry, OmmField::kMeanMotion)), columns(set.line2, 53, 63));
  EXPECT_EQ(valueOf(field(entry, OmmField::kRevAtEpoch)), columns(set.line2, 64, 68));
}

// Expects the entries to be the sample's 35 sets, in order.
inline void expectSampleEntries(const ReadResult& read, bool alpha5 = false) {
  const std::vector<SampleSet> sets = sampleSets();
  ASSERT_EQ(sets.size(), 35u);
  EXPECT_EQ(read.error, 0);
  ASSERT_EQ(read.entries.size(), sets.size());
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const long double catalog = alpha5 ? 100000.0L + static_cast<long double>(i) : columns(sets[i].line1, 3, 7);
    expectEntryMatches(read.entries[i], sets[i], catalog);
  }
}

}  // namespace tleconv::testing
