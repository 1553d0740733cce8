#include "number_text/x87_whole_digits.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstring>

#include "base/errors.h"

namespace tleconv::testing {
namespace {

constexpr int kScaleDigits = 15;
constexpr Extended kFifteenDigits = kPowersOfTen[15];
constexpr Extended kSixteenDigits = kPowersOfTen[16];
constexpr int kLargestSingleScale = 4000;

constexpr int kExponentBias = 16383;

int binaryExponent(Extended a) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &a, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&a) + 8, sizeof signAndExponent);
  const int biased = signAndExponent & 0x7FFF;
  if (biased != 0) return biased - kExponentBias;
  return 1 - kExponentBias - std::countl_zero(significand);
}

// x + 1.5 x 2^63 leaves x rounded to a whole number, ties to even, in the
// low bits of the sum's significand.
long long nearestWhole(Extended x) {
  constexpr Extended kRoundingShift = 0x1.8p63L;
  const Extended shifted = x + kRoundingShift;
  std::uint64_t significand;
  std::memcpy(&significand, &shifted, sizeof significand);
  return static_cast<long long>(significand - 0xC000000000000000ULL);
}

}  // namespace

int x87DecimalExponentEstimate(int e) {
  return static_cast<int>(nearestWhole(static_cast<Extended>(e) * kLog10Of2));
}

GeneralWholeDigits x87WholeDigits(Extended value) {
  GeneralWholeDigits result;
  if (value == 0) return result;
  if (!std::isfinite(value)) raiseError(kOverflow);

  result.negative = std::signbit(value);
  const Extended a = std::fabs(value);
  const int e = binaryExponent(a);
  const int k = x87DecimalExponentEstimate(e);

  if (k >= 0 && k <= kScaleDigits) {
    const long long whole = nearestWhole(a);
    if (static_cast<Extended>(whole) == a) {
      result.digits = static_cast<std::uint64_t>(whole);
      return result;
    }
  }

  const int n = kScaleDigits - k;
  Extended y;
  if (n >= 0 && n <= 18) {
    y = a * static_cast<Extended>(kPowersOfTen[n]);
  } else if (n >= -kLargestSingleScale && n <= kLargestSingleScale) {
    y = a * computedPowerOfTen(n);
  } else {
    const int first = n / 2;
    y = (a * computedPowerOfTen(first)) * computedPowerOfTen(n - first);
  }
  result.exponent = k - kScaleDigits;

  if (y > kSixteenDigits) {
    y = y / 10;
    ++result.exponent;
  } else if (y < kFifteenDigits) {
    y = y * 10;
    --result.exponent;
  }

  result.digits = static_cast<std::uint64_t>(nearestWhole(y));
  return result;
}

namespace {

// The digits as text, most significant first, the way the general text
// wrote them before it wrote them in place.
struct DigitString {
  bool negative = false;
  int count = 0;
  int exponent = 0;
  char digits[20];
};

// The layout writes through a cursor it passes along and gets back, so the
// cursor stays in a register (a cursor kept in memory would be reread after
// every byte written, bytes being allowed to alias anything).
char* putDigits(char* at, const char* from, int count) {
  for (int i = 0; i < count; ++i) *at++ = from[i];
  return at;
}

char* putZeros(char* at, int count) {
  for (int i = 0; i < count; ++i) *at++ = '0';
  return at;
}

// Removes the zeros that end the digits after the point at `point`, and the
// point itself when no digit is left after it.
char* dropTrailingZeros(char* point, char* end) {
  while (end > point + 1 && end[-1] == '0') --end;
  return end == point + 1 ? point : end;
}

// The exponent form: d[.ddd]E+xxx, the mantissa without trailing zeros, the
// exponent's sign always written and its magnitude with three digits at least.
char* putExponentForm(char* at, const DigitString& g, char sign, int exponent) {
  *at++ = g.digits[0];
  if (g.count > 1) {
    char* const point = at;
    *at++ = '.';
    at = dropTrailingZeros(point, putDigits(at, g.digits + 1, g.count - 1));
  }
  *at++ = 'E';
  *at++ = sign;
  char magnitude[8];
  const int length = static_cast<int>(std::to_chars(magnitude, magnitude + sizeof magnitude, exponent).ptr - magnitude);
  if (length < 3) at = putZeros(at, 3 - length);
  return putDigits(at, magnitude, length);
}

// Layout: the digits to the general text, d digits, c = d + 1 and p the
// exponent. Returns the end of the text.
char* layOut(const DigitString& g, char* at) {
  const int d = g.count;
  const int c = d + 1;
  const int p = g.exponent;

  // The sign position.
  *at++ = g.negative ? '-' : ' ';

  if (p == 0) return putDigits(at, g.digits, d);
  if (p > 0) {
    // Up to 16 integer digits are written out whole; beyond, the exponent form.
    if (c + p <= 17) return putZeros(putDigits(at, g.digits, d), p);
    return putExponentForm(at, g, '+', c + p - 2);
  }
  const int f = -p;  // the number of digits after the point
  if (f > 16) return putExponentForm(at, g, '-', f - c + 2);
  if (d > f) {
    at = putDigits(at, g.digits, d - f);
    char* const point = at;
    *at++ = '.';
    return dropTrailingZeros(point, putDigits(at, g.digits + (d - f), f));
  }
  // No "0" before the point: .5, .0001234
  char* const point = at;
  *at++ = '.';
  return dropTrailingZeros(point, putDigits(putZeros(at, f - d), g.digits, d));
}

}  // namespace

GeneralTextBuffer x87GeneralText(Extended value) {
  const GeneralWholeDigits whole = x87WholeDigits(value);
  DigitString g;
  g.negative = whole.negative;
  g.exponent = whole.exponent;
  g.count = static_cast<int>(std::to_chars(g.digits, g.digits + sizeof g.digits, whole.digits).ptr - g.digits);
  GeneralTextBuffer text;
  text.length = static_cast<std::size_t>(layOut(g, text.bytes) - text.bytes);
  return text;
}

}  // namespace tleconv::testing
