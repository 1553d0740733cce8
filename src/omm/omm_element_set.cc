#include "omm/omm_element_set.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/code_page_437.h"
#include "base/errors.h"
#include "base/extended.h"
#include "number_text/digit_pairs.h"
#include "number_text/general_text.h"
#include "omm/blanks.h"
#include "omm/decimal_text.h"
#include "omm/omm_epoch.h"

namespace tleconv {
namespace {

constexpr std::uint64_t kMaxCatalogNumber = 999'999'999;

// `whole` right-aligned in the `Width` bytes from `field` on, blanks before
// it (zero as "0"); it fits them.
template <int Width>
inline void putRightAligned(char* field, std::uint64_t whole) {
  field[Width - 1] = static_cast<char>('0' + whole % 10);
  for (int i = Width - 2; i >= 0; --i) {
    whole /= 10;
    field[i] = whole != 0 ? static_cast<char>('0' + whole % 10) : ' ';
  }
}

// A text of `width` bytes to write over.
inline char* textOfWidth(Text& text, std::size_t width) {
  text.resize(width);
  return text.data();
}

// A scaled value with `Decimals` places as a field of `Width` columns holds
// it, blanks before it: 516416 with 4 places in 8 columns is ___51.6416.
template <int Width, int Decimals>
void putFixed(Text& text, std::uint64_t scaled) {
  char* const field = textOfWidth(text, Width);
  constexpr std::uint64_t kUnit = kWholePowersOfTen[Decimals];
  putDigitPairs<Decimals>(field + Width, scaled % kUnit);
  field[Width - Decimals - 1] = '.';
  putRightAligned<Width - Decimals - 1>(field, scaled / kUnit);
}

// parseNumber of a field that holds `scaled` with `decimals` digits after
// its point, stored in double precision. The field's digits spell `scaled`
// (its blanks and zeros in front add nothing), so parseNumber's one rounding
// is that of scaled / 10^decimals in the extended format, or zero.
double fieldValue(std::uint64_t scaled, int decimals) {
  return storeDouble(static_cast<Extended>(scaled) / powerOfTen(decimals));
}

// The catalog text: five digits with leading zeros below 100000, the decimal
// digits from there up.
void catalogText(std::uint64_t number, Text& text) {
  if (number < 100'000) {
    putDigitPairs<5>(textOfWidth(text, 5) + 5, number);
    return;
  }
  const int width = decimalLength(number);
  putDigitPairs(textOfWidth(text, static_cast<std::size_t>(width)) + width, number, width);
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
// a value that does not fit. A value that may not be negative may still be
// a negative zero (-0, or -0.00004 at four decimals), which is zero.
bool readValue(const OmmEntry& entry, const ValueRule& rule, bool needed, RoundedDecimal& value) {
  value = {};
  if (entry.isCut(rule.field)) return false;
  const DecimalReading reading = readDecimal(entry.get(rule.field), rule.decimals, rule.limit, value);
  if (reading == DecimalReading::kBlank) return !needed;
  if (reading != DecimalReading::kRounded) return false;
  if (value.negative && !rule.mayBeNegative) {
    if (value.scaled != 0) return false;
    value.negative = false;
  }
  return true;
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

// Runs a step of the file's reader. A 62 of the reader's own, which says
// nothing more, is raised again as the file of the kind being malformed.
template <typename Step>
auto readerStep(ElementFileKind kind, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const RaisedError& error) {
    if (error.number() != kInputPastEnd || error.systemCode() != 0 || !error.causeText().empty()) throw;
    raiseErrorBecause(kInputPastEnd, malformedText(kind));
  }
}

}  // namespace

bool ommElementSet(const OmmEntry& entry, ElementSet& set) {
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

  OmmEpoch epoch;
  RoundedDecimal eccentricity, inclination, node, perigee, anomaly, motion, decay, elementSet, rev;
  const bool readable =
      catalogRead && readOmmEpoch(entry.get(OmmField::kEpoch), epoch) &&
      readValue(entry, kEccentricity, true, eccentricity) && readValue(entry, kInclination, true, inclination) &&
      readValue(entry, kNode, true, node) && readValue(entry, kPerigee, true, perigee) &&
      readValue(entry, kAnomaly, true, anomaly) && readValue(entry, kMotion, true, motion) &&
      motion.scaled > 0 && readValue(entry, kDecay, false, decay) &&
      readValue(entry, kElementSetNumber, false, elementSet) && readValue(entry, kRevolution, false, rev);
  if (!readable) return false;
  checkFloat();  // a failure still pending from before is raised here, as at any set's first value

  // Each field as the standard line would hold it and as a line's field is
  // cut: the texts in their columns' widths, each value parseNumber of its
  // text, stored.

  // The epoch, YYDDD.DDDDDDDD, with the "1" in front for 2000 to 2057 (years
  // 00 to 57): 08264.5 is 108264.5. Its digits are all there, so no blank
  // becomes a zero.
  const bool prefixed = epoch.year >= 2000;
  char* text = textOfWidth(set.epochText, prefixed ? 15 : 14);
  if (prefixed) *text++ = '1';
  putDigitPairs<2>(text + 2, static_cast<std::uint64_t>(epoch.year % 100));
  putDigitPairs<3>(text + 5, static_cast<std::uint64_t>(epoch.dayOfYear));
  text[5] = '.';
  putDigitPairs<8>(text + 14, static_cast<std::uint64_t>(epoch.units));
  const std::uint64_t epochDigits = (prefixed ? 10'000'000'000'000 : 0) +
                                    static_cast<std::uint64_t>(epoch.year % 100) * 100'000'000'000 +
                                    static_cast<std::uint64_t>(epoch.dayOfYear) * 100'000'000 +
                                    static_cast<std::uint64_t>(epoch.units);
  set.epoch = fieldValue(epochDigits, 8);

  // The decay, sign or blank, point and eight digits, its last digit 0 made
  // 1: _.00000000 reads as _.00000001, never zero, and a negative value that
  // rounds to zero, written -.00000000 by a line writer, as -.00000001.
  const std::uint64_t decayDigits = decay.scaled % 10 == 0 ? decay.scaled + 1 : decay.scaled;
  text = textOfWidth(set.decayText, 10);
  text[0] = decay.negative ? '-' : ' ';
  text[1] = '.';
  putDigitPairs<8>(text + 10, decayDigits);
  const Extended decayValue = static_cast<Extended>(decayDigits) / powerOfTen(8);
  set.decay = storeSingle(decay.negative ? -decayValue : decayValue);

  // The element set number, right-aligned in four columns.
  text = textOfWidth(set.elementSetText, 4);
  putRightAligned<4>(text, elementSet.scaled);
  set.elementSet = static_cast<double>(elementSet.scaled);

  putFixed<8, 4>(set.inclinationText, inclination.scaled);
  set.inclination = fieldValue(inclination.scaled, 4);
  putFixed<8, 4>(set.nodeText, node.scaled);
  set.node = fieldValue(node.scaled, 4);

  // The eccentricity's seven digits without their point, divided by ten
  // once per digit, each quotient stored in double precision: 0006703 gives
  // 0.0006703000000000001.
  putDigitPairs<7>(textOfWidth(set.eccentricityText, 7) + 7, eccentricity.scaled);
  double eccentricityValue = static_cast<double>(eccentricity.scaled);
  for (int digit = 0; digit < 7; ++digit) {
    eccentricityValue = storedTenth(eccentricityValue);
  }
  set.eccentricity = eccentricityValue;

  putFixed<8, 4>(set.perigeeText, perigee.scaled);
  set.perigee = fieldValue(perigee.scaled, 4);
  putFixed<8, 4>(set.anomalyText, anomaly.scaled);
  set.anomaly = fieldValue(anomaly.scaled, 4);
  putFixed<11, 8>(set.motionText, motion.scaled);
  set.motion = fieldValue(motion.scaled, 8);

  // The revolution number as a line holds it, modulo 100000, right-aligned
  // in five columns.
  const std::uint64_t revolution = rev.scaled % 100'000;
  text = textOfWidth(set.revText, 5);
  putRightAligned<5>(text, revolution);
  set.rev = static_cast<double>(revolution);

  // The catalog number and the record name are the entry's own, and there
  // are no check digits to fail.
  catalogText(catalog, set.catalogText);
  set.checksumOk = true;
  recordNameFor(set.nameLine, set.checksumOk, set.recordName);
  return true;
}

OmmSetReader::OmmSetReader(ElementFileKind kind, std::unique_ptr<OmmReader> reader)
    : kind_(kind), reader_(std::move(reader)) {}

void OmmSetReader::keepPlaces(std::size_t count) { places_.resize(count); }

SetKind OmmSetReader::readPending(std::size_t place, ElementSet&) {
  Place& pending = places_[place];
  const OmmReader::Taking taking = readerStep(kind_, [&] { return reader_->takeEntry(pending.entry, pending.taken); });
  if (taking == OmmReader::Taking::kEnd) return SetKind::kEndOfInput;
  pending.isTaken = taking == OmmReader::Taking::kTaken;
  if (!pending.isTaken) pending.entry.keepOwnTexts();  // the reader reads on before the entry is made
  return SetKind::kPending;
}

SetKind OmmSetReader::makePending(std::size_t place, ElementSet& set, SetMaking* making) {
  Place& pending = places_[place];
  if (pending.isTaken) readerStep(kind_, [&] { reader_->readTaken(pending.taken, making, pending.entry); });
  const bool accepted = ommElementSet(pending.entry, set);
  return accepted && pending.entry.isComplete() ? SetKind::kAccepted : SetKind::kRejected;
}

}  // namespace tleconv
