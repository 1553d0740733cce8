#include "omm/decimal_text.h"

#include "omm/blanks.h"

#include <algorithm>

namespace tleconv {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - start;
}

// Exponents are kept within this bound while they are read: any value with
// a non-zero digit and so large an exponent is far beyond every limit, and
// with a negative one rounds to zero.
constexpr std::int64_t kExponentBound = 1'000'000'000'000;

// Whole numbers of up to 19 digits fit; 10^18 is the largest limit.
constexpr std::int64_t kMostScaledDigits = 19;

}  // namespace

DecimalReading readDecimal(std::string_view text, int decimals, std::uint64_t limit,
                           RoundedDecimal& rounded, bool whole) {
  rounded = {};
  text = trimBlanksAndLineEnds(text);
  if (text.empty()) return DecimalReading::kBlank;

  // Step 1: the spelling. sign, integer digits, point, fraction digits,
  // exponent; nothing else may follow.
  std::size_t at = 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  const std::string_view integer = text.substr(at, digitsFrom(text, at));
  at += integer.size();
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    fraction = text.substr(at + 1, digitsFrom(text, at + 1));
    at += 1 + fraction.size();
  }
  if (integer.empty() && fraction.empty()) return DecimalReading::kNotNumber;
  std::int64_t exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool exponentNegative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponentNegative = text[at++] == '-';
    const std::size_t count = digitsFrom(text, at);
    if (count == 0) return DecimalReading::kNotNumber;
    for (std::size_t i = 0; i < count; ++i) {
      exponent = std::min(kExponentBound, exponent * 10 + (text[at + i] - '0'));
    }
    at += count;
    if (exponentNegative) exponent = -exponent;
  }
  if (at != text.size()) return DecimalReading::kNotNumber;

  // Step 2: the digits as one string D (integer digits, then fraction
  // digits) without its leading zeros, and `point`, the number of D's digits
  // before the decimal point (negative when zeros stand between the point and
  // D's first digit). The digit at index i is read in place.
  const std::int64_t integerCount = static_cast<std::int64_t>(integer.size());
  const std::int64_t total = integerCount + static_cast<std::int64_t>(fraction.size());
  auto digit = [&](std::int64_t i) {
    return i < integerCount ? integer[static_cast<std::size_t>(i)]
                            : fraction[static_cast<std::size_t>(i - integerCount)];
  };
  std::int64_t first = 0;
  while (first < total && digit(first) == '0') ++first;
  if (first == total) return DecimalReading::kRounded;  // zero, whatever its exponent
  const std::int64_t point = integerCount + exponent - first;

  // Step 3: the scaled value's whole part is D's first `kept` digits (zeros
  // beyond D's end); the digit after them decides the rounding.
  const std::int64_t kept = point + decimals;
  if (kept > kMostScaledDigits) return DecimalReading::kTooLarge;
  const std::int64_t count = total - first;
  if (whole) {
    // Every digit after the point must be a zero, and there must be one
    // before it.
    if (point <= 0) return DecimalReading::kNotWhole;
    for (std::int64_t i = point; i < count; ++i) {
      if (digit(first + i) != '0') return DecimalReading::kNotWhole;
    }
  }
  std::uint64_t scaled = 0;
  for (std::int64_t i = 0; i < kept; ++i) {
    scaled = scaled * 10 + static_cast<std::uint64_t>(i < count ? digit(first + i) - '0' : 0);
  }
  if (kept >= 0 && kept < count && digit(first + kept) >= '5') ++scaled;  // half away from zero
  if (scaled >= limit) return DecimalReading::kTooLarge;
  rounded.scaled = scaled;
  rounded.negative = negative && scaled != 0;
  return DecimalReading::kRounded;
}

}  // namespace tleconv
