#include "elements/two_line_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/extended.h"
#include "number_text/digit_lanes.h"
#include "number_text/parse_number.h"
#include "number_text/short_field.h"

namespace tleconv {
namespace {

constexpr int kLastPrefixedYear = 57;  // years 00 to 57 are 2000 to 2057

// The cut of middlePart without a new text: from column `start`, at most n
// characters, never past the end.
std::string_view columns(std::string_view line, std::size_t start, std::size_t n) {
  if (start > line.size()) return {};
  return line.substr(start - 1, n);
}

// The catalog field, columns 3 to 7.
std::string_view catalogField(std::string_view line) { return columns(line, kCatalogColumn, kCatalogWidth); }

// Whether parseNumber of a field gives other than zero. A field of digits
// alone (a catalog number as a line holds it) reads as the whole number they
// spell, which is zero only when every digit is; any other field is parsed.
bool readsAsNonZero(std::string_view field) {
  if (field.size() == kCatalogWidth) {
    // The usual field: five digits, looked at at once.
    const ShortTextLanes lanes(field.data(), kCatalogWidth);
    if (lanes.digits() == lanes.textLanes()) return lanes.equalTo('0') != lanes.textLanes();
  }
  bool anyNonZero = false;
  for (const char c : field) {
    if (c < '0' || c > '9') return parseNumber(field) != 0;
    anyNonZero |= c != '0';
  }
  return anyNonZero;  // also false for an empty field, as parseNumber's 0
}

// Whether a catalog field may be in the Alpha-5 form, which starts with an
// upper-case letter: the digits and blanks of the usual field never are.
bool mayBeAlphaFive(std::string_view field) { return !field.empty() && field[0] >= 'A'; }

// Catalog number columns 3 to 7 that read as a number other than zero, or
// that hold a number of 100000 and up in the Alpha-5 form.
bool hasCatalogNumber(std::string_view line) {
  const std::string_view field = catalogField(line);
  return (mayBeAlphaFive(field) && isAlphaFiveCatalog(field)) || readsAsNonZero(field);
}

// A line 1 followed by a line 2, each with a catalog number.
bool lineOneAndTwo(std::string_view line1, std::string_view line2) {
  return line1.starts_with("1 ") && line2.starts_with("2 ") && hasCatalogNumber(line1) && hasCatalogNumber(line2);
}

bool synchronised(const LineWindow& window) { return lineOneAndTwo(window.line1, window.line2); }

// parseNumber of a field's text, which most often has the field's width,
// stored in double precision. Only a store that is not finite can have
// recorded a failure, which is then raised at once.
template <std::size_t width>
[[gnu::always_inline]] inline double parseToDouble(std::string_view text) {
  const double value = storeDouble(parseNumberOfWidth<width>(text));
  if (!std::isfinite(value)) [[unlikely]]
    checkFloat();
  return value;
}

// The field of `width` characters at `column` into the text. A text that
// already has the field's length (the last set's field, as a rule) takes the
// bytes in place, a fixed number of them; any other is assigned.
template <std::size_t width>
void cutField(std::string_view line, std::size_t column, Text& text) {
  if (line.size() >= column - 1 + width && text.size() == width) [[likely]] {
    std::memcpy(text.data(), line.data() + column - 1, width);
  } else {
    text.assign(columns(line, column, width));
  }
}

// Fills the window with three fresh pieces; false at the end of the input.
// When the first two pieces already are a line 1 and a line 2, they are the
// set, without a name line (the window's name line is then empty), and no
// third piece is read: a file of line 1, line 2, line 1, line 2, ... gives
// every set, the last one too.
bool fillWindow(FieldSource& source, LineWindow& window) {
  if (source.exhausted()) return false;
  source.nextField(window.nameLine);
  if (source.exhausted()) return false;
  source.nextField(window.line1);
  if (lineOneAndTwo(window.nameLine, window.line1)) {
    std::swap(window.line1, window.line2);
    std::swap(window.nameLine, window.line1);
    window.nameLine.clear();
    return true;
  }
  if (source.exhausted()) return false;
  source.nextField(window.line2);
  return true;
}

// Line 1 becomes the name line, line 2 becomes line 1, a new piece line 2;
// false at the end of the input.
bool slide(FieldSource& source, LineWindow& window) {
  std::swap(window.nameLine, window.line1);
  std::swap(window.line1, window.line2);
  if (source.exhausted()) return false;
  source.nextField(window.line2);
  return true;
}

// parseNumber of the epoch field's first two characters: two digits are the
// year they spell; anything else is parsed.
Extended epochYear(std::string_view field) {
  if (field.size() >= 2 && field[0] >= '0' && field[0] <= '9' && field[1] >= '0' && field[1] <= '9') {
    return (field[0] - '0') * 10 + (field[1] - '0');
  }
  return parseNumber(field.substr(0, 2));
}

void cutEpoch(std::string_view line1, Text& epochText) {
  constexpr std::size_t kColumn = 19;
  constexpr std::size_t kWidth = 14;
  const std::string_view field = columns(line1, kColumn, kWidth);
  // Years 00 to 57 (57 included) get the "1" in front: 08264.5 is 108264.5.
  const bool prefixed = epochYear(field) <= kLastPrefixedYear;
  if (field.size() == kWidth && epochText.size() == kWidth + prefixed) [[likely]] {
    epochText[0] = '1';  // overwritten by the field when there is no prefix
    std::memcpy(epochText.data() + prefixed, field.data(), kWidth);
  } else {
    epochText.clear();
    if (prefixed) epochText.push_back('1');
    epochText.append(field);
  }
  // Blanks at positions 2 to 6, counted after any prefix, become zeros.
  for (std::size_t i = 1; i < 6 && i < epochText.size(); ++i) {
    if (epochText[i] == ' ') epochText[i] = '0';
  }
}

void cutDecay(std::string_view line1, Text& decayText) {
  cutField<10>(line1, 34, decayText);
  // A last digit 0 becomes 1: _.00000000 reads as _.00000001.
  if (decayText.back() == '0') decayText.back() = '1';
}

// The catalog text of line 1: the field as it stands, or the decoded number
// of an Alpha-5 field (A0001 is 100001).
void cutCatalog(std::string_view line1, Text& catalogText) {
  const std::string_view field = catalogField(line1);
  if (!mayBeAlphaFive(field) || !isAlphaFiveCatalog(field)) {
    cutField<kCatalogWidth>(line1, kCatalogColumn, catalogText);
    return;
  }
  decodeAlphaFive(field, catalogText);
}

// The name line and catalog text of a synchronised window, which every set
// carries, rejected or not.
void cutNameAndCatalog(const LineViews& window, ElementSet& set) {
  cutCatalog(window.line1, set.catalogText);
  nameLineFor(window.nameLine, set.catalogText, set.nameLine);
}

}  // namespace

void nameLineFor(std::string_view nameLine, std::string_view catalogText, Text& name) {
  if (nameLine.starts_with("0 ")) {
    nameLine.remove_prefix(2);  // the name line of a 3LE file
  } else if (nameLine.starts_with("1 ") || nameLine.starts_with("2 ")) {
    nameLine = {};  // a line of a set, not a name
  }
  if (nameLine.empty()) {
    const std::size_t first = catalogText.find_first_not_of(' ');
    nameLine = first == std::string_view::npos ? std::string_view() : catalogText.substr(first);
  }
  name.assign(nameLine);
}

void cutLineFields(std::string_view line1, std::string_view line2, ElementSet& set) {
  cutEpoch(line1, set.epochText);
  cutDecay(line1, set.decayText);
  cutField<4>(line1, 65, set.elementSetText);
  cutField<8>(line2, 9, set.inclinationText);
  cutField<8>(line2, 18, set.nodeText);
  cutField<7>(line2, 27, set.eccentricityText);
  cutField<8>(line2, 35, set.perigeeText);
  cutField<8>(line2, 44, set.anomalyText);
  cutField<11>(line2, 53, set.motionText);
  cutField<5>(line2, 64, set.revText);

  // A failure still pending from before is raised before any value is
  // stored; after that only the stores record one, each raised at once.
  checkFloat();
  // (An epoch text is 15 bytes with its "1", 14 without.)
  set.epoch = set.epochText.size() == 15 ? parseToDouble<15>(set.epochText) : parseToDouble<14>(set.epochText);
  set.decay = storeSingle(parseNumberOfWidth<10>(set.decayText));
  if (!std::isfinite(set.decay)) [[unlikely]]
    checkFloat();
  set.elementSet = parseToDouble<4>(set.elementSetText);
  set.inclination = parseToDouble<8>(set.inclinationText);
  set.node = parseToDouble<8>(set.nodeText);
  // The eccentricity's digits divided by ten once per digit, each quotient
  // stored in double precision: 0006703 gives 0.0006703000000000001.
  // (A finite value divided by ten stays finite.)
  double eccentricity = parseToDouble<7>(set.eccentricityText);
  if (set.eccentricityText.size() == 7) [[likely]] {
    for (int i = 0; i < 7; ++i) eccentricity = storedTenth(eccentricity);
  } else {
    for (std::size_t i = 0; i < set.eccentricityText.size(); ++i) eccentricity = storedTenth(eccentricity);
  }
  set.eccentricity = eccentricity;
  set.perigee = parseToDouble<8>(set.perigeeText);
  set.anomaly = parseToDouble<8>(set.anomalyText);
  set.motion = parseToDouble<11>(set.motionText);
  set.rev = parseToDouble<5>(set.revText);
}

void nameAndCheck(const LineViews& window, ElementSet& set) {
  const std::string_view line1 = window.line1;
  const std::string_view line2 = window.line2;
  cutNameAndCatalog(window, set);
  set.checksumOk = lineCheckDigit(line1) == line1[kLineLength - 1] && lineCheckDigit(line2) == line2[kLineLength - 1];
  recordNameFor(set.nameLine, set.checksumOk, set.recordName);
}

void cutElementSet(const LineViews& window, ElementSet& set) {
  nameAndCheck(window, set);
  cutLineFields(window.line1, window.line2, set);
}

char lineCheckDigit(std::string_view line) {
  // The sum needs no parsing: parseNumber of a single byte is its digit
  // value. The sum is at most 68 x 9 = 612, a whole number whose general
  // text ends in its units digit.
  return static_cast<char>('0' + lineChecksumSum(line.substr(0, kLineLength - 1)) % 10);
}

SetKind ElementSetReader::readPending(std::size_t place, ElementSet& set) {
  SetKind kind;
  if (readPeeked(place, kind, set)) return kind;
  FieldSource& source = source_;
  LineWindow& window = window_;
  if (!fillWindow(source, window)) return SetKind::kEndOfInput;
  while (!synchronised(window)) {
    if (!slide(source, window)) return SetKind::kEndOfInput;
  }
  return keepSynchronised(place, {window.nameLine, window.line1, window.line2}, set);
}

bool ElementSetReader::readPeeked(std::size_t place, SetKind& kind, ElementSet& set) {
  // The window's first steps on the pieces as they lie: two that are a set
  // without a name line, or a name line and a set; anything else (fewer
  // pieces, a slide) is left to the window.
  std::string_view pieces[3];
  const std::size_t count = source_.peekPieces(pieces, 3);
  LineViews lines;
  std::size_t used;
  if (count >= 2 && lineOneAndTwo(pieces[0], pieces[1])) {
    lines = {{}, pieces[0], pieces[1]};
    used = 2;
  } else if (count == 3 && lineOneAndTwo(pieces[1], pieces[2])) {
    lines = {pieces[0], pieces[1], pieces[2]};
    used = 3;
  } else {
    return false;
  }
  kind = keepSynchronised(place, lines, set);
  source_.takePeekedPieces(pieces, used);
  return true;
}

SetKind ElementSetReader::keepSynchronised(std::size_t place, const LineViews& lines, ElementSet& set) {
  if (lines.line1.size() != kLineLength || lines.line2.size() != kLineLength) {
    cutNameAndCatalog(lines, set);
    return SetKind::kRejected;
  }
  keepPending(place, lines);
  return SetKind::kPending;
}

SetKind ElementSetReader::makePending(std::size_t place, ElementSet& set, SetMaking*) {
  cutElementSet(pendingLines(place), set);
  return SetKind::kAccepted;
}

void ElementSetReader::keepPlaces(std::size_t count) {
  pending_.assign(count * kPlaceBytes, 0);
  longNames_.assign(count, Text());
}

void ElementSetReader::keepPending(std::size_t place, const LineViews& lines) {
  char* const kept = pending_.data() + place * kPlaceBytes;
  std::memcpy(kept, lines.line1.data(), kLineLength);
  std::memcpy(kept + kLineLength, lines.line2.data(), kLineLength);
  const std::size_t nameBytes = lines.nameLine.size();
  if (nameBytes <= kPlaceNameBytes) {
    if (nameBytes > 0) std::memcpy(kept + 2 * kLineLength + 2, lines.nameLine.data(), nameBytes);
  } else {
    longNames_[place] = lines.nameLine;
  }
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(nameBytes, kPlaceNameBytes + 1));
  std::memcpy(kept + 2 * kLineLength, &length, 2);
}

LineViews ElementSetReader::pendingLines(std::size_t place) const {
  const char* const kept = pending_.data() + place * kPlaceBytes;
  std::uint16_t length;
  std::memcpy(&length, kept + 2 * kLineLength, 2);
  const std::string_view name = length <= kPlaceNameBytes ? std::string_view(kept + 2 * kLineLength + 2, length)
                                                          : std::string_view(longNames_[place]);
  return {name, {kept, kLineLength}, {kept + kLineLength, kLineLength}};
}

}  // namespace tleconv
