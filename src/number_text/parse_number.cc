#include "number_text/parse_number.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "number_text/short_field.h"
#include "number_text/digit_values.h"

namespace tleconv {
namespace {

constexpr int kMaxMantissaDigits = 18;  // always exact in a 64-bit significand
constexpr int kMaxScale = 306;
constexpr int kMaxExponentMagnitude = 324;

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Appends the digits from `at` on to the mantissa; returns where they end.
std::size_t takeDigits(std::string_view text, std::size_t at, std::uint64_t& mantissa) {
  const char* const begin = text.data();
  return static_cast<std::size_t>(appendDigits(begin + at, begin + text.size(), mantissa) - begin);
}

// The value of c as a digit of the base, or -1 when it is none.
int digitValue(char c, int base) {
  int value = -1;
  if (isDigit(c)) {
    value = c - '0';
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

// The radix form; `at` stands just after the "&".
Extended parseRadix(std::string_view text, std::size_t at) {
  int base = 8;
  if (at < text.size()) {
    switch (text[at]) {
      case 'H': case 'h': base = 16; ++at; break;
      case 'O': case 'o': case 'Q': case 'q': base = 8; ++at; break;
      case 'B': case 'b': base = 2; ++at; break;
      default: break;  // octal digits follow the "&" directly
    }
  }
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (; at < text.size(); ++at) {
    const int digit = digitValue(text[at], base);
    if (digit < 0) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (value > 0xFFFF) return 0;
    anyDigit = true;
  }
  if (!anyDigit) return 0;
  // The 16 bits as a signed integer.
  const long signedValue = value >= 0x8000 ? static_cast<long>(value) - 0x10000 : value;
  return static_cast<Extended>(signedValue);
}

}  // namespace

Extended parseNumber(std::string_view text) {
  Extended value;
  if (parseShortField(text.data(), text.size(), value)) return value;
  return parseNumberInSteps(text);
}

Extended parseNumberInSteps(std::string_view text) {
  std::size_t at = 0;
  const std::size_t end = text.size();

  // Step 1: leading blanks, tabs and line feeds; nothing else is skipped.
  while (at < end && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  if (at < end && text[at] == '&') return parseRadix(text, at + 1);

  // Step 2: one optional sign.
  bool negative = false;
  if (at < end && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }

  // Step 3: the mantissa digits, before and after one point, as one integer.
  // More than 18 digits give 0, so the integer may wrap meanwhile.
  std::uint64_t mantissa = 0;
  const std::size_t integerStart = at;
  at = takeDigits(text, at, mantissa);
  int digits = static_cast<int>(at - integerStart);
  int fractionDigits = 0;
  if (at < end && text[at] == '.') {
    const std::size_t fractionStart = ++at;
    at = takeDigits(text, at, mantissa);
    fractionDigits = static_cast<int>(at - fractionStart);
    digits += fractionDigits;
  }
  if (digits == 0 || digits > kMaxMantissaDigits) return 0;

  // Step 4: the exponent, only right after the mantissa. A letter without
  // digits drops the whole number.
  int exponent = 0;
  if (at < end && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    ++at;
    bool negativeExponent = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    if (at >= end || !isDigit(text[at])) return 0;
    for (; at < end && isDigit(text[at]); ++at) {
      exponent = exponent * 10 + (text[at] - '0');
      if (exponent > kMaxExponentMagnitude) return 0;
    }
    if (negativeExponent) exponent = -exponent;
  }

  // Step 5: the decimal scale.
  const int scale = exponent - fractionDigits;
  if (scale < -kMaxScale || scale > kMaxScale) return 0;
  if (mantissa == 0) return 0;  // positive zero, whatever the sign

  // Step 6: one rounding of M x 10^e or M / 10^-e (a division, never a
  // multiplication by a negative power).
  const auto m = static_cast<Extended>(mantissa);
  const Extended value = scale >= 0 ? m * powerOfTen(scale) : m / powerOfTen(-scale);
  return negative ? -value : value;
}

}  // namespace tleconv
