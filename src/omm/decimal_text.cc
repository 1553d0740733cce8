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

// The end of the digits from `at` on.
const char* digitsEnd(const char* at, const char* end) {
  while (at != end && isDigit(*at)) ++at;
  return at;
}

// The digits of a number as written, D: the integer digits, then the
// fraction digits, read from its first significant digit on.
class SignificantDigits {
 public:
  // D is [integer, integerEnd) followed by [fraction, fractionEnd).
  SignificantDigits(const char* integer, const char* integerEnd, const char* fraction, const char* fractionEnd)
      : first_(integer), firstEnd_(integerEnd), second_(fraction), secondEnd_(fractionEnd) {
    while (first_ != firstEnd_ && *first_ == '0') ++first_;
    leadingZeros_ = first_ - integer;
    if (first_ == firstEnd_) {  // no significant digit before the point
      first_ = second_;
      firstEnd_ = secondEnd_;
      second_ = secondEnd_;
      const char* const start = first_;
      while (first_ != firstEnd_ && *first_ == '0') ++first_;
      leadingZeros_ += first_ - start;
    }
  }

  // D's zeros before its first other digit.
  std::int64_t leadingZeros() const { return leadingZeros_; }
  // D's digits from its first non-zero one on.
  std::int64_t count() const { return (firstEnd_ - first_) + (secondEnd_ - second_); }

  // The number the first n of them spell (n at most count() and 19).
  std::uint64_t leading(std::int64_t n) const {
    std::uint64_t value = 0;
    const char* at = first_;
    const std::int64_t inFirst = std::min<std::int64_t>(n, firstEnd_ - first_);
    for (const char* end = at + inFirst; at != end; ++at) value = value * 10 + static_cast<unsigned>(*at - '0');
    at = second_;
    for (const char* end = at + (n - inFirst); at != end; ++at) value = value * 10 + static_cast<unsigned>(*at - '0');
    return value;
  }

  // The digit at place i, 0 for the first significant one (i below count()).
  unsigned digitAt(std::int64_t i) const {
    const std::int64_t inFirst = firstEnd_ - first_;
    return static_cast<unsigned>((i < inFirst ? first_[i] : second_[i - inFirst]) - '0');
  }

  // Whether a digit from place i on is not a zero.
  bool anyNonZeroFrom(std::int64_t i) const {
    for (; i < count(); ++i) {
      if (digitAt(i) != 0) return true;
    }
    return false;
  }

 private:
  const char* first_;
  const char* firstEnd_;
  const char* second_;
  const char* secondEnd_;
  std::int64_t leadingZeros_ = 0;
};

}  // namespace

DecimalReading readDecimal(std::string_view text, int decimals, std::uint64_t limit,
                           RoundedDecimal& rounded, bool whole) {
  rounded = {};
  text = trimBlanksAndLineEnds(text);
  if (text.empty()) return DecimalReading::kBlank;

  // Step 1: the spelling (sign, integer digits, point, fraction digits,
  // exponent; nothing else may follow), each part found in one pass.
  const char* at = text.data();
  const char* const end = at + text.size();
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  const char* const integer = at;
  const char* const integerEnd = at = digitsEnd(at, end);
  const char* fraction = at;
  if (at != end && *at == '.') fraction = ++at;
  const char* const fractionEnd = at = digitsEnd(at, end);
  if (integerEnd == integer && fractionEnd == fraction) return DecimalReading::kNotNumber;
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
  const SignificantDigits digits(integer, integerEnd, fraction, fractionEnd);
  const std::int64_t count = digits.count();
  if (count == 0) return DecimalReading::kRounded;  // zero, whatever its exponent
  const std::int64_t point = (integerEnd - integer) + exponent - digits.leadingZeros();

  // Step 3: the scaled value's whole part is the first `kept` significant
  // digits (zeros beyond D's end); the digit after them decides the rounding.
  const std::int64_t kept = point + decimals;
  if (kept > kMostScaledDigits) return DecimalReading::kTooLarge;
  // Every digit after the point must be a zero, and there must be one
  // before it.
  if (whole && (point <= 0 || digits.anyNonZeroFrom(point))) return DecimalReading::kNotWhole;
  std::uint64_t scaled = 0;
  if (kept > 0) {
    const std::int64_t spelled = std::min(count, kept);
    scaled = digits.leading(spelled) * kWholePowersOfTen[kept - spelled];
  }
  if (kept >= 0 && kept < count && digits.digitAt(kept) >= 5) ++scaled;  // half away from zero
  if (scaled >= limit) return DecimalReading::kTooLarge;
  rounded.scaled = scaled;
  rounded.negative = negative && scaled != 0;
  return DecimalReading::kRounded;
}

}  // namespace tleconv
