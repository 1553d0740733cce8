#include "omm/decimal_text.h"

#include <algorithm>
#include <bit>

#include "number_text/digit_lanes.h"
#include "number_text/digit_values.h"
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


// D, the digits of a number as written (its integer digits, then its
// fraction digits), gathered run by run.
class Digits {
 public:
  // Takes the run of digits from `at` on; returns where it ends. The first
  // kMostScaledDigits significant digits are added to `leading` on the way.
  const char* take(const char* at, const char* end) {
    const char* const start = at;
    if (count_ == 0) {
      while (at != end && *at == '0') ++at;
      leadingZeros_ += at - start;
    }
    const char* const significant = at;
    const char* const stop = at + std::min<std::int64_t>(end - at, kMostScaledDigits - std::min(count_, kMostScaledDigits));
    at = appendDigits(at, stop, leading_);
    if (at == stop) {
      while (at != end && isDigit(*at)) ++at;  // digits beyond those `leading` holds
    }
    if (count_ == 0 && at != significant) firstSignificant_ = significant;
    count_ += at - significant;
    runs_[runCount_++] = {start, at};
    return at;
  }

  bool any() const { return runs_[0].begin != runs_[0].end || (runCount_ > 1 && runs_[1].begin != runs_[1].end); }
  // D's zeros before its first other digit.
  std::int64_t leadingZeros() const { return leadingZeros_; }
  // D's digits from its first non-zero one on.
  std::int64_t count() const { return count_; }
  // The number the first min(count(), kMostScaledDigits) of them spell.
  std::uint64_t leading() const { return leading_; }

  // The significant digit at place i (0 for the first; i below count()).
  unsigned digitAt(std::int64_t i) const {
    const char* at = firstSignificant_ + i;
    const Run& first = runs_[0];
    if (firstSignificant_ < first.end && at >= first.end) at = runs_[1].begin + (at - first.end);
    return static_cast<unsigned>(*at - '0');
  }

  // Whether a significant digit from place i on is not a zero.
  bool anyNonZeroFrom(std::int64_t i) const {
    for (; i < count_; ++i) {
      if (digitAt(i) != 0) return true;
    }
    return false;
  }

 private:
  struct Run {
    const char* begin;
    const char* end;
  };
  Run runs_[2] = {};
  int runCount_ = 0;
  const char* firstSignificant_ = nullptr;
  std::uint64_t leading_ = 0;
  std::int64_t leadingZeros_ = 0;
  std::int64_t count_ = 0;
};

// The value m / 10^places (places the fraction digits less the exponent),
// its integer digits `integerCount` and the exponent as written, rounded to
// `decimals` places as the general reading rounds it: m x 10^(decimals -
// places), or m / 10^(places - decimals) rounded on the digit after it.
// False for a value whose scaled magnitude could pass 10^19, which the
// general reading takes; m has at most 19 digits.
inline bool scalePlainDecimal(bool negative, std::uint64_t m, std::int64_t integerCount, std::int64_t fractionCount,
                       std::int64_t exponent, int decimals, std::uint64_t limit, bool whole,
                       RoundedDecimal& rounded, DecimalReading& reading) {
  if (integerCount + exponent + decimals > kMostScaledDigits) return false;
  reading = DecimalReading::kRounded;
  rounded.negative = negative;
  if (m == 0) return true;  // zero, whatever its exponent
  const std::int64_t places = fractionCount - exponent;
  std::uint64_t scaled;
  if (whole) {
    // A whole number: no digit after the point but zeros, and one before it.
    if (places <= 0) {
      scaled = m * kWholePowersOfTen[-places];
    } else if (places > kMostScaledDigits || m < kWholePowersOfTen[places] || m % kWholePowersOfTen[places] != 0) {
      reading = DecimalReading::kNotWhole;
      return true;
    } else {
      scaled = m / kWholePowersOfTen[places];
    }
  } else if (places <= decimals) {
    scaled = m * kWholePowersOfTen[decimals - places];
  } else {
    const std::int64_t beyondPlaces = places - decimals - 1;  // down to one digit more than kept
    const std::uint64_t beyond = beyondPlaces > kMostScaledDigits ? 0 : m / kWholePowersOfTen[beyondPlaces];
    scaled = beyond / 10 + (beyond % 10 >= 5 ? 1 : 0);  // half away from zero
  }
  if (scaled >= limit) {
    reading = DecimalReading::kTooLarge;
    return true;
  }
  rounded.scaled = scaled;
  return true;
}

// The commonest spelling, at most 16 bytes, looked at 16 lanes at once (the
// text ends in lane 15, zeros before it): an optional sign, then digits with
// at most one point and at least one digit ("101.7094", "-0.00001552",
// "48581"). Reads it as the general reading does; false for any other text
// (an exponent among them), which the longer readings take.
bool readShortDecimal(std::string_view text, int decimals, std::uint64_t limit, RoundedDecimal& rounded,
                      bool whole, DecimalReading& reading) {
  const std::size_t n = text.size();
  if (n > 16) return false;
  const char* const bytes = text.data();
  const ShortTextLanes lanes(bytes, n);
  const unsigned digits = lanes.digits();
  const unsigned point = lanes.equalTo('.');
  const int firstLane = 16 - static_cast<int>(n);
  const unsigned first = 1u << firstLane;
  // Every lane a digit or the point but the first, which may hold a sign;
  // one point at most.
  const unsigned others = (0x10000 - first) & ~(digits | point);
  const bool hasSign = others == first && (bytes[0] == '+' || bytes[0] == '-');
  if ((others != 0 && !hasSign) || (point & (point - 1)) != 0) return false;
  const int integerEnd = point != 0 ? std::countr_zero(point) : 16;
  const std::int64_t integerCount = integerEnd - firstLane - (hasSign ? 1 : 0);
  const std::int64_t fractionCount = point != 0 ? 15 - integerEnd : 0;
  if (integerCount + fractionCount == 0) return false;

  // The digits as one whole number, the point left out: the sign and the
  // lanes before the text become leading zeros.
  const std::uint64_t m = lanes.digitsValue(point);
  return scalePlainDecimal(bytes[0] == '-', m, integerCount, fractionCount, 0, decimals, limit, whole, rounded,
                           reading);
}

// The spelling most values have, read in one pass: an optional sign, then
// digits with at most one point, 19 digits in all at most, and an exponent
// of at most three digits or none; false for any other text, which the
// general reading takes, and for a value whose digits the scaled value could
// not hold. The digits spell a whole number m, and the value is m / 10^p
// (p the fraction digits less the exponent): scaled to `decimals` places it
// is m x 10^(decimals - p), or m / 10^(p - decimals) rounded on the digit
// after it, as the general reading gives.
bool readPlainDecimal(std::string_view text, int decimals, std::uint64_t limit, RoundedDecimal& rounded,
                      bool whole, DecimalReading& reading) {
  constexpr std::int64_t kMostExponentDigits = 3;
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = *at == '-';
  if (*at == '+' || *at == '-') ++at;
  std::uint64_t m = 0;
  const char* const integer = at;
  at = appendDigits(at, end, m);
  const std::int64_t integerCount = at - integer;
  std::int64_t fractionCount = 0;
  if (at != end && *at == '.') {
    const char* const fraction = ++at;
    at = appendDigits(at, end, m);
    fractionCount = at - fraction;
  }
  std::int64_t exponent = 0;
  if (at != end && (*at == 'E' || *at == 'e')) {
    ++at;
    const bool exponentNegative = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-')) ++at;
    const char* const digits = at;
    for (; at != end && at - digits < kMostExponentDigits; ++at) {
      const auto digit = static_cast<unsigned char>(*at - '0');
      if (digit > 9) break;
      exponent = exponent * 10 + digit;
    }
    if (at == digits) return false;
    if (exponentNegative) exponent = -exponent;
  }
  // Past 19 digits m may have wrapped.
  const std::int64_t count = integerCount + fractionCount;
  if (at != end || count == 0 || count > kMostScaledDigits) return false;
  return scalePlainDecimal(negative, m, integerCount, fractionCount, exponent, decimals, limit, whole, rounded,
                           reading);
}

// Any text without its blanks, not empty, in the steps below.
DecimalReading readTrimmedInSteps(std::string_view text, int decimals, std::uint64_t limit,
                                   RoundedDecimal& rounded, bool whole) {
  // Step 1: the spelling (sign, integer digits, point, fraction digits,
  // exponent; nothing else may follow), read in one pass. The digits form
  // one string D (integer digits, then fraction digits); on the way, D's
  // leading zeros are counted and its first significant digits kept.
  const char* at = text.data();
  const char* const end = at + text.size();
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  Digits digits;
  const char* const integer = at;
  at = digits.take(at, end);
  const std::int64_t integerCount = at - integer;
  if (at != end && *at == '.') at = digits.take(at + 1, end);
  if (!digits.any()) return DecimalReading::kNotNumber;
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
  const std::int64_t count = digits.count();
  rounded.negative = negative;
  if (count == 0) return DecimalReading::kRounded;  // zero, whatever its exponent
  const std::int64_t point = integerCount + exponent - digits.leadingZeros();

  // Step 3: the scaled value's whole part is the first `kept` significant
  // digits (zeros beyond D's end); the digit after them decides the rounding.
  const std::int64_t kept = point + decimals;
  if (kept > kMostScaledDigits) return DecimalReading::kTooLarge;
  // Every digit after the point must be a zero, and there must be one
  // before it.
  if (whole && (point <= 0 || digits.anyNonZeroFrom(point))) return DecimalReading::kNotWhole;
  std::uint64_t scaled = 0;
  if (kept > 0) {
    const std::int64_t spelled = std::min(count, kMostScaledDigits);  // the digits `leading` holds
    const std::uint64_t leading = digits.leading();
    scaled = kept >= spelled ? leading * kWholePowersOfTen[kept - spelled] : leading / kWholePowersOfTen[spelled - kept];
  }
  if (kept >= 0 && kept < count && digits.digitAt(kept) >= 5) ++scaled;  // half away from zero
  if (scaled >= limit) return DecimalReading::kTooLarge;
  rounded.scaled = scaled;
  return DecimalReading::kRounded;
}

// Any text without its blanks, not empty, that the short reading does not
// take: the plain one, else the general steps.
[[gnu::noinline]] DecimalReading readTrimmedLonger(std::string_view text, int decimals, std::uint64_t limit,
                                                   RoundedDecimal& rounded, bool whole) {
  DecimalReading plain;
  if (readPlainDecimal(text, decimals, limit, rounded, whole, plain)) return plain;
  return readTrimmedInSteps(text, decimals, limit, rounded, whole);
}

}  // namespace

DecimalReading readDecimal(std::string_view text, int decimals, std::uint64_t limit,
                           RoundedDecimal& rounded, bool whole) {
  rounded = {};
  // Blanks, tabs, CRs and LFs are all at most ' ': a text that neither
  // begins nor ends with such a byte has none to drop.
  if (text.empty() || text.front() <= ' ' || text.back() <= ' ') {
    text = trimBlanksAndLineEnds(text);
    if (text.empty()) return DecimalReading::kBlank;
  }
  DecimalReading reading;
  if (readShortDecimal(text, decimals, limit, rounded, whole, reading)) return reading;
  return readTrimmedLonger(text, decimals, limit, rounded, whole);
}

DecimalReading readDecimalInSteps(std::string_view text, int decimals, std::uint64_t limit,
                                  RoundedDecimal& rounded, bool whole) {
  rounded = {};
  text = trimBlanksAndLineEnds(text);
  if (text.empty()) return DecimalReading::kBlank;
  return readTrimmedInSteps(text, decimals, limit, rounded, whole);
}

}  // namespace tleconv
