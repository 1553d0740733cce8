#include "omm/omm_element_set.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/code_page_437.h"
#include "base/errors.h"
#include "number_text/general_text.h"
#include "omm/blanks.h"
#include "omm/decimal_text.h"
#include "omm/omm_epoch.h"

namespace tleconv {
namespace {

constexpr std::uint64_t kMaxCatalogNumber = 999'999'999;

// A line's columns from `column` (1-based) on.
char* at(std::array<char, kLineLength>& line, std::size_t column) { return line.data() + column - 1; }

// A scaled value with `decimals` places right-aligned in `width` columns
// starting at `field`, blanks before it: 51.6416 as ___51.6416.
void putFixed(char* field, std::size_t width, std::uint64_t scaled, int decimals) {
  char* end = field + width;
  const std::uint64_t unit = kWholePowersOfTen[decimals];
  if (decimals > 0) {
    putDecimalDigits(end, scaled % unit, decimals);
    end -= decimals;
    *--end = '.';
  }
  const std::uint64_t whole = scaled / unit;
  putDecimalDigits(end, whole, decimalLength(whole));
}

// The catalog text: five digits with leading zeros below 100000, the decimal
// digits from there up.
void catalogText(std::uint64_t number, Text& text) {
  text.assign(static_cast<std::size_t>(std::max(5, decimalLength(number))), '0');
  putDecimalDigits(text.data() + text.size(), number, static_cast<int>(text.size()));
}

// How one value is read: its field, its decimals and the bound its rounded
// magnitude stays below.
struct ValueRule {
  OmmField field;
  int decimals;
  std::uint64_t limit;
  bool mayBeNegative;
};

constexpr ValueRule kEccentricity = {OmmField::kEccentricity, 7, 10'000'000, false};         // below 1
constexpr ValueRule kInclination = {OmmField::kInclination, 4, 10'000'000, false};           // below 1000
constexpr ValueRule kNode = {OmmField::kRaOfAscNode, 4, 10'000'000, false};
constexpr ValueRule kPerigee = {OmmField::kArgOfPericenter, 4, 10'000'000, false};
constexpr ValueRule kAnomaly = {OmmField::kMeanAnomaly, 4, 10'000'000, false};
constexpr ValueRule kMotion = {OmmField::kMeanMotion, 8, 10'000'000'000, false};             // below 100
constexpr ValueRule kDecay = {OmmField::kMeanMotionDot, 8, 100'000'000, true};               // below 1 in size
constexpr ValueRule kElementSetNumber = {OmmField::kElementSetNo, 0, 10'000, false};         // 0 to 9999
constexpr ValueRule kRevolution = {OmmField::kRevAtEpoch, 0, 1'000'000'000'000'000'000, false};

// Reads a value by its rule. A missing value is zero when `needed` is false
// and refuses the entry when it is true; so do a text that is no number and
// a value that does not fit.
bool readValue(const OmmEntry& entry, const ValueRule& rule, bool needed, RoundedDecimal& value) {
  value = {};
  if (entry.isCut(rule.field)) return false;
  const DecimalReading reading = readDecimal(entry.get(rule.field), rule.decimals, rule.limit, value);
  if (reading == DecimalReading::kBlank) return !needed;
  return reading == DecimalReading::kRounded && (rule.mayBeNegative || !value.negative);
}

// The catalog number: a whole number from 1 to 999999999, in any spelling.
bool readCatalogNumber(const OmmEntry& entry, std::uint64_t& number) {
  RoundedDecimal value;
  if (entry.isCut(OmmField::kNoradCatId)) return false;
  const DecimalReading reading =
      readDecimal(entry.get(OmmField::kNoradCatId), 0, kMaxCatalogNumber + 1, value, /*whole=*/true);
  number = value.scaled;
  return reading == DecimalReading::kRounded && !value.negative && number >= 1;
}

// The name line of an entry without OBJECT_NAME whose catalog number cannot
// be read: the NORAD_CAT_ID text as the file spells it, blanks around it
// dropped (empty when it is missing too).
void spelledCatalogNumber(const OmmEntry& entry, Text& nameLine) {
  const std::string_view spelled = trimBlanks(entry.get(OmmField::kNoradCatId));
  utf8ToCp437(spelled, kMaxNameLineLength, nameLine);
}

}  // namespace

bool ommElementSet(const OmmEntry& entry, LineWindow& window, ElementSet& set) {
  // The name line first: a rejected entry shows it too. OBJECT_NAME keeps
  // whatever it holds, "0 " or "1 " at its start included: OMM has no such
  // convention for name lines.
  std::uint64_t catalog = 0;
  const bool catalogRead = readCatalogNumber(entry, catalog);
  if (entry.has(OmmField::kObjectName)) {
    utf8ToCp437(entry.get(OmmField::kObjectName), kMaxNameLineLength, set.nameLine);
  } else if (catalogRead) {
    catalogText(catalog, set.nameLine);
  } else {
    spelledCatalogNumber(entry, set.nameLine);
  }

  std::array<char, 14> epoch;
  RoundedDecimal eccentricity, inclination, node, perigee, anomaly, motion, decay, elementSet, rev;
  const bool readable =
      catalogRead && ommEpochColumns(entry.get(OmmField::kEpoch), epoch) &&
      readValue(entry, kEccentricity, true, eccentricity) && readValue(entry, kInclination, true, inclination) &&
      readValue(entry, kNode, true, node) && readValue(entry, kPerigee, true, perigee) &&
      readValue(entry, kAnomaly, true, anomaly) && readValue(entry, kMotion, true, motion) &&
      motion.scaled > 0 && readValue(entry, kDecay, false, decay) &&
      readValue(entry, kElementSetNumber, false, elementSet) && readValue(entry, kRevolution, false, rev);
  if (!readable) return false;

  // Line 1: catalog number, classification, epoch, decay, the second
  // derivative and drag term as zeros, ephemeris type, element set number.
  std::array<char, kLineLength> line;
  line.fill(' ');
  *at(line, 1) = '1';
  putCatalogField(at(line, kCatalogColumn), catalog);
  *at(line, 8) = 'U';
  std::copy(epoch.begin(), epoch.end(), at(line, 19));
  *at(line, 34) = decay.negative ? '-' : ' ';
  *at(line, 35) = '.';
  putDecimalDigits(at(line, 44), decay.scaled, 8);
  std::copy_n(" 00000-0  00000-0 0", 19, at(line, 45));
  putFixed(at(line, 65), 4, elementSet.scaled, 0);
  *at(line, kLineLength) = lineCheckDigit({line.data(), kLineLength});
  window.line1.assign(line.data(), kLineLength);

  // Line 2: the angles, the eccentricity without its point, the mean motion
  // and the revolution number as a line holds it (modulo 100000).
  line.fill(' ');
  *at(line, 1) = '2';
  putCatalogField(at(line, kCatalogColumn), catalog);
  putFixed(at(line, 9), 8, inclination.scaled, 4);
  putFixed(at(line, 18), 8, node.scaled, 4);
  putDecimalDigits(at(line, 34), eccentricity.scaled, 7);
  putFixed(at(line, 35), 8, perigee.scaled, 4);
  putFixed(at(line, 44), 8, anomaly.scaled, 4);
  putFixed(at(line, 53), 11, motion.scaled, 8);
  putFixed(at(line, 64), 5, rev.scaled % 100'000, 0);
  *at(line, kLineLength) = lineCheckDigit({line.data(), kLineLength});
  window.line2.assign(line.data(), kLineLength);

  // The lines are cut as any set's; the name line, the catalog number and
  // the record name are the entry's own, and there are no check digits to
  // fail.
  cutLineFields(window.line1, window.line2, set);
  catalogText(catalog, set.catalogText);
  set.checksumOk = true;
  recordNameFor(set.nameLine, set.checksumOk, set.recordName);
  return true;
}

OmmSetReader::OmmSetReader(ElementFileKind kind, ByteSource& source) {
  switch (kind) {
    case ElementFileKind::kCsv:
      reader_ = makeCsvOmmReader(source);
      break;
    case ElementFileKind::kKvn:
      reader_ = makeKvnOmmReader(source);
      break;
    case ElementFileKind::kJson:
      reader_ = makeJsonOmmReader(source);
      break;
    case ElementFileKind::kXml:
      reader_ = makeXmlOmmReader(source);
      break;
    case ElementFileKind::kTwoLine:
    case ElementFileKind::kMalformedXml:
      raiseError(kInputPastEnd);
  }
}

void OmmSetReader::keepPlaces(std::size_t count) { places_.resize(count); }

SetKind OmmSetReader::readPending(std::size_t place, ElementSet&) {
  OmmEntry& entry = places_[place].entry;
  if (!reader_->nextEntry(entry)) return SetKind::kEndOfInput;
  entry.keepOwnTexts();  // the reader reads on before the entry is made
  return SetKind::kPending;
}

SetKind OmmSetReader::makePending(std::size_t place, ElementSet& set) {
  Place& kept = places_[place];
  const bool accepted = ommElementSet(kept.entry, kept.window, set);
  return accepted && kept.entry.isComplete() ? SetKind::kAccepted : SetKind::kRejected;
}

}  // namespace tleconv
