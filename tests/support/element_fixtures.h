// The worked example's element set and the pieces the reader's tests build
// from it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/two_line_reader.h"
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
