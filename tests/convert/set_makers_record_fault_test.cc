// A fault of putting a set's record, on a maker's thread, comes out at the
// place of the record's writing (950), after every set before it; a fault
// of making the set's values comes out at the reading's place (930).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "convert/conversion_pass.h"
#include "convert/set_makers.h"
#include "support/element_fixtures.h"

namespace tleconv {
namespace {

using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::kIssName;
using ::tleconv::testing::PieceList;

// The error that ended the sets through the makers, and the sets before it.
struct Ended {
  std::size_t sets = 0;
  std::optional<RaisedError> error;
};

Ended throughMakers(const std::vector<std::string>& pieces, unsigned makers) {
  PieceList source(pieces);
  ElementSetReader reader(source);
  SetMakers made(reader, makers);
  Ended ended;
  try {
    for (;;) {
      setErrorPlace(kPlaceReadSet);
      if (made.next().kind == SetKind::kEndOfInput) break;
      ++ended.sets;
    }
  } catch (const RaisedError& error) {
    ended.error = error;
  }
  resetFloatState();
  return ended;
}

TEST(SetMakersRecordFault, ARecordFaultComesAtThePlaceOfTheRecordsWriting) {
  // A name line whose characters sum beyond the record's 16-bit checksum
  // (4,000 nines sum to 36,000), and an inclination beyond double precision.
  const std::string hugeName(4000, '9');
  std::string hugeInclination = kIssLine2;
  hugeInclination.replace(8, 8, "999E306 ");
  hugeInclination[68] = lineCheckDigit(hugeInclination);
  struct Case {
    const char* name;
    std::string faultyName;
    std::string faultyLine2;
    int number;
    int place;
  };
  const Case kCases[] = {
      {"a checksum beyond 16 bits", hugeName, kIssLine2, kOverflow, kPlaceWriteRecord},
      {"a value beyond its precision", kIssName, hugeInclination, kOverflow, kPlaceReadSet},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t at : {std::size_t{0}, std::size_t{300}}) {
      SCOPED_TRACE(at);
      std::vector<std::string> pieces;
      for (std::size_t i = 0; i < 400; ++i) {
        pieces.push_back(i == at ? c.faultyName : kIssName);
        pieces.push_back(kIssLine1);
        pieces.push_back(i == at ? c.faultyLine2 : kIssLine2);
      }
      for (const unsigned makers : {1U, 2U}) {
        const Ended ended = throughMakers(pieces, makers);
        ASSERT_TRUE(ended.error.has_value());
        EXPECT_EQ(ended.sets, at);
        EXPECT_EQ(ended.error->number(), c.number);
        EXPECT_EQ(ended.error->place(), c.place);
        EXPECT_EQ(currentErrorPlace(), c.place);
      }
    }
  }
}

}  // namespace
}  // namespace tleconv
