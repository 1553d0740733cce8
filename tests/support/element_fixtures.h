// The worked example's element set and the pieces the reader's tests build
// from it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/extended.h"
#include "elements/two_line_reader.h"
#include "number_text/parse_number.h"
#include "support/test_support.h"

namespace tleconv::testing {

// Both check digits match; year 08 is 2008.
inline const std::string kIssName = "ISS (ZARYA)";
inline const std::string kIssLine1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline const std::string kIssLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

// The line with `columns` ("_" for a blank) written from column `at` on and
// its check digit made right again.
inline std::string patched(std::string line, std::size_t at, std::string_view columns) {
  line.replace(at - 1, columns.size(), blanks(columns));
  line[68] = lineCheckDigit(line);
  return line;
}

// `sets` copies of a three-line set, CR LF ends.
inline std::string elementFile(int sets, const std::string& name = kIssName, const std::string& line1 = kIssLine1,
                               const std::string& line2 = kIssLine2) {
  std::string file;
  for (int i = 0; i < sets; ++i) file += name + "\r\n" + line1 + "\r\n" + line2 + "\r\n";
  return file;
}

// Every value of the set but the eccentricity's is parseNumber of its text,
// stored, as the record writer takes it to be.
inline void expectValuesOfTheirTexts(const ElementSet& set) {
  const auto stored = [](std::string_view text) { return storeDouble(parseNumber(text)); };
  EXPECT_EQ(set.epoch, stored(set.epochText));
  EXPECT_EQ(set.decay, storeSingle(parseNumber(set.decayText)));
  EXPECT_EQ(set.elementSet, stored(set.elementSetText));
  EXPECT_EQ(set.inclination, stored(set.inclinationText));
  EXPECT_EQ(set.node, stored(set.nodeText));
  EXPECT_EQ(set.perigee, stored(set.perigeeText));
  EXPECT_EQ(set.anomaly, stored(set.anomalyText));
  EXPECT_EQ(set.motion, stored(set.motionText));
  EXPECT_EQ(set.rev, stored(set.revText));
}

// Pieces from a list, as the input channel would give them.
class PieceList : public FieldSource {
 public:
  explicit PieceList(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  void nextField(Text& piece) override { piece = pieces_.at(next_++); }
  bool exhausted() override { return next_ >= pieces_.size(); }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
};

}  // namespace tleconv::testing
