/*
 * Checks the reader of two-line element sets by feeding it text pieces from a list in place of a
 * channel. The usual path patches columns of known ISS lines, passes the pieces to readAll, which
 * calls nextElementSet until the end of input, and compares the kinds, texts and values that come
 * back. Some tests call lineCheckDigit, alphaFiveLetterValue or cutLineFields directly, and one
 * splits the finding of a set from its making with readPending and makePending. Columns given to
 * patched count from 1 while string indexes count from 0, so index 68 is column 69, the check
 * digit.
 */
#include "elements/two_line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "number_text/parse_number.h"
#include "support/element_fixtures.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::blanks;
using ::tleconv::testing::expectValuesOfTheirTexts;

using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::kIssName;
using ::tleconv::testing::patched;
using ListSource = ::tleconv::testing::PieceList;

// A line 1 / line 2 pair of the catalog number, with matching check digits.
std::string line1For(int catalog) {
  // Room for five digits and the terminating null. Catalog numbers must stay within 1 to 99999
  // here: a sixth digit would be cut off by snprintf, and 00000 never synchronises. The zero
  // padding keeps the field five columns wide, so 7 becomes "00007".
  char number[6];
  std::snprintf(number, sizeof number, "%05d", catalog);
  return patched(kIssLine1, 3, number);
}
std::string line2For(int catalog) {
  char number[6];
  std::snprintf(number, sizeof number, "%05d", catalog);
  return patched(kIssLine2, 3, number);
}

// The kind is kept beside the set because a rejected set is returned too, and its name line is
// still checked.
struct Read {
  SetKind kind;
  ElementSet set;
};

// Runs a reader over the pieces and gives each set it reports, accepted or rejected, in input
// order. The end of input is not recorded, so an empty result means that no set was found at all.
std::vector<Read> readAll(std::vector<std::string> pieces) {
  ListSource source(std::move(pieces));
  ElementSetReader reader(source);
  std::vector<Read> results;
  for (;;) {
    // A fresh set for each call, so that no field seen in one result can be left over from the set
    // before it.
    Read read{SetKind::kEndOfInput, {}};
    read.kind = reader.nextElementSet(read.set);
    if (read.kind == SetKind::kEndOfInput) break;
    results.push_back(read);
    if (results.size() > 1000) break;  // a reader that never ends fails below
  }
  return results;
}

TEST(ElementSetReader, TheWorkedExampleGivesEveryField) {
  const auto results = readAll({kIssName, kIssLine1, kIssLine2});
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].kind, SetKind::kAccepted);
  const ElementSet& set = results[0].set;
  EXPECT_TRUE(set.checksumOk);
  EXPECT_EQ(set.nameLine, "ISS (ZARYA)");
  EXPECT_EQ(set.recordName, "ISS (ZARYA)");
  EXPECT_EQ(set.catalogText, "25544");
  EXPECT_EQ(set.epochText, "108264.51782528");  // year 08 gets the "1"
  EXPECT_EQ(set.decayText, "-.00002182");
  // The texts are the columns as they stand, leading blank included; the conversion to 292.0 copes
  // with the blank.
  EXPECT_EQ(set.elementSetText, " 292");
  EXPECT_EQ(set.inclinationText, " 51.6416");
  EXPECT_EQ(set.nodeText, "247.4627");
  // The line holds only the seven digits after an implied decimal point, so the text has no point
  // while the value below does.
  EXPECT_EQ(set.eccentricityText, "0006703");
  EXPECT_EQ(set.perigeeText, "130.5360");
  EXPECT_EQ(set.anomalyText, "325.0288");
  EXPECT_EQ(set.motionText, "15.72125391");
  EXPECT_EQ(set.revText, "56353");
  EXPECT_EQ(set.epoch, 108264.51782528);
  // The F matters: the decay is held in single precision, and the double nearest to -0.00002182
  // would not compare equal.
  EXPECT_EQ(set.decay, -0.00002182F);
  EXPECT_EQ(set.elementSet, 292.0);
  EXPECT_EQ(set.inclination, 51.6416);
  EXPECT_EQ(set.node, 247.4627);
  EXPECT_EQ(set.perigee, 130.536);
  EXPECT_EQ(set.anomaly, 325.0288);
  EXPECT_EQ(set.motion, 15.72125391);
  EXPECT_EQ(set.rev, 56353.0);
  // Seven divisions by ten in double precision, not the double nearest to
  // 0.0006703.
  EXPECT_EQ(set.eccentricity, 0.0006703000000000001);
  EXPECT_NE(set.eccentricity, 0.0006703);
}

TEST(ElementSetReader, TheEccentricityIsTheFieldDividedByTenSevenTimesInDouble) {
  for (const char* field : {"0000000", "0000001", "0000004", "0001234", "0023011", "1000000", "7001234", "9999999"}) {
    SCOPED_TRACE(field);
    const auto results = readAll({"X", patched(kIssLine1, 1, "1"), patched(kIssLine2, 27, field)});
    ASSERT_EQ(results.size(), 1u);
    double expected = std::stod(field);
    // Each division rounds, so seven of them can end on another double than one division by
    // 10000000 would. For "0006703" the result is 0.0006703000000000001. The expected value has to
    // be made by the same steps for the exact comparison to hold.
    for (int i = 0; i < 7; ++i) expected = expected / 10.0;  // plain double division
    EXPECT_EQ(results[0].set.eccentricity, expected);
  }
}

TEST(ElementSetReader, ThreeLineSetsComeInOrder) {
  std::vector<std::string> pieces;
  for (int catalog = 1; catalog <= 5; ++catalog) {
    pieces.push_back("SAT " + std::to_string(catalog));
    pieces.push_back(line1For(catalog));
    pieces.push_back(line2For(catalog));
  }
  const auto results = readAll(pieces);
  ASSERT_EQ(results.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(results[i].kind, SetKind::kAccepted);
    EXPECT_TRUE(results[i].set.checksumOk);
    EXPECT_EQ(results[i].set.nameLine, "SAT " + std::to_string(i + 1));
    // Index 2 is column 3, so this takes the five catalog columns with their leading zeros, such
    // as "00003" for the third set.
    EXPECT_EQ(results[i].set.catalogText, line1For(i + 1).substr(2, 5));
  }
}

TEST(ElementSetReader, SetsWithoutNameLinesAreEachFound) {
  // Each set as its catalog text and the name it goes by.
  using Found = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    Found sets;
  };
  const Case kCases[] = {
      {"line 1, line 2, ... only",
       {line1For(1), line2For(1), line1For(2), line2For(2), line1For(3), line2For(3), line1For(4), line2For(4)},
       {{"00001", "00001"}, {"00002", "00002"}, {"00003", "00003"}, {"00004", "00004"}}},
      {"one set of two lines", {line1For(5), line2For(5)}, {{"00005", "00005"}}},
      {"names, then none",
       {"SAT 1", line1For(1), line2For(1), line1For(2), line2For(2), "SAT 3", line1For(3), line2For(3)},
       {{"00001", "SAT 1"}, {"00002", "00002"}, {"00003", "SAT 3"}}},
      {"none, then names",
       {line1For(1), line2For(1), "SAT 2", line1For(2), line2For(2), line1For(3), line2For(3)},
       {{"00001", "00001"}, {"00002", "SAT 2"}, {"00003", "00003"}}},
      {"a blank line before line 1",
       {"", line1For(1), line2For(1), line1For(2), line2For(2)},
       {{"00001", "00001"}, {"00002", "00002"}}},
      {"a line 1 without its line 2 first",
       {line1For(9), line1For(1), line2For(1), line1For(2), line2For(2)},
       {{"00001", "00001"}, {"00002", "00002"}}},
      {"a two-line set ending the file after a three-line one",
       {"SAT 1", line1For(1), line2For(1), line1For(2), line2For(2)},
       {{"00001", "SAT 1"}, {"00002", "00002"}}},
      {"a line 1 alone at the end", {line1For(1), line2For(1), line1For(2)}, {{"00001", "00001"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Found found;
    for (const auto& read : readAll(c.pieces)) {
      EXPECT_EQ(read.kind, SetKind::kAccepted);
      EXPECT_TRUE(read.set.checksumOk);
      found.emplace_back(read.set.catalogText, read.set.nameLine);
    }
    // Comparing the whole list also catches a set that is missing, repeated or out of order.
    EXPECT_EQ(found, c.sets);
  }
}

TEST(ElementSetReader, ASetWithoutANameLineReadsNoThirdPiece) {
  // The pieces after the pair are still there for the next call.
  ListSource source({line1For(1), line2For(1), "NEXT", line1For(2), line2For(2)});
  ElementSetReader reader(source);
  ElementSet set;
  ASSERT_EQ(reader.nextElementSet(set), SetKind::kAccepted);
  EXPECT_EQ(set.catalogText, "00001");
  EXPECT_FALSE(source.exhausted());
  ASSERT_EQ(reader.nextElementSet(set), SetKind::kAccepted);
  // Had "NEXT" been used up with the first set, the second one would go by "00002" instead.
  EXPECT_EQ(set.nameLine, "NEXT");
  EXPECT_EQ(reader.nextElementSet(set), SetKind::kEndOfInput);
}

// The catalog number stands in when the name line is empty, starts with "1 " or "2 ", or has
// nothing left after a leading "0 ". The record name is the first 14 characters of the resulting
// name, so "ATLAS CENTAUR 2", with 15, loses its last one.
TEST(ElementSetReader, ASetWithoutARealNameGoesByItsCatalogNumber) {
  struct Case {
    const char* nameLine;  // "_" for a blank
    const char* catalog;   // line 1 and line 2, columns 3 to 7
    const char* name;      // the name line the set goes by
    const char* recordName;
  };
  // The order of the rules shows in "0 1 X": the test for a slid line looks at the piece as it
  // came, and "0 " is taken off afterwards, so the "1 X" that remains is kept as a name. An
  // Alpha-5 number stands in decoded, not as its five columns.
  constexpr Case kCases[] = {
      {"ISS_(ZARYA)", "25544", "ISS_(ZARYA)", "ISS_(ZARYA)"},
      {"", "25544", "25544", "25544"},
      {"", "00634", "00634", "00634"},  // leading zeros stay
      {"", "__634", "634", "634"},      // leading blanks go
      {"", "_6_34", "6_34", "6_34"},    // only the leading ones
      {"", "634__", "634__", "634__"},
      {"", "A5544", "105544", "105544"},
      {"1_25544U_98067A", "25544", "25544", "25544"},  // a line of a damaged set slid into the name place
      {"2_00172__53.00", "25544", "25544", "25544"},
      {"1", "25544", "1", "1"},  // no blank after the digit: a name
      {"2-L", "25544", "2-L", "2-L"},
      {"0_ATLAS_CENTAUR_2", "25544", "ATLAS_CENTAUR_2", "ATLAS_CENTAUR_"},  // 3LE
      {"0__SPACED", "25544", "_SPACED", "_SPACED"},                         // only the two characters go
      {"0_", "25544", "25544", "25544"},                                    // nothing left of a 3LE name
      {"0", "25544", "0", "0"},
      {"0_1_X", "25544", "1_X", "1_X"},  // a 3LE name that happens to start with "1 "
      {"00_X", "25544", "00_X", "00_X"},
  };
  for (const auto& c : kCases) {
    // One operand has to be a std::string, since two char pointers cannot be added.
    SCOPED_TRACE(c.nameLine + std::string(" / ") + c.catalog);
    const auto results =
        readAll({blanks(c.nameLine), patched(kIssLine1, 3, c.catalog), patched(kIssLine2, 3, c.catalog)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].set.nameLine, blanks(c.name));
    EXPECT_EQ(results[0].set.recordName, blanks(c.recordName));
  }
}

TEST(ElementSetReader, MarkedAndRejectedSetsGoByTheSameName) {
  std::string badLine2 = kIssLine2;
  // Column 69 of this line is properly '7', so '0' is a wrong check digit in a line whose length
  // is still right.
  badLine2[68] = '0';
  struct Case {
    const char* nameLine;
    const char* name;
  };
  constexpr Case kCases[] = {{"", "25544"}, {"0 ISS (ZARYA)", "ISS (ZARYA)"}, {"2 junk", "25544"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nameLine);
    const auto marked = readAll({c.nameLine, kIssLine1, badLine2});
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_FALSE(marked[0].set.checksumOk);
    EXPECT_EQ(marked[0].set.nameLine, c.name);
    // The mark goes only into the record name; the name line stays as it was, so a set can still
    // be looked up by it.
    EXPECT_EQ(marked[0].set.recordName, std::string(c.name) + "         (erreur checksum 2-L)");
    // The added blank makes 70 characters. A wrong length rejects the set, where a wrong check
    // digit only marks it.
    const auto rejected = readAll({c.nameLine, kIssLine1, kIssLine2 + " "});
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0].kind, SetKind::kRejected);
    EXPECT_EQ(rejected[0].set.nameLine, c.name);
  }
  // Without a name line at all, and with an Alpha-5 number.
  const auto rejected = readAll({patched(kIssLine1, 3, "Z9999"), patched(kIssLine2, 3, "Z9999") + " "});
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(rejected[0].kind, SetKind::kRejected);
  EXPECT_EQ(rejected[0].set.nameLine, "339999");
}

TEST(ElementSetReader, NamesOfAnyLengthComeWholeThroughThePlaces) {
  // Sets read into places ahead of their making, as the makers do, with
  // names short and long, around the room a place keeps a name in; each
  // place is used twice, by a long name and then a short one, and the
  // other way round.
  std::vector<std::string> pieces;
  std::vector<std::string> names;
  const std::size_t kLengths[] = {1, 2, 24, 150, 175, 176, 177, 178, 255, 256, 4000, 3, 177, 176, 0};
  for (const std::size_t length : kLengths) {
    std::string name(length, 'N');
    // Steps of 7 through 26 letters run through the whole alphabet before repeating, and the
    // length shifts the start: length 2 gives "CJ". Names of different lengths therefore mostly
    // differ from the first letter on, and a tail left by an earlier name shows.
    for (std::size_t i = 0; i < length; ++i) name[i] = static_cast<char>('A' + (i * 7 + length) % 26);
    // An empty piece is no name, so the set is expected under its catalog number.
    names.push_back(length == 0 ? "25544" : name);
    pieces.push_back(name);
    pieces.push_back(kIssLine1);
    pieces.push_back(kIssLine2);
  }
  ListSource source(pieces);
  ElementSetReader reader(source);
  constexpr std::size_t kPlaces = 4;
  reader.keepPlaces(kPlaces);
  std::vector<std::size_t> waiting;  // places read and not yet made
  std::size_t made = 0;
  ElementSet set;
  // Makes sets in the order they were read, which is what lets the count made index the expected
  // names.
  const auto makeOldest = [&] {
    const std::size_t place = waiting.front();
    // Taken off the list before the assertion, because a failing ASSERT leaves only this lambda;
    // the closing loop would otherwise never run out.
    waiting.erase(waiting.begin());
    ASSERT_EQ(reader.makePending(place, set, nullptr), SetKind::kAccepted);
    EXPECT_EQ(set.nameLine, names.at(made)) << "set " << made << ", place " << place;
    EXPECT_EQ(set.recordName, names.at(made).substr(0, 14)) << "set " << made;
    ++made;
  };
  for (std::size_t i = 0;; ++i) {
    // A place may be read into again only after its set is made. With at most three of the four
    // waiting, the next place in the round is free: place 0 is made before the fourth read, and
    // the fifth read, with i = 4, uses it again. Place 2 in turn takes names of 24, 177, 4000 and
    // 0 characters.
    if (waiting.size() == kPlaces - 1) makeOldest();
    const SetKind kind = reader.readPending(i % kPlaces, set);
    if (kind == SetKind::kEndOfInput) break;
    ASSERT_EQ(kind, SetKind::kPending);
    waiting.push_back(i % kPlaces);
  }
  while (!waiting.empty()) makeOldest();
  // Guards against an early end of input, which would leave the loops without checking every name.
  EXPECT_EQ(made, std::size(kLengths));
}

TEST(ElementSetReader, TextBetweenSetsIsSkippedBySliding) {
  const auto results =
      readAll({"", "", "Some header text", kIssName, kIssLine1, kIssLine2, "", "NEXT", line1For(7), line2For(7), ""});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].set.nameLine, kIssName);
  EXPECT_EQ(results[1].set.nameLine, "NEXT");
}

TEST(ElementSetReader, ANameLineWithACommaGivesTwoPiecesAndTheSecondNamesTheSet) {
  // The channel splits "COSMOS 2251, DEB" into "COSMOS 2251" and "DEB".
  const auto results = readAll({"COSMOS 2251", "DEB", kIssLine1, kIssLine2});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].set.nameLine, "DEB");
}

// In the first name, "AO-7" and ten blanks already make 14 characters, so the X falls away and the
// blanks stay. A shorter name keeps its trailing blanks and is not padded.
TEST(ElementSetReader, TrailingBlanksOfTheNameCountTowardsItsFourteenCharacters) {
  const auto results = readAll({"AO-7          X", kIssLine1, kIssLine2, "SHORT   ", kIssLine1, kIssLine2});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].set.recordName, "AO-7          ");
  EXPECT_EQ(results[1].set.recordName, "SHORT   ");
  EXPECT_EQ(results[1].set.nameLine, "SHORT   ");
}

// A bad catalog field means that no set is found, not that one is rejected, so the result must be
// empty. Only one line is damaged in each case, which shows that both lines are tested.
TEST(ElementSetReader, CatalogNumbersThatAreNeitherNonZeroNorAlphaFiveNeverSynchronise) {
  struct Case {
    const char* name;
    int line;  // which line gets the bad catalog columns
    const char* columns;
  };
  // The last entry is written as two literals because a hexadecimal escape takes in all the hex
  // digits that follow it, and "0001" would become part of the byte.
  constexpr Case kCases[] = {
      {"zeros in line 1", 1, "00000"},
      {"blanks in line 1", 1, "     "},
      {"zeros in line 2", 2, "00000"},
      {"lower case", 1, "a5544"},
      {"a lower-case exponent letter", 2, "e1234"},
      {"I", 1, "I0001"},
      {"O", 2, "O0001"},
      {"a letter and three digits", 1, "A001 "},
      {"a letter, a blank and digits", 1, "A 001"},
      {"two letters", 2, "AB001"},
      {"a letter among the digits", 1, "A00B1"},
      {"a letter and a sign", 1, "A-001"},
      {"a digit, then a letter", 1, "0A001"},
      {"a byte above the letters", 1,
       "\xc1"
       "0001"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string line1 = c.line == 1 ? patched(kIssLine1, 3, c.columns) : kIssLine1;
    const std::string line2 = c.line == 2 ? patched(kIssLine2, 3, c.columns) : kIssLine2;
    EXPECT_TRUE(readAll({kIssName, line1, line2}).empty());
  }
}

TEST(ElementSetReader, CatalogFieldsOfDigitsAndBlanksSynchroniseWhenTheyReadAsNonZero) {
  // Every field of five of these bytes, in either line: a set is found
  // exactly when parseNumber of the field is not zero.
  constexpr char kBytes[] = {'0', '1', '9', ' ', '.'};
  for (int k = 0; k < 5 * 5 * 5 * 5 * 5; ++k) {
    std::string columns;
    // Writes k in base 5, lowest digit first, one byte for each digit: 7 is 2 and then 1, so the
    // columns are "91000". The 3125 values of k give each combination once.
    for (int i = 0, rest = k; i < 5; ++i, rest /= 5) columns.push_back(kBytes[rest % 5]);
    SCOPED_TRACE('"' + columns + '"');
    const bool nonZero = parseNumber(columns) != 0;
    // The other line stays good, so the count depends on the patched field alone.
    EXPECT_EQ(readAll({kIssName, patched(kIssLine1, 3, columns), kIssLine2}).size(), nonZero ? 1u : 0u);
    EXPECT_EQ(readAll({kIssName, kIssLine1, patched(kIssLine2, 3, columns)}).size(), nonZero ? 1u : 0u);
  }
}

TEST(ElementSetReader, AlphaFiveCatalogNumbersSynchroniseAndAreDecoded) {
  struct Case {
    const char* line1;  // columns 3 to 7 of each line
    const char* line2;
    const char* catalogText;
  };
  constexpr Case kCases[] = {
      {"A0000", "A0000", "100000"}, {"A0001", "A0001", "100001"},
      {"A5544", "A5544", "105544"}, {"H9999", "H9999", "179999"},
      {"J0000", "J0000", "180000"}, {"N1234", "N1234", "221234"},
      {"P0000", "P0000", "230000"}, {"Z9999", "Z9999", "339999"},
      {"A5544", "25544", "105544"},  // the two lines' numbers are not compared
      {"25544", "B0001", "25544"},   // the text is line 1's
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line1 + std::string(" / ") + c.line2);
    const auto results = readAll({"X", patched(kIssLine1, 3, c.line1), patched(kIssLine2, 3, c.line2)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, SetKind::kAccepted);
    EXPECT_TRUE(results[0].set.checksumOk);
    EXPECT_EQ(results[0].set.catalogText, c.catalogText);
  }
  // A letter counts 0 in the line checksums: Space-Track's check digits match.
  const auto results = readAll({"AO-27", "1 A0000U 93061C   20261.58694612 -.00000014  00000-0  12490-4 0  9997",
                                "2 A0000 098.9264 266.3688 0009468 106.9638 253.2582 14.30092632406983"});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].set.checksumOk);
  EXPECT_EQ(results[0].set.catalogText, "100000");
  EXPECT_EQ(results[0].set.recordName, "AO-27");
}

TEST(ElementSetReader, AlphaFiveLetterValues) {
  const std::string letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const std::size_t at = letters.find(c);
    // The expected value is the letter's place plus 10: A at 0 gives 10, J at 8 gives 18, Z at 23
    // gives 33. Every other byte must give -1, the zero byte included, since find does not look at
    // the string's terminator.
    EXPECT_EQ(alphaFiveLetterValue(c), at == std::string::npos ? -1 : static_cast<int>(at) + 10) << b;
  }
}

TEST(ElementSetReader, LinesMustStartWithTheirNumberAndABlank) {
  EXPECT_TRUE(readAll({kIssName, "1" + kIssLine1.substr(1, 68), kIssLine2}).size() == 1);
  EXPECT_TRUE(readAll({kIssName, "1-" + kIssLine1.substr(2), kIssLine2}).empty());
  EXPECT_TRUE(readAll({kIssName, kIssLine1, "3" + kIssLine2.substr(1)}).empty());
}

TEST(ElementSetReader, ASynchronisedSetWithALineNotOf69CharactersIsRejected) {
  struct Case {
    const char* name;
    std::string line1;
    std::string line2;
  };
  const Case kCases[] = {
      {"line 1 with a trailing blank", kIssLine1 + " ", kIssLine2},
      {"line 2 with a trailing blank", kIssLine1, kIssLine2 + " "},
      {"short line 2", kIssLine1, kIssLine2.substr(0, 68)},
      {"short line 1", kIssLine1.substr(0, 20), kIssLine2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto results = readAll({kIssName, c.line1, c.line2, "AFTER", kIssLine1, kIssLine2});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].kind, SetKind::kRejected);
    EXPECT_EQ(results[0].set.nameLine, kIssName);
    EXPECT_EQ(results[1].kind, SetKind::kAccepted);
    EXPECT_EQ(results[1].set.nameLine, "AFTER");
  }
}

TEST(ElementSetReader, AWrongCheckDigitMarksTheNameAndTheSetIsStillRead) {
  std::string badLine2 = kIssLine2;
  badLine2[68] = '0';
  std::string badLine1 = kIssLine1;
  badLine1[68] = '8';
  for (const auto& [line1, line2] : {std::pair{kIssLine1, badLine2}, std::pair{badLine1, kIssLine2}}) {
    const auto results = readAll({kIssName, line1, line2});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, SetKind::kAccepted);
    EXPECT_FALSE(results[0].set.checksumOk);
    // The same mark is used whichever of the two lines has the wrong digit.
    EXPECT_EQ(results[0].set.recordName, "ISS (ZARYA)         (erreur checksum 2-L)");
    EXPECT_EQ(results[0].set.nameLine, kIssName);
  }
}

// The check digit is the sum over the first 68 columns, modulo 10, where a digit counts its value,
// a minus sign 1 and other characters 0.
TEST(ElementSetReader, CheckDigitsCountMinusSignsAsOne) {
  EXPECT_EQ(lineCheckDigit(kIssLine1), '7');
  EXPECT_EQ(lineCheckDigit(kIssLine2), '7');
  EXPECT_EQ(lineCheckDigit(std::string(68, ' ') + "0"), '0');
  EXPECT_EQ(lineCheckDigit(std::string(68, '-')), '8');  // 68
  EXPECT_EQ(lineCheckDigit(std::string(68, '9')), '2');  // 612
  EXPECT_EQ(lineCheckDigit("1+.E" + std::string(64, 'A')), '1');
  // A digit's value is what parseNumber gives its single character, for every byte.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const int expected = c == '-' ? 1 : static_cast<int>(parseNumber(std::string(1, c)));
    EXPECT_EQ(lineCheckDigit(std::string(1, c) + std::string(67, ' ')), '0' + expected) << b;
  }
}

TEST(ElementSetReader, CheckDigitsOfEveryByteInEveryColumn) {
  // The sum taken one byte at a time, against lines of nines (the largest
  // sums) with every byte in every column, and random lines of every length.
  const auto oneByOne = [](std::string_view line) {
    int sum = 0;
    for (const char c : line.substr(0, 68)) sum += c == '-' ? 1 : static_cast<int>(parseNumber(std::string(1, c)));
    return static_cast<char>('0' + sum % 10);
  };
  // The last index, 68, is the check digit's column: whatever byte stands there, the sum stays 612
  // and the answer '2'.
  for (std::size_t column = 0; column < 69; ++column) {
    for (int b = 0; b < 256; ++b) {
      std::string line(69, '9');
      line[column] = static_cast<char>(b);
      ASSERT_EQ(lineCheckDigit(line), oneByOne(line)) << "column " << column + 1 << ", byte " << b;
    }
  }
  // A fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 random(20261224);
  const std::string kLikely = "0123456789-+. ";
  // Lengths run from 0 to 74 and so fall on both sides of the 68 columns summed.
  for (int i = 0; i < 20000; ++i) {
    std::string line(random() % 75, ' ');
    // Three characters in four come from those usual in element lines; the rest may be any byte.
    for (char& c : line) c = random() % 4 ? kLikely[random() % kLikely.size()] : static_cast<char>(random() % 256);
    ASSERT_EQ(lineCheckDigit(line), oneByOne(line)) << testing::showBlanks(line);
  }
}

TEST(ElementSetReader, EpochYearsUpTo57GetThePrefixAndBlanksBecomeZeros) {
  struct Case {
    const char* field;  // columns 19 to 32, "_" for a blank
    const char* text;
    double value;
  };
  // Years 00 to 57 get a leading "1", so 2000 (100123...) sorts after 1999 (99365...). Blanks
  // become zeros after that, at positions counted in the prefixed text: "05  1.5..." first becomes
  // "105  1.5...", and its blanks at 4 and 5 then give "105001.5...". A blank first digit reads as
  // a year below 10.
  constexpr Case kCases[] = {
      {"00123.45678901", "100123.45678901", 100123.45678901}, {"57001.00000000", "157001.00000000", 157001.0},
      {"58001.00000000", "58001.00000000", 58001.0},          {"99365.12345678", "99365.12345678", 99365.12345678},
      {"98_12.50000000", "98012.50000000", 98012.5},    // blank at position 3
      {"05__1.50000000", "105001.50000000", 105001.5},  // prefix first, then positions 4 and 5
      {"_5001.00000000", "105001.00000000", 105001.0},  // the old first blank is position 2 now
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    const auto results = readAll({"X", patched(kIssLine1, 19, blanks(c.field)), kIssLine2});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].set.epochText, blanks(c.text));
    EXPECT_EQ(results[0].set.epoch, c.value);
  }
}

TEST(ElementSetReader, FieldsCutIntoAReusedSetDoNotDependOnWhatItHeld) {
  // A set keeps its texts' room from one set to the next: texts of every
  // length a field takes, whatever they hold, are replaced whole.
  const auto textsOf = [](const ElementSet& set) {
    return std::vector<std::string>{set.epochText,  set.decayText,        set.elementSetText, set.inclinationText,
                                    set.nodeText,   set.eccentricityText, set.perigeeText,    set.anomalyText,
                                    set.motionText, set.revText};
  };
  const auto valuesOf = [](const ElementSet& set) {
    return std::vector<double>{set.epoch,        set.decay,   set.elementSet, set.inclination, set.node,
                               set.eccentricity, set.perigee, set.anomaly,    set.motion,      set.rev};
  };
  // These cover an epoch that gets the prefix, one that does not, one with blanks to fill, and a
  // decay whose last digit is changed, so the steps that alter a text after cutting it also run on
  // reused room.
  const std::string lines1[] = {kIssLine1, patched(kIssLine1, 19, "58001.00000000"),
                                patched(kIssLine1, 19, " 5__1.00000000"), patched(kIssLine1, 34, " .00000000")};
  for (const std::string& line1 : lines1) {
    SCOPED_TRACE(line1);
    ElementSet fresh;
    cutLineFields(line1, kIssLine2, fresh);
    // The lengths are those of the fields themselves, such as 4 for the element set number, 8 for
    // the angles, and 14 or 15 for the epoch without or with its prefix, besides an empty text.
    for (const std::size_t length : {0, 4, 5, 7, 8, 10, 11, 14, 15}) {
      SCOPED_TRACE(length);
      ElementSet reused;
      for (Text* text :
           {&reused.epochText, &reused.decayText, &reused.elementSetText, &reused.inclinationText, &reused.nodeText,
            &reused.eccentricityText, &reused.perigeeText, &reused.anomalyText, &reused.motionText, &reused.revText}) {
        // No field of these lines holds an 'x', so any character that survives from the old text
        // shows in the comparison.
        text->assign(length, 'x');
      }
      cutLineFields(line1, kIssLine2, reused);
      EXPECT_EQ(textsOf(reused), textsOf(fresh));
      EXPECT_EQ(valuesOf(reused), valuesOf(fresh));
      expectValuesOfTheirTexts(reused);
    }
  }
}

// Only the last character is looked at: a '0' there becomes '1', and any other digit stays. A
// decay of zero therefore reads as 0.00000001.
TEST(ElementSetReader, ADecayEndingInZeroEndsInOne) {
  struct Case {
    const char* field;  // columns 34 to 43
    const char* text;
  };
  constexpr Case kCases[] = {
      {"_.00000000", "_.00000001"},
      {"_.00012340", "_.00012341"},
      {"-.00002182", "-.00002182"},
      {"_.12345678", "_.12345678"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    const auto results = readAll({"X", patched(kIssLine1, 34, blanks(c.field)), kIssLine2});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].set.decayText, blanks(c.text));
    // The text is read as a double and then rounded to single precision, which is the value
    // expected of the reader; stod skips the leading blank.
    EXPECT_EQ(results[0].set.decay, static_cast<float>(std::stod(blanks(c.text))));
  }
}

// A set that breaks off is neither accepted nor rejected; the reader just reports the end. Sets
// completed before it are still given.
TEST(ElementSetReader, TheEndOfInputInsideASetEndsTheFile) {
  EXPECT_TRUE(readAll({}).empty());
  EXPECT_TRUE(readAll({kIssName}).empty());
  EXPECT_TRUE(readAll({kIssName, kIssLine1}).empty());
  const auto results = readAll({kIssName, kIssLine1, kIssLine2, "NEXT", line1For(3)});
  EXPECT_EQ(results.size(), 1u);
}

TEST(ElementSetReader, AValueTooLargeForItsPrecisionRaisesOverflow) {
  // Clears whatever floating-point state came before, so that the check after each case sees only
  // what that case left.
  resetFloatState();
  struct Case {
    const char* name;
    std::string line1;
    std::string line2;
  };
  // 1E39 fits a double but exceeds the largest float, about 3.4E38, so only the narrowing
  // overflows. 999E306 is 9.99E308, beyond the largest double, about 1.8E308.
  const Case kCases[] = {
      {"decay beyond single", patched(kIssLine1, 34, "_1E39_____"), kIssLine2},
      {"inclination beyond double", kIssLine1, patched(kIssLine2, 9, "999E306_")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ListSource source({kIssName, blanks(c.line1), blanks(c.line2)});
    ElementSetReader reader(source);
    ElementSet set;
    EXPECT_RAISES(kOverflow, reader.nextElementSet(set));
    // The overflow is delivered once, as the raised error; nothing may stay pending to surface in
    // a later calculation.
    EXPECT_EQ(pendingFloatError(), 0);
  }
}

TEST(ElementSetReader, ErrorsOfTheSourcePassThrough) {
  class FailingSource : public FieldSource {
   public:
    void nextField(Text&) override { raiseError(kInputPastEnd); }
    // Says there is more input, so an error from nextField cannot be taken for an ordinary end.
    bool exhausted() override { return false; }
  } source;
  ElementSetReader reader(source);
  ElementSet set;
  EXPECT_RAISES(kInputPastEnd, reader.nextElementSet(set));
}

}  // namespace
}  // namespace tleconv
