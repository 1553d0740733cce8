#include "omm/decimal_text.h"

#include <algorithm>

#include "number_text/general_text.h"
#include "omm/blanks.h"

namespace tleconv {
namespace {

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Exponents are kept within this bound while they are read: any value with
// a non-zero digit and so large an exponent is far beyond every limit, and
// with a negative one rounds to zero.
constexpr std::int64_t kExponentBound = 1'000'000'000'000;

// Whole numbers of up to 19 digits fit; 10^18 is the largest limit.
constexpr std::int64_t kMostScaledDigits = 19;

// The significant digits kept while the text is read: the scaled value's
// digits and the one after them that decides the rounding, never more.
constexpr std::int64_t kKeptDigits = kMostScaledDigits + 1;

}  // namespace

DecimalReading readDecimal(std::string_view text, int decimals, std::uint64_t limit,
                           RoundedDecimal& rounded, bool whole) {
  rounded = {};
  text = trimBlanksAndLineEnds(text);
  if (text.empty()) return DecimalReading::kBlank;

  // Step 1: the spelling (sign, integer digits, point, fraction digits,
  // exponent; nothing else may follow), read in one pass. The digits form
  // one string D (integer digits, then fraction digits); on the way, D's
  // leading zeros are counted, its first significant digits kept, and the
  // place of its last non-zero digit noted.
  const char* at = text.data();
  const char* const end = at + text.size();
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  std::uint8_t significant[kKeptDigits];  // D's first significant digits
  std::uint64_t leading = 0;      // the number the first kMostScaledDigits of them spell
  std::int64_t leadingZeros = 0;  // D's zeros before its first other digit
  std::int64_t count = 0;         // D's digits from its first non-zero one on
  std::int64_t lastNonZero = -1;  // the place of the last of them that is not a zero
  std::int64_t integerCount = 0;
  bool anyDigit = false;
  auto takeDigits = [&] {
    const char* const start = at;
    if (count == 0) {
      while (at != end && *at == '0') ++at;
      leadingZeros += at - start;
    }
    for (; at != end; ++at) {
      const auto digit = static_cast<std::uint8_t>(*at - '0');
      if (digit > 9) break;
      if (count < kKeptDigits) significant[count] = digit;
      if (count < kMostScaledDigits) leading = leading * 10 + digit;
      if (digit != 0) lastNonZero = count;
      ++count;
    }
    anyDigit = anyDigit || at != start;
    return at - start;
  };
  integerCount = takeDigits();
  if (at != end && *at == '.') {
    ++at;
    takeDigits();
  }
  if (!anyDigit) return DecimalReading::kNotNumber;
  std::int64_t exponent = 0;
  if (at != end && (*at == 'E' || *at == 'e')) {
    ++at;
    bool exponentNegative = false;
    if (at != end && (*at == '+' || *at == '-')) exponentNegative = *at++ == '-';
    if (at == end || !isDigit(*at)) return DecimalReading::kNotNumber;
    for (; at != end && isDigit(*at); ++at) exponent = std::min(kExponentBound, exponent * 10 + (*at - '0'));
    if (exponentNegative) exponent = -exponent;
  }
  if (at != end) return DecimalReading::kNotNumber;

  // Step 2: `point`, the number of D's significant digits before the
  // decimal point (negative when zeros stand between the point and the first
  // of them).
  if (count == 0) return DecimalReading::kRounded;  // zero, whatever its exponent
  const std::int64_t point = integerCount + exponent - leadingZeros;

  // Step 3: the scaled value's whole part is the first `kept` significant
  // digits (zeros beyond D's end); the digit after them decides the rounding.
  const std::int64_t kept = point + decimals;
  if (kept > kMostScaledDigits) return DecimalReading::kTooLarge;
  // Every digit after the point must be a zero, and there must be one
  // before it.
  if (whole && (point <= 0 || lastNonZero >= point)) return DecimalReading::kNotWhole;
  std::uint64_t scaled = 0;
  if (kept > 0) {
    const std::int64_t spelled = std::min(count, kMostScaledDigits);  // the digits `leading` holds
    scaled = kept >= spelled ? leading * kWholePowersOfTen[kept - spelled] : leading / kWholePowersOfTen[spelled - kept];
  }
  if (kept >= 0 && kept < count && significant[kept] >= 5) ++scaled;  // half away from zero
  if (scaled >= limit) return DecimalReading::kTooLarge;
  rounded.scaled = scaled;
  rounded.negative = negative && scaled != 0;
  return DecimalReading::kRounded;
}

}  // namespace tleconv
