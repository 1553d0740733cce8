#include "number_text/general_text.h"

#include <cmath>
#include <cstdint>

#include "console_files/errors.h"

namespace tleconv {
namespace {

constexpr int kSignificantDigits = 16;
constexpr int kScaleDigits = kSignificantDigits - 1;  // y is brought to 15 or 16 integer digits

// The decimal digits of a whole number below 2^64, most significant first.
std::string decimalDigits(std::uint64_t whole) {
  char buffer[20];
  int length = 0;
  do {
    buffer[length++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  std::string digits;
  digits.reserve(static_cast<std::size_t>(length));
  while (length > 0) digits.push_back(buffer[--length]);
  return digits;
}

// Removes the zeros that end the digits after a point, and the point when no
// digit is left after it.
void dropTrailingZeros(Text& out, std::size_t pointAt) {
  while (out.size() > pointAt + 1 && out.back() == '0') out.pop_back();
  if (out.size() == pointAt + 1) out.pop_back();
}

// The exponent form: d[.ddd]E+xxx, the exponent with at least three digits.
void appendExponentForm(Text& out, const std::string& digits, char sign, int exponent) {
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    const std::size_t pointAt = out.size();
    out.push_back('.');
    out.append(digits, 1, std::string::npos);
    dropTrailingZeros(out, pointAt);
  }
  out.push_back('E');
  out.push_back(sign);
  std::string magnitude = decimalDigits(static_cast<std::uint64_t>(exponent));
  if (magnitude.size() < 3) magnitude.insert(0, 3 - magnitude.size(), '0');
  out.append(magnitude);
}

}  // namespace

GeneralDigits generalDigits(Extended value) {
  GeneralDigits result;
  // Step 1: zero of either sign.
  if (value == 0) {
    result.digits.push_back('0');
    return result;
  }
  // Step 2: only finite values have digits.
  if (!std::isfinite(value)) raiseError(kOverflow);

  // Step 3: the magnitude a = s x 2^e with 1 <= s < 2.
  result.negative = std::signbit(value);
  const Extended a = std::fabs(value);
  int binaryExponent = 0;
  std::frexp(a, &binaryExponent);  // a = m x 2^x with 1/2 <= m < 1, so e = x - 1
  const int e = binaryExponent - 1;

  // Step 4: the decimal exponent estimate, e x log10(2) rounded to the
  // nearest whole number.
  const int k = static_cast<int>(std::nearbyint(static_cast<Extended>(e) * kLog10Of2));

  // Step 5: whole numbers of up to 16 digits (all of them below 2^52) are
  // their own digits.
  if (k >= 0 && k <= kScaleDigits && a == std::floor(a)) {
    result.digits = decimalDigits(static_cast<std::uint64_t>(a));
    return result;
  }

  // Step 6: bring a to about 16 integer digits with P = 10^(15 - k). P is
  // exact from powersOfTen for 0 <= n <= 18; otherwise it is computed from
  // 2^(n log2 10) and carries the rounding of the extended arithmetic.
  const int n = kScaleDigits - k;
  const Extended scale = (n >= 0 && n <= 18) ? static_cast<Extended>(kPowersOfTen[n]) : computedPowerOfTen(n);
  Extended y = a * scale;
  result.exponent = k - kScaleDigits;

  // Step 7: one correction when the estimate was one off.
  if (y > static_cast<Extended>(kPowersOfTen[16])) {
    y = y / 10;
    ++result.exponent;
  } else if (y < static_cast<Extended>(kPowersOfTen[15])) {
    y = y * 10;
    --result.exponent;
  }

  // Step 8: the nearest whole number, ties to even; 16 digits, or 17 when
  // the rounding reaches 10^16.
  result.digits = decimalDigits(static_cast<std::uint64_t>(std::nearbyint(y)));
  return result;
}

void appendGeneral(Text& out, Extended value) {
  const GeneralDigits g = generalDigits(value);
  const std::string& digits = g.digits;
  const int d = static_cast<int>(digits.size());
  const int c = d + 1;
  const int p = g.exponent;

  // The sign position.
  out.push_back(g.negative ? '-' : ' ');

  if (p == 0) {
    out.append(digits);
  } else if (p > 0) {
    // Up to 16 integer digits stay whole; beyond, the exponent form.
    if (c + p <= 17) {
      out.append(digits);
      out.append(static_cast<std::size_t>(p), '0');
    } else {
      appendExponentForm(out, digits, '+', c + p - 2);
    }
  } else {
    const int f = -p;  // the number of digits after the point
    if (f > 16) {
      appendExponentForm(out, digits, '-', f - c + 2);
    } else {
      const std::size_t pointAt = out.size() + static_cast<std::size_t>(d > f ? d - f : 0);
      if (d > f) {
        out.append(digits, 0, static_cast<std::size_t>(d - f));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(d - f), std::string::npos);
      } else {
        // No "0" before the point: .5, .0001234
        out.push_back('.');
        out.append(static_cast<std::size_t>(f - d), '0');
        out.append(digits);
      }
      dropTrailingZeros(out, pointAt);
    }
  }
}

Text formatGeneral(Extended value) {
  Text text;
  appendGeneral(text, value);
  return text;
}

Text paddedGeneral(Extended value) {
  Text text;
  appendGeneral(text, value);
  text.push_back(' ');
  return text;
}

}  // namespace tleconv
