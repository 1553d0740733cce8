#include "omm/omm_element_set.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "support/element_fixtures.h"

namespace tleconv {
namespace {

using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::kIssName;

using Values = std::initializer_list<std::pair<OmmField, std::string>>;

// The worked example's set as an OMM entry, spelled as producers do.
OmmEntry issEntry(Values changes = {}) {
  OmmEntry entry;
  entry.set(OmmField::kObjectName, "ISS (ZARYA)");
  entry.set(OmmField::kNoradCatId, "25544");
  entry.set(OmmField::kEpoch, "2008-09-20T12:25:40.104192");
  entry.set(OmmField::kMeanMotion, "15.72125391");
  entry.set(OmmField::kEccentricity, ".0006703");
  entry.set(OmmField::kInclination, "51.6416");
  entry.set(OmmField::kRaOfAscNode, "247.4627");
  entry.set(OmmField::kArgOfPericenter, "1.305360E2");
  entry.set(OmmField::kMeanAnomaly, "325.0288");
  entry.set(OmmField::kElementSetNo, "292");
  entry.set(OmmField::kRevAtEpoch, "56353");
  entry.set(OmmField::kMeanMotionDot, "-2.182e-5");
  for (const auto& [field, text] : changes) entry.set(field, text);
  return entry;
}

// Every field of two sets, texts and values.
void expectSameSet(const ElementSet& a, const ElementSet& b) {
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

TEST(OmmElementSet, IsTheSetItsThreeLineSetGives) {
  ElementSet fromLines;
  cutElementSet({kIssName, kIssLine1, kIssLine2}, fromLines);
  LineWindow window;
  ElementSet fromEntry;
  ASSERT_TRUE(ommElementSet(issEntry(), window, fromEntry));
  expectSameSet(fromEntry, fromLines);
  // The lines made on the way carry their check digits.
  EXPECT_EQ(lineCheckDigit(window.line1), window.line1[68]);
  EXPECT_EQ(lineCheckDigit(window.line2), window.line2[68]);
}

struct TextCase {
  const char* what;
  OmmField field;
  std::string value;
  std::string ElementSet::*text;
  std::string expected;  // "_" for a blank
};

const TextCase kTextCases[] = {
    {"eccentricity rounded on its digits", OmmField::kEccentricity, "0.00067035", &ElementSet::eccentricityText,
     "0006704"},
    {"eccentricity zero", OmmField::kEccentricity, "0", &ElementSet::eccentricityText, "0000000"},
    {"decay as an exponent", OmmField::kMeanMotionDot, "1.6E-7", &ElementSet::decayText, "_.00000016"},
    {"decay rounded to zero has no sign", OmmField::kMeanMotionDot, "-0.000000004", &ElementSet::decayText,
     "_.00000001"},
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
    LineWindow window;
    ElementSet set;
    ASSERT_TRUE(ommElementSet(issEntry({{c.field, c.value}}), window, set));
    EXPECT_EQ(set.*c.text, ::tleconv::testing::blanks(c.expected));
    EXPECT_TRUE(set.checksumOk);
  }
}

TEST(OmmElementSet, ACatalogNumberFrom100000UpIsAlpha5InTheLines) {
  LineWindow window;
  ElementSet set;
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kNoradCatId, "105544"}}), window, set));
  EXPECT_EQ(window.line1.substr(0, 8), "1 A5544U");
  EXPECT_EQ(window.line2.substr(0, 8), "2 A5544 ");
  EXPECT_EQ(set.catalogText, "105544");
}

struct RejectCase {
  const char* what;
  OmmField field;
  std::string value;  // empty: the field is missing
};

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
    LineWindow window;
    ElementSet set;
    EXPECT_FALSE(ommElementSet(issEntry({{c.field, c.value}}), window, set));
    EXPECT_EQ(set.nameLine, "ISS (ZARYA)");
  }
}

TEST(OmmElementSet, AValueCutByItsReaderIsRejected) {
  OmmEntry entry = issEntry();
  entry.markCut(OmmField::kMeanMotion);
  LineWindow window;
  ElementSet set;
  EXPECT_FALSE(ommElementSet(entry, window, set));
  // A cut name is only shortened.
  entry = issEntry();
  entry.markCut(OmmField::kObjectName);
  EXPECT_TRUE(ommElementSet(entry, window, set));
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
    LineWindow window;
    ElementSet set;
    ASSERT_EQ(ommElementSet(issEntry({{OmmField::kObjectName, c.objectName}, {OmmField::kNoradCatId, c.catalog}}),
                            window, set),
              c.accepted);
    EXPECT_EQ(set.nameLine, c.nameLine);
    if (c.accepted) {
      EXPECT_EQ(set.recordName, c.recordName);
    }
  }
}

TEST(OmmElementSet, ANameIsCutTo255Bytes) {
  LineWindow window;
  ElementSet set;
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, std::string(10'000, 'N')}}), window, set));
  EXPECT_EQ(set.nameLine, std::string(255, 'N'));
  // Counted in converted characters: 300 two-byte characters give 255 bytes.
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += "\u00e9";
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, accented}}), window, set));
  EXPECT_EQ(set.nameLine, std::string(255, '\x82'));
}

TEST(OmmElementSet, TheLastEntrysTextsDoNotLinger) {
  // A rejected entry after an accepted one and an accepted one after it.
  LineWindow window;
  ElementSet set;
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, std::string(300, 'L')}}), window, set));
  ASSERT_FALSE(ommElementSet(issEntry({{OmmField::kObjectName, "SHORT"}, {OmmField::kEpoch, "x"}}), window, set));
  EXPECT_EQ(set.nameLine, "SHORT");
  ASSERT_TRUE(ommElementSet(issEntry({{OmmField::kObjectName, ""}, {OmmField::kNoradCatId, "7"}}), window, set));
  EXPECT_EQ(set.nameLine, "00007");
  EXPECT_EQ(set.recordName, "00007");
}

}  // namespace
}  // namespace tleconv
