/*
 * Checks that ommElementSet turns an OMM entry into the element set that standard two-line text of
 * the same values would give. The cases start from issEntry, a worked example that fits, and
 * change one or two of its fields, so a different result comes from that change. Three kinds of
 * expectation are used: the set cut from the fixture's own lines, the set cut from lines that
 * setOfLines writes independently from the entry, and literal texts in tables. Further cases cover
 * entries that must be refused, the conversion and shortening of names, and a set object used
 * again for the next entry.
 */
#include "omm/omm_element_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "number_text/general_text.h"
#include "omm/decimal_text.h"
#include "omm/omm_epoch.h"
#include "support/element_fixtures.h"

namespace tleconv {
namespace {

using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::expectValuesOfTheirTexts;
using ::tleconv::testing::kIssName;
using ::tleconv::testing::patched;

using Values = std::initializer_list<std::pair<OmmField, std::string>>;

// The worked example's set as an OMM entry, spelled as producers do.
OmmEntry issEntry(Values changes = {}) {
  OmmEntry entry;
  entry.set(OmmField::kObjectName, "ISS (ZARYA)");
  entry.set(OmmField::kNoradCatId, "25544");
  // 12:25:40.104192 is 44740.104192 seconds into the day, which divided by 86400 is exactly
  // 0.51782528, so the eight decimals of a line's epoch hold it without rounding.
  entry.set(OmmField::kEpoch, "2008-09-20T12:25:40.104192");
  entry.set(OmmField::kMeanMotion, "15.72125391");
  entry.set(OmmField::kEccentricity, ".0006703");
  entry.set(OmmField::kInclination, "51.6416");
  entry.set(OmmField::kRaOfAscNode, "247.4627");
  // The spellings differ on purpose from a line's: an exponent here, a small e in the decay and no
  // leading zero in the eccentricity. All must still end as the same column texts, here 130.5360.
  entry.set(OmmField::kArgOfPericenter, "1.305360E2");
  entry.set(OmmField::kMeanAnomaly, "325.0288");
  entry.set(OmmField::kElementSetNo, "292");
  entry.set(OmmField::kRevAtEpoch, "56353");
  entry.set(OmmField::kMeanMotionDot, "-2.182e-5");
  // The changes come last so that they replace the defaults above. An empty text stands for a
  // missing field, which is how the tables take a field away.
  for (const auto& [field, text] : changes) entry.set(field, text);
  return entry;
}

// Every field of two sets, texts and values.
void expectSameSet(const ElementSet& a, const ElementSet& b) {
  // EXPECT rather than ASSERT lets one run report each field that differs. The texts are compared
  // as well as the values, because two spellings of one number, such as 51.6416 with and without a
  // leading blank, would pass on values alone.
  EXPECT_EQ(a.nameLine, b.nameLine);
  EXPECT_EQ(a.recordName, b.recordName);
  EXPECT_EQ(a.catalogText, b.catalogText);
  EXPECT_EQ(a.epochText, b.epochText);
  EXPECT_EQ(a.decayText, b.decayText);
  EXPECT_EQ(a.elementSetText, b.elementSetText);
  EXPECT_EQ(a.inclinationText, b.inclinationText);
  EXPECT_EQ(a.nodeText, b.nodeText);
  EXPECT_EQ(a.eccentricityText, b.eccentricityText);
  EXPECT_EQ(a.perigeeText, b.perigeeText);
  EXPECT_EQ(a.anomalyText, b.anomalyText);
  EXPECT_EQ(a.motionText, b.motionText);
  EXPECT_EQ(a.revText, b.revText);
  EXPECT_EQ(a.epoch, b.epoch);
  EXPECT_EQ(a.decay, b.decay);
  EXPECT_EQ(a.elementSet, b.elementSet);
  EXPECT_EQ(a.inclination, b.inclination);
  EXPECT_EQ(a.node, b.node);
  EXPECT_EQ(a.eccentricity, b.eccentricity);
  EXPECT_EQ(a.perigee, b.perigee);
  EXPECT_EQ(a.anomaly, b.anomaly);
  EXPECT_EQ(a.motion, b.motion);
  EXPECT_EQ(a.rev, b.rev);
  EXPECT_EQ(a.checksumOk, b.checksumOk);
}

// Ties the worked example to the fixture's real lines, so the conversion is checked against text
// that setOfLines had no part in. The flag is expected to be true although an entry carries no
// check digits.
TEST(OmmElementSet, IsTheSetItsThreeLineSetGives) {
  ElementSet fromLines;
  cutElementSet({kIssName, kIssLine1, kIssLine2}, fromLines);
  ElementSet fromEntry;
  ASSERT_TRUE(ommElementSet(issEntry(), fromEntry));
  expectSameSet(fromEntry, fromLines);
  EXPECT_TRUE(fromEntry.checksumOk);
}

// The set an entry's lines give: its values rounded, written into the
// standard line 1 and line 2, and the lines cut as a two-line file's are.
// False where the entry does not fit the lines.
bool setOfLines(const OmmEntry& entry, ElementSet& set) {
  // What a line's columns ask of one number. The limit counts units of the last decimal kept, so
  // 10'000'000 means 1000 degrees with four decimals but 1 with the eccentricity's seven. A field
  // that is not needed may be blank, but if it is present it must still be a number within its
  // limit.
  struct Rule {
    OmmField field;
    int decimals;
    std::uint64_t limit;
    bool mayBeNegative;
    bool needed;
  };
  // The order matters: the results are later unpacked by position into named values, so a rule
  // moved here must be moved there too. Most limits are the first value too wide for its columns:
  // 1000.0000 takes nine characters where an angle has eight. The revolution number's is far
  // larger because only its last five digits are written.
  constexpr Rule kRules[] = {
      {OmmField::kEccentricity, 7, 10'000'000, false, true},
      {OmmField::kInclination, 4, 10'000'000, false, true},
      {OmmField::kRaOfAscNode, 4, 10'000'000, false, true},
      {OmmField::kArgOfPericenter, 4, 10'000'000, false, true},
      {OmmField::kMeanAnomaly, 4, 10'000'000, false, true},
      {OmmField::kMeanMotion, 8, 10'000'000'000, false, true},
      {OmmField::kMeanMotionDot, 8, 100'000'000, true, false},
      {OmmField::kElementSetNo, 0, 10'000, false, false},
      {OmmField::kRevAtEpoch, 0, 1'000'000'000'000'000'000, false, false},
  };
  RoundedDecimal catalog;
  // A missing number is refused here as well, since a blank reading is not kRounded. Zero is
  // refused separately because it reads as a proper number.
  if (readDecimal(entry.get(OmmField::kNoradCatId), 0, 1'000'000'000, catalog, true) != DecimalReading::kRounded ||
      catalog.negative || catalog.scaled == 0) {
    return false;
  }
  std::array<char, 14> epoch;
  if (!ommEpochColumns(entry.get(OmmField::kEpoch), epoch)) return false;
  std::array<RoundedDecimal, std::size(kRules)> v;
  for (std::size_t i = 0; i < std::size(kRules); ++i) {
    const Rule& rule = kRules[i];
    // The limit and the sign are judged on the rounded value, not on the spelling: 999.99994
    // degrees becomes 9'999'999 units and fits, while 999.99995 becomes 10'000'000 and does not.
    const DecimalReading reading = readDecimal(entry.get(rule.field), rule.decimals, rule.limit, v[i]);
    // A blank fails only where the field is needed. A minus sign is accepted on a value that
    // rounds to zero, so an angle of -0.00001 passes and is written as 0.0000, while -1 is
    // refused.
    if (reading == DecimalReading::kBlank ? rule.needed
                                          : reading != DecimalReading::kRounded ||
                                                (v[i].negative && v[i].scaled != 0 && !rule.mayBeNegative)) {
      return false;
    }
  }
  // The names follow the order of kRules. The compiler checks only their number, so two names
  // exchanged here would put values into the wrong columns.
  const auto& [eccentricity, inclination, node, perigee, anomaly, motion, decay, elementSet, rev] = v;
  // Tested after rounding: 0.000000004 becomes 0 units and is refused, while 0.000000005 becomes 1
  // unit and passes.
  if (motion.scaled == 0) return false;

  // The last `width` digits of a whole number, zeros in front.
  const auto digits = [](std::uint64_t whole, int width) {
    // Adding the power of ten puts a 1 in front that holds the zeros in place, and substr drops
    // it: 2182 in width 8 becomes 100002182 and then 00002182. The number must be below that
    // power, or the sum no longer has exactly one digit too many.
    return std::to_string(whole + kWholePowersOfTen[width]).substr(1);
  };
  // `scaled` with `decimals` places right-aligned in `width` columns from
  // `column` on.
  const auto put = [&](std::string& line, std::size_t column, std::size_t width, std::uint64_t scaled, int decimals) {
    // Columns count from 1 as in the format's description, hence the - 1 in the replace. For an
    // inclination of 516416 units with four decimals, the text is 51.6416; from column 9 in width
    // 8 it starts at index 9, which leaves column 9 blank. A text wider than its field would run
    // over the columns before it, which the limits in kRules prevent.
    const std::uint64_t unit = kWholePowersOfTen[decimals];
    std::string text = std::to_string(scaled / unit);
    if (decimals > 0) text += "." + digits(scaled % unit, decimals);
    line.replace(column - 1 + width - text.size(), text.size(), text);
  };
  // Starting from 69 blanks means only the filled columns need writing; the international
  // designator stays blank.
  std::string line1(69, ' ');
  line1[0] = '1';
  putCatalogField(line1.data() + 2, catalog.scaled);
  line1[7] = 'U';
  line1.replace(18, 14, epoch.data(), 14);
  // The sign comes from the reading even when the digits round to zero, so -0.000000004 is written
  // as -.00000000. The cutter then has a sign to keep.
  line1[33] = decay.negative ? '-' : ' ';
  line1.replace(34, 9, "." + digits(decay.scaled, 8));
  // The second derivative, the drag term and the ephemeris type are fixed at zero. expectSameSet
  // compares no field for them, so the entry's own values are not needed here.
  line1.replace(44, 19, " 00000-0  00000-0 0");
  put(line1, 65, 4, elementSet.scaled, 0);
  // Must come after the other columns are filled, because the digit is computed from them.
  line1[68] = lineCheckDigit(line1);
  std::string line2(69, ' ');
  line2[0] = '2';
  putCatalogField(line2.data() + 2, catalog.scaled);
  put(line2, 9, 8, inclination.scaled, 4);
  put(line2, 18, 8, node.scaled, 4);
  // The eccentricity has no point in a line: .0006703 is written as 0006703, so its seven digits
  // fill the field exactly and need no alignment.
  line2.replace(26, 7, digits(eccentricity.scaled, 7));
  put(line2, 35, 8, perigee.scaled, 4);
  put(line2, 44, 8, anomaly.scaled, 4);
  put(line2, 53, 11, motion.scaled, 8);
  // Five columns hold only the last five digits: 1234567 leaves 34567, and 100000 leaves a single
  // 0.
  put(line2, 64, 5, rev.scaled % 100'000, 0);
  line2[68] = lineCheckDigit(line2);
  cutLineFields(line1, line2, set);
  return true;
}

// Each case changes the worked example's entry at its edges: the years
// around 2000 and the line's years, values that round to the ends of their
// columns, the decay's last digit, the eccentricity's divisions, catalog
// numbers around the Alpha-5 range.
struct EdgeCase {
  OmmField field;
  const char* value;  // empty: missing
};

const EdgeCase kLineEdges[] = {
    {OmmField::kEpoch, "1958-01-01T00:00:00"},
    {OmmField::kEpoch, "1999-12-31T23:59:59.999999"},
    {OmmField::kEpoch, "1999-12-31T23:59:59.9999999"},
    {OmmField::kEpoch, "2000-01-01T00:00:00.000432"},
    {OmmField::kEpoch, "2057-12-31T23:59:59.9"},
    {OmmField::kEpoch, "2026-07-01T12:34:56.789012345"},
    {OmmField::kMeanMotionDot, "0"},
    {OmmField::kMeanMotionDot, "-0.00000001"},
    {OmmField::kMeanMotionDot, "-0.0000001"},
    {OmmField::kMeanMotionDot, "0.99999999"},
    {OmmField::kMeanMotionDot, "-.999999994"},
    {OmmField::kMeanMotionDot, "0.00000000500"},
    {OmmField::kMeanMotionDot, "1.2345E-3"},
    {OmmField::kEccentricity, "0"},
    {OmmField::kEccentricity, "1E-7"},
    {OmmField::kEccentricity, "0.9999999"},
    {OmmField::kEccentricity, "0.0000003"},
    {OmmField::kEccentricity, "0.1234567"},
    {OmmField::kEccentricity, "7.0e-1"},
    {OmmField::kInclination, "0"},
    {OmmField::kInclination, "999.99994"},
    {OmmField::kRaOfAscNode, "9.99995"},
    {OmmField::kArgOfPericenter, "99.99995"},
    {OmmField::kMeanAnomaly, "0.00005"},
    {OmmField::kMeanMotion, "0.000000005"},
    {OmmField::kMeanMotion, "99.999999994"},
    {OmmField::kMeanMotion, "9.999999995"},
    {OmmField::kMeanMotion, "1.0027e0"},
    {OmmField::kElementSetNo, "0"},
    {OmmField::kElementSetNo, "9999"},
    {OmmField::kElementSetNo, "10"},
    {OmmField::kRevAtEpoch, "0"},
    {OmmField::kRevAtEpoch, "99999"},
    {OmmField::kRevAtEpoch, "100000"},
    {OmmField::kRevAtEpoch, "999999999999999999"},
    {OmmField::kRevAtEpoch, "1E18"},
    {OmmField::kNoradCatId, "99999"},
    {OmmField::kNoradCatId, "100000"},
    {OmmField::kNoradCatId, "339999"},
    {OmmField::kNoradCatId, "340000"},
    {OmmField::kMeanMotionDot, ""},
    {OmmField::kElementSetNo, ""},
    {OmmField::kRevAtEpoch, ""},
};

TEST(OmmElementSet, IsTheSetItsLinesGive) {
  for (const auto& c : kLineEdges) {
    SCOPED_TRACE(c.value);
    const OmmEntry entry = issEntry({{c.field, c.value}});
    ElementSet fromLines;
    const bool fits = setOfLines(entry, fromLines);
    ElementSet fromEntry;
    // Both ways must agree on refusal as well as on content. Only an entry that fits goes on to
    // the comparison, since a refused one leaves no complete set from its lines.
    ASSERT_EQ(ommElementSet(entry, fromEntry), fits);
    if (!fits) continue;
    // The name, catalog and record name are the entry's own.
    fromLines.nameLine = fromEntry.nameLine;
    // The numbers tried go up to 340000, one past Z9999, the last that Alpha-5 can write in five
    // columns, so the lines cannot stand as the reference for this text.
    fromLines.catalogText = fromEntry.catalogText;
    fromLines.recordName = fromEntry.recordName;
    fromLines.checksumOk = true;
    expectSameSet(fromEntry, fromLines);
    expectValuesOfTheirTexts(fromEntry);
  }
}

// The member pointer selects which text of the set a row checks, so one loop serves all the
// fields.
struct TextCase {
  const char* what;
  OmmField field;
  std::string value;
  std::string ElementSet::*text;
  std::string expected;  // "_" for a blank
};

// Rounding comes before any other step: 0.00067035 is 6703.5 units and gives 0006704, and
// revolution 99999.5 becomes 100000 before the modulo leaves 0. A decay whose last digit would be
// 0 ends in 1 instead, so -0.0001234 gives -.00012341 and a missing decay gives .00000001. Epochs
// from 2000 on carry a 1 before the two year digits: 2024-01-01T06:00:00 is day 1 and a quarter,
// 124001.25000000.
const TextCase kTextCases[] = {
    {"eccentricity rounded on its digits", OmmField::kEccentricity, "0.00067035", &ElementSet::eccentricityText,
     "0006704"},
    {"eccentricity zero", OmmField::kEccentricity, "0", &ElementSet::eccentricityText, "0000000"},
    {"decay as an exponent", OmmField::kMeanMotionDot, "1.6E-7", &ElementSet::decayText, "_.00000016"},
    // A negative decay that rounds to zero keeps its sign, as a line writer's
    // %.8f gives it (-.00000000, read as -.00000001); a positive one has none.
    {"decay rounded to zero keeps its sign", OmmField::kMeanMotionDot, "-0.000000004", &ElementSet::decayText,
     "-.00000001"},
    {"decay of minus zero", OmmField::kMeanMotionDot, "-0", &ElementSet::decayText, "-.00000001"},
    {"decay of minus zero with a point", OmmField::kMeanMotionDot, "-0.0", &ElementSet::decayText, "-.00000001"},
    {"decay of minus zero with an exponent", OmmField::kMeanMotionDot, "-0E0", &ElementSet::decayText,
     "-.00000001"},
    {"decay of a small negative exponent", OmmField::kMeanMotionDot, "-3E-10", &ElementSet::decayText,
     "-.00000001"},
    {"decay of plus zero", OmmField::kMeanMotionDot, "+0.000000004", &ElementSet::decayText, "_.00000001"},
    {"decay with its last digit fixed", OmmField::kMeanMotionDot, "-0.0001234", &ElementSet::decayText,
     "-.00012341"},
    {"decay missing", OmmField::kMeanMotionDot, "", &ElementSet::decayText, "_.00000001"},
    {"angle rounded up", OmmField::kInclination, "98.92635", &ElementSet::inclinationText, "_98.9264"},
    {"angle below one", OmmField::kRaOfAscNode, "0.00005", &ElementSet::nodeText, "__0.0001"},
    {"angle of three digits", OmmField::kMeanAnomaly, "359.99994", &ElementSet::anomalyText, "359.9999"},
    {"negative zero angle", OmmField::kArgOfPericenter, "-0.00001", &ElementSet::perigeeText, "__0.0000"},
    {"mean motion", OmmField::kMeanMotion, "1.0027", &ElementSet::motionText, "_1.00270000"},
    {"mean motion rounded", OmmField::kMeanMotion, "15.721253915", &ElementSet::motionText, "15.72125392"},
    {"element set number", OmmField::kElementSetNo, "999", &ElementSet::elementSetText, "_999"},
    {"element set number missing", OmmField::kElementSetNo, "", &ElementSet::elementSetText, "___0"},
    {"element set number rounded", OmmField::kElementSetNo, "7.5", &ElementSet::elementSetText, "___8"},
    {"revolution number modulo 100000", OmmField::kRevAtEpoch, "1234567", &ElementSet::revText, "34567"},
    {"revolution number rounding to 100000", OmmField::kRevAtEpoch, "99999.5", &ElementSet::revText, "____0"},
    {"revolution number missing", OmmField::kRevAtEpoch, "", &ElementSet::revText, "____0"},
    {"a year before 2000", OmmField::kEpoch, "1998-01-01T00:00:00Z", &ElementSet::epochText, "98001.00000000"},
    {"a year from 2000 gets the 1", OmmField::kEpoch, "2024-01-01T06:00:00", &ElementSet::epochText,
     "124001.25000000"},
    {"catalog number below 100000", OmmField::kNoradCatId, "5", &ElementSet::catalogText, "00005"},
    {"catalog number as a decimal", OmmField::kNoradCatId, "2.5544E4", &ElementSet::catalogText, "25544"},
    {"catalog number 100000", OmmField::kNoradCatId, "100000", &ElementSet::catalogText, "100000"},
    {"catalog number past Alpha-5", OmmField::kNoradCatId, "999999999", &ElementSet::catalogText, "999999999"},
};

TEST(OmmElementSet, ValuesAreWrittenAsALineHoldsThem) {
  for (const auto& c : kTextCases) {
    SCOPED_TRACE(c.what);
    ElementSet set;
    ASSERT_TRUE(ommElementSet(issEntry({{c.field, c.value}}), set));
    EXPECT_EQ(set.*c.text, ::tleconv::testing::blanks(c.expected));
    expectValuesOfTheirTexts(set);
    EXPECT_TRUE(set.checksumOk);
  }
}

// In Alpha-5 the A stands for 10, so A5544 is 10 times 10000 plus 5544. The set must hold the
// number in plain digits whichever way it arrived.
TEST(OmmElementSet, ACatalogNumberFrom100000UpGivesTheSetOfItsAlpha5Lines) {
  ElementSet fromLines;
  cutElementSet({kIssName, patched(kIssLine1, 3, "A5544"), patched(kIssLine2, 3, "A5544")}, fromLines);
  ElementSet fromEntry;
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kNoradCatId, "105544"}}), fromEntry));
  expectSameSet(fromEntry, fromLines);
  EXPECT_EQ(fromEntry.catalogText, "105544");
}

struct RejectCase {
  const char* what;
  OmmField field;
  std::string value;  // empty: the field is missing
};

// The rounding cases sit just past a limit, where kLineEdges has neighbours just inside: a decay
// of -0.999999995 rounds to 1, while -.999999994 stays at .99999999. Unlike the other whole
// numbers, the catalog number is not rounded, so 25544.5 is refused while an element set number of
// 7.5 becomes 8. 2058 would share its two year digits with 1958.
const RejectCase kRejectCases[] = {
    {"no epoch", OmmField::kEpoch, ""},
    {"no mean motion", OmmField::kMeanMotion, ""},
    {"no eccentricity", OmmField::kEccentricity, ""},
    {"no inclination", OmmField::kInclination, ""},
    {"no node", OmmField::kRaOfAscNode, ""},
    {"no argument of perigee", OmmField::kArgOfPericenter, ""},
    {"no mean anomaly", OmmField::kMeanAnomaly, ""},
    {"no catalog number", OmmField::kNoradCatId, ""},
    {"a blank value", OmmField::kInclination, "   "},
    {"not a number", OmmField::kInclination, "51.6416 deg"},
    {"an optional value that is not a number", OmmField::kRevAtEpoch, "many"},
    {"eccentricity 1 once rounded", OmmField::kEccentricity, "0.99999995"},
    {"negative eccentricity", OmmField::kEccentricity, "-0.001"},
    {"angle 1000 once rounded", OmmField::kInclination, "999.99995"},
    {"negative angle", OmmField::kRaOfAscNode, "-1"},
    {"mean motion zero once rounded", OmmField::kMeanMotion, "0.000000004"},
    {"mean motion 100 once rounded", OmmField::kMeanMotion, "99.999999995"},
    {"negative mean motion", OmmField::kMeanMotion, "-15.5"},
    {"decay 1 in size once rounded", OmmField::kMeanMotionDot, "-0.999999995"},
    {"element set number 10000", OmmField::kElementSetNo, "10000"},
    {"negative element set number", OmmField::kElementSetNo, "-1"},
    {"negative revolution number", OmmField::kRevAtEpoch, "-5"},
    {"revolution number beyond any limit", OmmField::kRevAtEpoch, "1E400"},
    {"catalog number 0", OmmField::kNoradCatId, "0"},
    {"catalog number 1000000000", OmmField::kNoradCatId, "1000000000"},
    {"catalog number not whole", OmmField::kNoradCatId, "25544.5"},
    {"negative catalog number", OmmField::kNoradCatId, "-25544"},
    {"an exponent too large", OmmField::kMeanAnomaly, "1E99999999999999999999"},
    {"a year a line cannot hold", OmmField::kEpoch, "2058-01-01T00:00:00"},
    {"an epoch that is no date", OmmField::kEpoch, "2023-02-29T00:00:00"},
};

TEST(OmmElementSet, AnEntryThatDoesNotFitIsRejectedWithItsName) {
  for (const auto& c : kRejectCases) {
    SCOPED_TRACE(c.what);
    ElementSet set;
    EXPECT_FALSE(ommElementSet(issEntry({{c.field, c.value}}), set));
    // The name has to be filled in even when the entry is refused, so a caller can still say which
    // one it was.
    EXPECT_EQ(set.nameLine, "ISS (ZARYA)");
  }
}

TEST(OmmElementSet, AValueCutByItsReaderIsRejected) {
  OmmEntry entry = issEntry();
  // The text 15.72125391 is still a valid number, so the mark alone must cause the refusal: digits
  // lost from a number could change its value unnoticed.
  entry.markCut(OmmField::kMeanMotion);
  ElementSet set;
  EXPECT_FALSE(ommElementSet(entry, set));
  // A cut name is only shortened.
  entry = issEntry();
  entry.markCut(OmmField::kObjectName);
  EXPECT_TRUE(ommElementSet(entry, set));
}

struct NameCase {
  const char* what;
  std::string objectName;  // empty: missing
  std::string catalog;     // empty: missing
  bool accepted;
  std::string nameLine;
  std::string recordName;
};

const NameCase kNameCases[] = {
    {"a plain name", "AO-27", "22825", true, "AO-27", "AO-27"},
    {"cut to 14 characters for the record", "CAS-5A (FO-118) X", "54684", true, "CAS-5A (FO-118) X", "CAS-5A (FO-118"},
    {"characters of code page 437", "\u00c7a \u00e9t\u00e9 \u00e0 \u00b0", "5", true, "\x80" "a \x82t\x82 \x85 \xf8",
     "\x80" "a \x82t\x82 \x85 \xf8"},
    {"14 converted characters", std::string(7, 'A') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "5", true,
     "AAAAAAA\x82\x82\x82\x82\x82\x82\x82\x82", "AAAAAAA\x82\x82\x82\x82\x82\x82\x82"},
    {"characters it does not have", "\u20ac \u0416 \U0001F680", "5", true, "? ? ?", "? ? ?"},
    {"bytes that are no UTF-8", "A\xff\xc3(B\xe2\x82", "5", true, "A?\?(B?\?", "A?\?(B?\?"},
    {"control characters", "A\tB\r\nC\x1a", "5", true, "A?B??C?", "A?B??C?"},
    {"a 3LE-like name keeps its 0", "0 ATLAS CENTAUR", "5", true, "0 ATLAS CENTAUR", "0 ATLAS CENTAU"},
    {"a name like a line keeps itself", "1 25544U", "5", true, "1 25544U", "1 25544U"},
    {"trailing blanks stay", "AO-7  ", "7530", true, "AO-7  ", "AO-7  "},
    {"no name: the catalog number", "", "634", true, "00634", "00634"},
    {"no name: a number from 100000 up", "", "105544", true, "105544", "105544"},
    {"no name: a number in another spelling", "", " 6.34E2 ", true, "00634", "00634"},
    {"no name, a bad number: its spelling", "", " 12X ", false, "12X", ""},
    {"no name and no number", "", "", false, "", ""},
};

TEST(OmmElementSet, TheNameLineIsObjectNameInCodePage437) {
  for (const auto& c : kNameCases) {
    SCOPED_TRACE(c.what);
    ElementSet set;
    ASSERT_EQ(ommElementSet(issEntry({{OmmField::kObjectName, c.objectName}, {OmmField::kNoradCatId, c.catalog}}), set),
              c.accepted);
    EXPECT_EQ(set.nameLine, c.nameLine);
    // The record name is compared only for accepted entries; a refused one is held to its name
    // line alone.
    if (c.accepted) {
      EXPECT_EQ(set.recordName, c.recordName);
    }
  }
}

TEST(OmmElementSet, ANameIsCutTo255Bytes) {
  ElementSet set;
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, std::string(10'000, 'N')}}), set));
  EXPECT_EQ(set.nameLine, std::string(255, 'N'));
  // Counted in converted characters: 300 two-byte characters give 255 bytes.
  std::string accented;
  // These are 600 bytes in UTF-8, so a cut made before the conversion would leave only 127 whole
  // characters.
  for (int i = 0; i < 300; ++i) accented += "\u00e9";
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, accented}}), set));
  EXPECT_EQ(set.nameLine, std::string(255, '\x82'));
}

TEST(OmmElementSet, TheLastEntrysTextsDoNotLinger) {
  // A rejected entry after an accepted one and an accepted one after it.
  ElementSet set;
  // The longest name goes first, so that leftovers would show behind the shorter ones that follow.
  // The second entry is refused for its epoch yet must replace the name, and the third has no
  // name, so its catalog number must take the place of SHORT in both name fields.
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, std::string(300, 'L')}}), set));
  ASSERT_FALSE(ommElementSet(issEntry({{OmmField::kObjectName, "SHORT"}, {OmmField::kEpoch, "x"}}), set));
  EXPECT_EQ(set.nameLine, "SHORT");
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, ""}, {OmmField::kNoradCatId, "7"}}), set));
  EXPECT_EQ(set.nameLine, "00007");
  EXPECT_EQ(set.recordName, "00007");
}

}  // namespace
}  // namespace tleconv
