#include "number_text/general_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "console_files/errors.h"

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
  int count = 0;       // 1 to 17 (up to 20 never occur: whole numbers stop below 2^52)
  int exponent = 0;    // the magnitude is digits x 10^exponent
  char digits[20];
};

// Writes the decimal digits of a whole number, most significant first, and
// returns how many there are.
int writeDecimal(std::uint64_t whole, char* out) {
  char reversed[20];
  int length = 0;
  do {
    reversed[length++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  for (int i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
  return length;
}

// Digit generation: the value to at most 17 digits and a decimal exponent.
void generateDigits(Extended value, DigitString& result) {
  // Step 1: zero of either sign is the digit 0, not negative.
  if (value == 0) {
    result.digits[0] = '0';
    result.count = 1;
    return;
  }
  // Step 2: only finite values have digits.
  if (!std::isfinite(value)) raiseError(kOverflow);

  // Step 3: the magnitude a = s x 2^e with 1 <= s < 2 (ilogb gives e, also
  // for the denormal extended values).
  result.negative = std::signbit(value);
  const Extended a = std::fabs(value);
  const int e = std::ilogb(a);

  // Step 4: the decimal exponent estimate, e x log10(2) rounded to the
  // nearest whole number (one extended product; no whole e brings it near a
  // half).
  const int k = static_cast<int>(std::lrint(static_cast<Extended>(e) * kLog10Of2));

  // Step 5: whole numbers below 2^52 are their own digits. With 0 <= k <= 15,
  // e is at most 51, so a below 2^52 converts to an integer exactly.
  if (k >= 0 && k <= kScaleDigits) {
    const long long whole = std::llrint(a);
    if (static_cast<Extended>(whole) == a) {
      result.count = writeDecimal(static_cast<std::uint64_t>(whole), result.digits);
      return;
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
  result.count = writeDecimal(static_cast<std::uint64_t>(std::llrint(y)), result.digits);
}

// A text under construction in a fixed buffer.
struct TextWriter {
  char* out;
  std::size_t length = 0;
  void put(char c) { out[length++] = c; }
  void put(const char* from, int count) {
    std::memcpy(out + length, from, static_cast<std::size_t>(count));
    length += static_cast<std::size_t>(count);
  }
  void zeros(int count) {
    std::memset(out + length, '0', static_cast<std::size_t>(count));
    length += static_cast<std::size_t>(count);
  }
  // Removes the zeros that end the digits after the point at `pointAt`, and
  // the point itself when no digit is left after it.
  void dropTrailingZeros(std::size_t pointAt) {
    while (length > pointAt + 1 && out[length - 1] == '0') --length;
    if (length == pointAt + 1) --length;
  }
};

// The exponent form: d[.ddd]E+xxx, the mantissa without trailing zeros, the
// exponent's sign always written and its magnitude with three digits at least.
void writeExponentForm(TextWriter& text, const DigitString& g, char sign, int exponent) {
  text.put(g.digits[0]);
  if (g.count > 1) {
    const std::size_t pointAt = text.length;
    text.put('.');
    text.put(g.digits + 1, g.count - 1);
    text.dropTrailingZeros(pointAt);
  }
  text.put('E');
  text.put(sign);
  char magnitude[12];
  const int length = writeDecimal(static_cast<std::uint64_t>(exponent), magnitude);
  if (length < 3) text.zeros(3 - length);
  text.put(magnitude, length);
}

// Layout: the digits to the general text. d digits, c = d + 1, p the exponent.
void layOut(const DigitString& g, TextWriter& text) {
  const int d = g.count;
  const int c = d + 1;
  const int p = g.exponent;

  // The sign position.
  text.put(g.negative ? '-' : ' ');

  if (p == 0) {
    text.put(g.digits, d);
  } else if (p > 0) {
    // Up to 16 integer digits are written out whole; beyond, the exponent form.
    if (c + p <= 17) {
      text.put(g.digits, d);
      text.zeros(p);
    } else {
      writeExponentForm(text, g, '+', c + p - 2);
    }
  } else {
    const int f = -p;  // the number of digits after the point
    if (f > 16) {
      writeExponentForm(text, g, '-', f - c + 2);
    } else if (d > f) {
      const std::size_t pointAt = text.length + static_cast<std::size_t>(d - f);
      text.put(g.digits, d - f);
      text.put('.');
      text.put(g.digits + (d - f), f);
      text.dropTrailingZeros(pointAt);
    } else {
      // No "0" before the point: .5, .0001234
      const std::size_t pointAt = text.length;
      text.put('.');
      text.zeros(f - d);
      text.put(g.digits, d);
      text.dropTrailingZeros(pointAt);
    }
  }
}

}  // namespace

GeneralDigits generalDigits(Extended value) {
  DigitString g;
  generateDigits(value, g);
  GeneralDigits result;
  result.negative = g.negative;
  result.digits.assign(g.digits, static_cast<std::size_t>(g.count));
  result.exponent = g.exponent;
  return result;
}

GeneralText generalText(Extended value) {
  DigitString g;
  generateDigits(value, g);
  GeneralText result;
  TextWriter text{result.bytes};
  layOut(g, text);
  result.length = text.length;
  return result;
}

void appendGeneral(Text& out, Extended value) {
  const GeneralText text = generalText(value);
  out.append(text.bytes, text.length);
}

Text formatGeneral(Extended value) {
  const GeneralText text = generalText(value);
  return Text(text.bytes, text.length);
}

Text paddedGeneral(Extended value) {
  GeneralText text = generalText(value);
  text.bytes[text.length++] = ' ';
  return Text(text.bytes, text.length);
}

}  // namespace tleconv
