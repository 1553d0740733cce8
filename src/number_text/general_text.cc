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

// 10^15, the lower bound of the 16-digit range y is corrected into.
constexpr std::uint64_t kFifteenDigits = 1000000000000000ULL;

// Scale exponents up to this magnitude give a finite, normal computed power
// (the extended range ends near 10^4932). Only extended values far beyond the
// range of a double need more; they are scaled in two halves.
constexpr int kLargestSingleScale = 4000;

// The digits are formed in integer arithmetic on the exact significands: a
// product of two 64-bit significands needs 128 bits.
__extension__ typedef unsigned __int128 Wide;

// A finite positive extended value as significand x 2^exponent, the
// significand's leading bit (bit 63) set, as in the floating unit's registers.
struct Binary {
  std::uint64_t significand = 0;
  int exponent = 0;
};

constexpr Binary exactPower(int n) {
  const std::uint64_t whole = kWholePowersOfTen[n];
  const int shift = std::countl_zero(whole);
  return {whole << shift, -shift};
}

// 10^0 to 10^18, exact (each below 2^64).
constexpr Binary kExactPowers[19] = {
    exactPower(0),  exactPower(1),  exactPower(2),  exactPower(3),  exactPower(4),
    exactPower(5),  exactPower(6),  exactPower(7),  exactPower(8),  exactPower(9),
    exactPower(10), exactPower(11), exactPower(12), exactPower(13), exactPower(14),
    exactPower(15), exactPower(16), exactPower(17), exactPower(18)};

// The x87 extended layout: 64 significand bits with the leading one written
// out, then the sign and the 15-bit exponent biased by 16383.
constexpr int kExponentBias = 16383;

struct ExtendedBits {
  std::uint64_t significand;
  int biasedExponent;  // 0 for zero and the denormals, 0x7FFF for infinities and NaNs
  bool negative;
};

ExtendedBits bitsOf(const Extended& value) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + 8, sizeof signAndExponent);
  return {significand, signAndExponent & 0x7FFF, (signAndExponent & 0x8000) != 0};
}

// A finite value other than zero; a denormal's significand is shifted up to
// its leading one, which is exact.
Binary binaryOf(const ExtendedBits& bits) {
  if (bits.biasedExponent != 0) return {bits.significand, bits.biasedExponent - kExponentBias - 63};
  const int shift = std::countl_zero(bits.significand);
  return {bits.significand << shift, 1 - kExponentBias - 63 - shift};
}

Binary binaryOf(Extended positive) { return binaryOf(bitsOf(positive)); }

// The computed powers the values of an element set need again and again
// (eccentricities and decays below 0.000488 use n = 19 to 30, whole numbers
// from 2^52 on use n = -1 and -2). Each entry is computedPowerOfTen(n)
// itself, formed once and split into its bits: the same operations, so the
// same bits.
constexpr int kCachedScaleLow = -8;
constexpr int kCachedScaleHigh = 48;

struct ComputedPowers {
  Binary power[kCachedScaleHigh - kCachedScaleLow + 1];
  ComputedPowers() {
    for (int n = kCachedScaleLow; n <= kCachedScaleHigh; ++n) {
      power[n - kCachedScaleLow] = binaryOf(computedPowerOfTen(n));
    }
  }
};

// 10^n as computedPowerOfTen forms it, for n outside 0 to 18.
[[gnu::noinline]] Binary computedPower(int n) {
  if (n >= kCachedScaleLow && n <= kCachedScaleHigh) {
    static const ComputedPowers cache;
    return cache.power[n - kCachedScaleLow];
  }
  return binaryOf(computedPowerOfTen(n));
}

// 10^n for 0 <= n <= 18 exactly, otherwise as computedPowerOfTen forms it.
inline Binary scalePower(int n) {
  if (n >= 0 && n <= 18) return kExactPowers[n];
  return computedPower(n);
}

// a x b rounded once to a 64-bit significand: to nearest, ties to even, as
// the floating unit rounds. The exact product of two significands lies in
// [2^126, 2^128): its upper half is the result, shifted up one place when the
// top bit is clear, and the lower half the rest (2^63 is one half).
[[gnu::always_inline]] inline Binary multiply(const Binary& a, const Binary& b) {
  const Wide product = static_cast<Wide>(a.significand) * b.significand;
  auto high = static_cast<std::uint64_t>(product >> 64);
  auto low = static_cast<std::uint64_t>(product);
  int exponent = a.exponent + b.exponent + 64;
  if ((high >> 63) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (low > kHalf || (low == kHalf && (high & 1) != 0)) {
    if (++high == 0) return {kHalf, exponent + 1};
  }
  return {high, exponent};
}

// a x 10 rounded once the same way. The exact product lies in [2^66, 2^68):
// three or four bits fall below the 64 kept.
Binary timesTen(const Binary& a) {
  const Wide product = static_cast<Wide>(a.significand) * 10;
  const int shift = 64 - std::countl_zero(static_cast<std::uint64_t>(product >> 64));
  auto significand = static_cast<std::uint64_t>(product >> shift);
  const std::uint64_t rest = static_cast<std::uint64_t>(product) & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (significand & 1) != 0)) {
    if (++significand == 0) return {std::uint64_t{1} << 63, a.exponent + shift + 1};
  }
  return {significand, a.exponent + shift};
}

// Whether y is below 10^15, exactly. y = m x 2^q lies in [2^(63+q),
// 2^(64+q)) and 10^15 in [2^49, 2^50): only q = -14 needs the significands
// compared (10^15 x 2^14 is below 2^64).
bool belowFifteenDigits(const Binary& y) {
  if (y.exponent != -14) return y.exponent < -14;
  return y.significand < (kFifteenDigits << 14);
}

// y rounded to the nearest whole number, ties to even, for 1 <= y < 2^63
// (exponent -63 to -1).
std::uint64_t nearestWhole(const Binary& y) {
  const int shift = -y.exponent;
  const std::uint64_t whole = y.significand >> shift;
  const std::uint64_t rest = y.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
}

// The decimal exponent estimate for a = s x 2^e, 1 <= s < 2: e x log10(2)
// rounded to the nearest whole number. kLog10Of2Scaled is log10(2) x 2^48
// rounded (84732411018727.98...); over the whole extended range, |e| <= 16445,
// the product is within 3E-11 of e x log10(2), and no such e brings it
// within 1E-6 of a half, so the rounding is that of the exact product.
constexpr std::int64_t kLog10Of2Scaled = 84732411018728;
int decimalExponentEstimate(int e) {
  return static_cast<int>((e * kLog10Of2Scaled + (std::int64_t{1} << 47)) >> 48);
}

// The digits of a value before layout, held without allocating.
struct DigitString {
  bool negative = false;
  int count = 0;     // 1 to 17
  int exponent = 0;  // the magnitude is digits x 10^exponent
  char digits[20];
};

}  // namespace

void putDecimalDigits(char* end, std::uint64_t whole, int width) {
  // In words of eight digits, the last ones first.
  for (; width >= 8; width -= 8) {
    const std::uint64_t word = eightDigitWord(static_cast<std::uint32_t>(whole % kWholePowersOfTen[8]));
    end -= 8;
    std::memcpy(end, &word, 8);
    whole /= kWholePowersOfTen[8];
  }
  if (width == 0) return;
  // Up to four digits (the integer parts of most pictures) as pairs from a
  // table; five to seven as the last bytes of one more word, in two copies
  // of four bytes that overlap.
  if (width <= 4) {
    // (the callers' numbers are mostly no longer than the width: no division)
    const std::uint64_t limit = kWholePowersOfTen[width];
    putDigitPairs(end, static_cast<std::uint32_t>(whole < limit ? whole : whole % limit), width);
    return;
  }
  const std::uint64_t word = eightDigitWord(static_cast<std::uint32_t>(whole % kWholePowersOfTen[8]));
  char digits[8];
  std::memcpy(digits, &word, 8);
  std::memcpy(end - width, digits + 8 - width, 4);
  std::memcpy(end - 4, digits + 4, 4);
}

namespace {

// Writes the decimal digits of a whole number below 10^17, most significant
// first, and returns how many there are.
int writeDecimal(std::uint64_t whole, char* out) {
  const int length = decimalLength(whole);
  putDecimalDigits(out + length, whole, length);
  return length;
}

}  // namespace

// Digit generation: the value to a whole number of at most 17 digits and a
// decimal exponent. Every step is one operation of the extended arithmetic,
// rounded to a 64-bit significand, to nearest, ties to even; it is carried
// out on the exact significands in integer arithmetic, which gives the same
// bits without a trip through the floating unit's memory format.
GeneralWholeDigits generateWholeDigits(Extended value) {
  GeneralWholeDigits result;
  const ExtendedBits bits = bitsOf(value);
  // Step 1: zero of either sign is the digit 0, not negative.
  if (bits.significand == 0 && bits.biasedExponent == 0) return result;
  // Step 2: only finite values have digits (an exponent field of all ones is
  // an infinity or a NaN; a leading bit of 0 above the denormals is no number).
  if (bits.biasedExponent == 0x7FFF || (bits.biasedExponent != 0 && (bits.significand >> 63) == 0)) {
    raiseError(kOverflow);
  }
  // Step 3: the magnitude a = s x 2^e with 1 <= s < 2.
  result.negative = bits.negative;
  const Binary a = binaryOf(bits);
  const int e = a.exponent + 63;

  // Step 4: the decimal exponent estimate, e x log10(2) rounded to the
  // nearest whole number.
  const int k = decimalExponentEstimate(e);

  // Step 5: whole numbers below 2^52 are their own digits. With 0 <= k <= 15,
  // e is -1 to 51: a is whole when no bit of its significand lies below the
  // units (e = -1, a below 1, never is).
  if (k >= 0 && k <= kScaleDigits && a.exponent > -64) {
    const int shift = -a.exponent;
    if ((a.significand & ((std::uint64_t{1} << shift) - 1)) == 0) {
      result.digits = a.significand >> shift;
      return result;
    }
  }

  // Step 6: bring a to about 16 integer digits, y = a x P rounded, with
  // P = 10^n and n = 15 - k. P is exact for 0 <= n <= 18; otherwise it is
  // 2^(n log2 10) built from its whole and fraction parts and carries the
  // rounding of the extended arithmetic.
  const int n = kScaleDigits - k;
  Binary y;
  if (n >= -kLargestSingleScale && n <= kLargestSingleScale) {
    y = multiply(a, scalePower(n));
  } else {
    // Beyond any double: one power would leave the extended range (or become
    // denormal and lose its digits), so the scaling is split in two; the
    // first half is formed by the floating unit itself.
    const int first = n / 2;
    y = multiply(binaryOf(std::fabs(value) * computedPowerOfTen(first)), scalePower(n - first));
  }
  result.exponent = k - kScaleDigits;

  // Step 7: one correction when the estimate was one low; never a second.
  // With k within one half of e x log10(2), y lies between 10^14.5 and
  // 10^15.81 (the computed powers are off by far less), so it is never above
  // 10^16 and its exponent is -15 to -11.
  if (belowFifteenDigits(y)) {
    y = timesTen(y);
    --result.exponent;
  }

  // Step 8: the nearest whole number, ties to even; 16 digits, or 17 when
  // the rounding reaches 10^16.
  result.digits = nearestWhole(y);
  return result;
}

namespace {

void generateDigits(Extended value, DigitString& result) {
  const GeneralWholeDigits number = generateWholeDigits(value);
  result.negative = number.negative;
  result.exponent = number.exponent;
  result.count = writeDecimal(number.digits, result.digits);
}

char* putZeros(char* at, int count) {
  std::memset(at, '0', static_cast<std::size_t>(count));
  return at + count;
}

// Removes the zeros that end the digits after the point at `point`, and the
// point itself when no digit is left after it.
char* dropTrailingZeros(char* point, char* end) {
  while (end > point + 1 && end[-1] == '0') --end;
  return end == point + 1 ? point : end;
}

// The exponent form: d[.ddd]E+xxx, the mantissa without trailing zeros, the
// exponent's sign always written and its magnitude with three digits at least.
// The digits are written one place to the right, then the first one is moved
// in front of the point.
char* putExponentForm(char* at, std::uint64_t digits, int count, char sign, int exponent) {
  putDecimalDigits(at + 1 + count, digits, count);
  at[0] = at[1];
  if (count > 1) {
    at[1] = '.';
    at = dropTrailingZeros(at + 1, at + 1 + count);
  } else {
    at += 1;
  }
  *at++ = 'E';
  *at++ = sign;
  const auto magnitude = static_cast<std::uint64_t>(exponent);
  if (magnitude < 1000) {
    putShortDecimalDigits(at + 3, magnitude, 3);
    return at + 3;
  }
  const int length = decimalLength(magnitude);
  putDecimalDigits(at + length, magnitude, length);
  return at + length;
}

// Layout: the digits to the general text, d digits, c = d + 1 and p the
// exponent, written straight into place. Returns the end of the text.
char* layOut(const GeneralWholeDigits& g, char* at) {
  const int d = decimalLength(g.digits);
  const int c = d + 1;
  const int p = g.exponent;

  // The sign position.
  *at++ = g.negative ? '-' : ' ';

  if (p == 0) {
    putDecimalDigits(at + d, g.digits, d);
    return at + d;
  }
  if (p > 0) {
    // Up to 16 integer digits are written out whole; beyond, the exponent form.
    if (!inExponentForm(d, p)) {
      putDecimalDigits(at + d, g.digits, d);
      return putZeros(at + d, p);
    }
    return putExponentForm(at, g.digits, d, '+', c + p - 2);
  }
  const int f = -p;  // the number of digits after the point
  // Up to 16 digits after the point are written out; beyond, the exponent form.
  if (inExponentForm(d, p)) return putExponentForm(at, g.digits, d, '-', f - c + 2);
  if (d > f) {
    // The integer digits, the point, the f digits after it.
    const QuotientAndRemainder split = divideByPowerOfTen(g.digits, f);
    char* const point = at + (d - f);
    putDecimalDigits(point, split.quotient, d - f);
    *point = '.';
    putDecimalDigits(point + 1 + f, split.remainder, f);
    return dropTrailingZeros(point, point + 1 + f);
  }
  // No "0" before the point: .5, .0001234
  char* const point = at;
  *at++ = '.';
  at = putZeros(at, f - d);
  putDecimalDigits(at + d, g.digits, d);
  return dropTrailingZeros(point, at + d);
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
  GeneralTextBuffer result;
  // Whole numbers from 1 to below 2^26 (the count, element set numbers):
  // their own digits (step 5 of the digit generation, k is 0 to 7) with the
  // exponent 0, so the sign position and at most eight digits, taken from
  // the bits without the general steps. The significand's leading bit must
  // be set (a number at all); no bit may lie below the units.
  const ExtendedBits bits = bitsOf(value);
  const int e = bits.biasedExponent - kExponentBias;
  if (e >= 0 && e < 26 && (bits.significand >> 63) != 0 && (bits.significand << (e + 1)) == 0) {
    const auto whole = static_cast<std::uint32_t>(bits.significand >> (63 - e));
    const int length = decimalLength(whole);
    result.bytes[0] = bits.negative ? '-' : ' ';
    const std::uint64_t digits = eightDigitWord(whole) >> (8 * (8 - length));
    std::memcpy(result.bytes + 1, &digits, 8);
    result.length = static_cast<std::size_t>(1 + length);
    return result;
  }
  result.length = static_cast<std::size_t>(layOut(generateWholeDigits(value), result.bytes) - result.bytes);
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
