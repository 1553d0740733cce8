#include "number_text/general_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/errors.h"

namespace tleconv {
namespace {

constexpr int kSignificantDigits = 16;
constexpr int kScaleDigits = kSignificantDigits - 1;  // y is brought to 15 or 16 integer digits

// 10^15 and 10^16, the bounds of the 16-digit range y is corrected into.
constexpr Extended kFifteenDigits = kPowersOfTen[15];
constexpr Extended kSixteenDigits = kPowersOfTen[16];

// Scale exponents up to this magnitude give a finite, normal computed power
// (the extended range ends near 10^4932). Only extended values far beyond the
// range of a double need more; they are scaled in two halves.
constexpr int kLargestSingleScale = 4000;

// The computed powers the values of an element set need again and again
// (eccentricities and decays below 0.000488 use n = 19 to 30, whole numbers
// from 2^52 on use n = -1 and -2). Each entry is computedPowerOfTen(n)
// itself, formed once: the same operations, so the same bits.
constexpr int kCachedScaleLow = -8;
constexpr int kCachedScaleHigh = 48;

struct ComputedPowers {
  Extended power[kCachedScaleHigh - kCachedScaleLow + 1];
  ComputedPowers() {
    for (int n = kCachedScaleLow; n <= kCachedScaleHigh; ++n) {
      power[n - kCachedScaleLow] = computedPowerOfTen(n);
    }
  }
};

Extended computedPower(int n) {
  if (n >= kCachedScaleLow && n <= kCachedScaleHigh) {
    static const ComputedPowers cache;
    return cache.power[n - kCachedScaleLow];
  }
  return computedPowerOfTen(n);
}

// The digits of a value before layout, held without allocating.
struct DigitString {
  bool negative = false;
  int count = 0;     // 1 to 17
  int exponent = 0;  // the magnitude is digits x 10^exponent
  char digits[20];
};

// "00" to "99": two digits per division halve the chain of dependent
// divisions that 16 digits would otherwise be.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `width` digits of part (below 10^width, leading zeros
// included, width at most 9) so that they end just before `end`.
void putFixedDigits(char* end, std::uint32_t part, int width) {
  for (; width >= 2; width -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (part % 100), 2);
    part /= 100;
  }
  if (width == 1) *--end = static_cast<char>('0' + part);
}

}  // namespace

int decimalLength(std::uint64_t whole) {
  // 1233 / 4096 is just above log10(2): t is the length of the smallest
  // number with as many bits, less one when `whole` is below 10^t.
  const int bits = 64 - std::countl_zero(whole | 1);
  const int t = (bits * 1233) >> 12;
  const int length = t + (whole >= kWholePowersOfTen[t] ? 1 : 0);
  return length > 0 ? length : 1;
}

void putDecimalDigits(char* end, std::uint64_t whole, int width) {
  // In pieces of eight digits, the last ones first.
  while (width > 8) {
    putFixedDigits(end, static_cast<std::uint32_t>(whole % kWholePowersOfTen[8]), 8);
    whole /= kWholePowersOfTen[8];
    end -= 8;
    width -= 8;
  }
  putFixedDigits(end, static_cast<std::uint32_t>(whole), width);
}

namespace {

// Writes the decimal digits of a whole number below 10^17, most significant
// first, and returns how many there are.
int writeDecimal(std::uint64_t whole, char* out) {
  const int length = decimalLength(whole);
  putDecimalDigits(out + length, whole, length);
  return length;
}

#if defined(__x86_64__) || defined(__i386__)
// The x87 extended layout: 64 significand bits with the leading one written
// out, then the sign and the 15-bit exponent biased by 16383.
constexpr int kExponentBias = 16383;

// e of a = s x 2^e, 1 <= s < 2, for a finite value other than zero, read
// from the bits (the denormals have exponent field 0 and leading zeros).
int binaryExponent(Extended a) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &a, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&a) + 8, sizeof signAndExponent);
  const int biased = signAndExponent & 0x7FFF;
  if (biased != 0) return biased - kExponentBias;
  return 1 - kExponentBias - std::countl_zero(significand);
}

// x rounded to the nearest whole number, ties to even, for |x| < 2^62: one
// extended addition of 1.5 x 2^63 brings the sum to [2^63, 2^64), where the
// unit of the 64-bit significand is 1, so the floating unit's own rounding
// makes it whole; the significand then holds 1.5 x 2^63 plus the result.
long long nearestWhole(Extended x) {
  constexpr Extended kRoundingShift = 0x1.8p63L;
  const Extended shifted = x + kRoundingShift;
  std::uint64_t significand;
  std::memcpy(&significand, &shifted, sizeof significand);
  return static_cast<long long>(significand - 0xC000000000000000ULL);
}
#else
int binaryExponent(Extended a) { return std::ilogb(a); }
long long nearestWhole(Extended x) { return std::llrint(x); }
#endif

}  // namespace

// Digit generation: the value to a whole number of at most 17 digits and a
// decimal exponent.
GeneralWholeDigits generateWholeDigits(Extended value) {
  GeneralWholeDigits result;
  // Step 1: zero of either sign is the digit 0, not negative.
  if (value == 0) return result;
  // Step 2: only finite values have digits.
  if (!std::isfinite(value)) raiseError(kOverflow);

  // Step 3: the magnitude a = s x 2^e with 1 <= s < 2.
  result.negative = std::signbit(value);
  const Extended a = std::fabs(value);
  const int e = binaryExponent(a);

  // Step 4: the decimal exponent estimate, e x log10(2) rounded to the
  // nearest whole number (one extended product; no whole e brings it near a
  // half).
  const int k = static_cast<int>(nearestWhole(static_cast<Extended>(e) * kLog10Of2));

  // Step 5: whole numbers below 2^52 are their own digits. With 0 <= k <= 15,
  // e is at most 51, so a below 2^52 converts to an integer exactly.
  if (k >= 0 && k <= kScaleDigits) {
    const long long whole = nearestWhole(a);
    if (static_cast<Extended>(whole) == a) {
      result.digits = static_cast<std::uint64_t>(whole);
      return result;
    }
  }

  // Step 6: bring a to about 16 integer digits, y = a x P with P = 10^n and
  // n = 15 - k. P is exact from powersOfTen for 0 <= n <= 18; otherwise it is
  // 2^(n log2 10) built from its whole and fraction parts and carries the
  // rounding of the extended arithmetic.
  const int n = kScaleDigits - k;
  Extended y;
  if (n >= 0 && n <= 18) {
    y = a * static_cast<Extended>(kPowersOfTen[n]);
  } else if (n >= -kLargestSingleScale && n <= kLargestSingleScale) {
    y = a * computedPower(n);
  } else {
    // Beyond any double: one power would leave the extended range (or become
    // denormal and lose its digits), so the scaling is split in two.
    const int first = n / 2;
    y = (a * computedPower(first)) * computedPower(n - first);
  }
  result.exponent = k - kScaleDigits;

  // Step 7: one correction when the estimate was one off; never a second.
  if (y > kSixteenDigits) {
    y = y / 10;
    ++result.exponent;
  } else if (y < kFifteenDigits) {
    y = y * 10;
    --result.exponent;
  }

  // Step 8: the nearest whole number, ties to even (the floating unit's
  // rounding); 16 digits, or 17 when the rounding reaches 10^16.
  result.digits = static_cast<std::uint64_t>(nearestWhole(y));
  return result;
}

namespace {

void generateDigits(Extended value, DigitString& result) {
  const GeneralWholeDigits number = generateWholeDigits(value);
  result.negative = number.negative;
  result.exponent = number.exponent;
  result.count = writeDecimal(number.digits, result.digits);
}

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
  const auto magnitude = static_cast<std::uint64_t>(exponent);
  const int length = decimalLength(magnitude);
  if (length < 3) at = putZeros(at, 3 - length);
  return at + writeDecimal(magnitude, at);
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

GeneralDigits generateGeneralDigits(Extended value) {
  DigitString g;
  generateDigits(value, g);
  GeneralDigits result;
  result.negative = g.negative;
  result.digits.assign(g.digits, static_cast<std::size_t>(g.count));
  result.exponent = g.exponent;
  return result;
}

GeneralTextBuffer formatGeneralToBuffer(Extended value) {
  DigitString g;
  generateDigits(value, g);
  GeneralTextBuffer result;
  result.length = static_cast<std::size_t>(layOut(g, result.bytes) - result.bytes);
  return result;
}

void appendGeneralText(Text& out, Extended value) {
  const GeneralTextBuffer text = formatGeneralToBuffer(value);
  out.append(text.bytes, text.length);
}

Text formatGeneral(Extended value) {
  const GeneralTextBuffer text = formatGeneralToBuffer(value);
  return Text(text.bytes, text.length);
}

Text formatPaddedGeneral(Extended value) {
  GeneralTextBuffer text = formatGeneralToBuffer(value);
  text.bytes[text.length++] = ' ';
  return Text(text.bytes, text.length);
}

}  // namespace tleconv
