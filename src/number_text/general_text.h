// Number to text without a picture: the general text of a value.
//
// Every value gets a sign position (a blank or "-"), up to 16 significant
// digits of the value exactly as it is held (a float or double is widened
// exactly, so its stored precision shows), and the whole, fixed or exponent
// form chosen by its magnitude. The digits come from the steps of the
// extended arithmetic (each rounded to a 64-bit significand), carried out on
// the exact significands in integer arithmetic, never from the library's
// printf or to_chars.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "base/text.h"
#include "number_text/digit_pairs.h"

namespace tleconv {

// The digits of a value before layout.
struct GeneralDigits {
  bool negative = false;
  std::string digits;  // 1 to 17 digits; no leading "0" unless the value is zero
  int exponent = 0;    // the magnitude is digits x 10^exponent
};

// Digit generation. Raises error 6 for a value that is not finite.
GeneralDigits generateGeneralDigits(Extended value);

// The same digits as one whole number, for the paths that compute with them
// (the pictures): the magnitude is digits x 10^exponent, digits below 10^17.
struct GeneralWholeDigits {
  bool negative = false;
  std::uint64_t digits = 0;
  int exponent = 0;
};
GeneralWholeDigits generateWholeDigits(Extended value);

// The general text: 2 to 23 characters, the sign position first, never a
// blank last (24 for an extended value beyond the double range, whose
// exponent takes four digits). Raises error 6 for a value that is not finite.
Text formatGeneral(Extended value);

// The padded general text: the general text followed by one blank, as the
// screen, the channels and the pictures use it.
Text formatPaddedGeneral(Extended value);

// Appends the general text (without the blank) to `out`; the same text as
// formatGeneral, for callers that build a longer text.
void appendGeneralText(Text& out, Extended value);

// Whole numbers as decimal digits, for the general text and the pictures.
inline constexpr std::uint64_t kWholePowersOfTen[20] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL};
// A whole number below 2^63 divided by 10^n (0 <= n <= 19): the quotient and
// the remainder, with a product and a shift in place of a division. M is
// 2^s / 10^n rounded up, s = 63 + the bits of 10^n - 1, so M lies in
// [2^63, 2^64); M x 10^n exceeds 2^s by e < 10^n, and x M / 2^s is
// x / 10^n plus x e / (10^n 2^s), less than 1 / 10^n for every x < 2^63,
// which leaves the whole part that of x / 10^n.
struct QuotientAndRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};
namespace detail {
__extension__ typedef unsigned __int128 WideWhole;
struct PowerOfTenDivisor {
  std::uint64_t multiplier;
  int shift;
};
constexpr PowerOfTenDivisor powerOfTenDivisor(int n) {
  const std::uint64_t power = kWholePowersOfTen[n];
  int bits = 0;
  while (bits < 64 && (power - 1) >> bits != 0) ++bits;
  const int shift = 63 + bits;
  const WideWhole scaled = static_cast<WideWhole>(1) << shift;
  return {static_cast<std::uint64_t>((scaled + power - 1) / power), shift};
}
inline constexpr PowerOfTenDivisor kPowerOfTenDivisors[20] = {
    powerOfTenDivisor(0),  powerOfTenDivisor(1),  powerOfTenDivisor(2),  powerOfTenDivisor(3),
    powerOfTenDivisor(4),  powerOfTenDivisor(5),  powerOfTenDivisor(6),  powerOfTenDivisor(7),
    powerOfTenDivisor(8),  powerOfTenDivisor(9),  powerOfTenDivisor(10), powerOfTenDivisor(11),
    powerOfTenDivisor(12), powerOfTenDivisor(13), powerOfTenDivisor(14), powerOfTenDivisor(15),
    powerOfTenDivisor(16), powerOfTenDivisor(17), powerOfTenDivisor(18), powerOfTenDivisor(19)};
}  // namespace detail
inline QuotientAndRemainder divideByPowerOfTen(std::uint64_t whole, int n) {
  const detail::PowerOfTenDivisor& divisor = detail::kPowerOfTenDivisors[n];
  const auto quotient =
      static_cast<std::uint64_t>((static_cast<detail::WideWhole>(whole) * divisor.multiplier) >> divisor.shift);
  return {quotient, whole - quotient * kWholePowersOfTen[n]};
}

// The number of decimal digits of a whole number (1 for 0).
inline int decimalLength(std::uint64_t whole) {
  // 1233 / 4096 is just above log10(2): t is the length of the smallest
  // number with as many bits, less one when `whole` is below 10^t.
  const int bits = 64 - std::countl_zero(whole | 1);
  const int t = (bits * 1233) >> 12;
  const int length = t + (whole >= kWholePowersOfTen[t] ? 1 : 0);
  return length > 0 ? length : 1;
}

// Writes the last `width` decimal digits of `whole`, leading zeros included,
// so that they end just before `end`.
void putDecimalDigits(char* end, std::uint64_t whole, int width);

// The same for a whole number below 10^width, width 1 to 3 (the integer
// part of most pictures, an exponent): written here, without a call.
inline void putShortDecimalDigits(char* end, std::uint64_t whole, int width) {
  const auto part = static_cast<unsigned>(whole);
  if (width == 3) end[-3] = static_cast<char>('0' + part / 100);
  if (width >= 2) end[-2] = static_cast<char>('0' + part / 10 % 10);
  end[-1] = static_cast<char>('0' + part % 10);
}

// The eight decimal digits of x < 10^8 as the bytes of one word, the first
// digit in the lowest byte (the first in memory), leading zeros included.
// The word is split into lanes that are each divided at once: two 32-bit
// lanes of four digits, then four 16-bit lanes of two, then eight bytes of
// one. Within a lane the quotient is a product and a shift: (y x 10486) >> 20
// is y / 100 for y < 10^4, (z x 103) >> 10 is z / 10 for z < 100, and no
// product reaches the next lane.
static_assert(std::endian::native == std::endian::little);
inline std::uint64_t eightDigitWord(std::uint32_t x) {
  std::uint64_t v = (x / 10000) | (static_cast<std::uint64_t>(x % 10000) << 32);
  std::uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
  v = q | ((v - q * 100) << 16);
  q = ((v * 103) >> 10) & 0x000F000F000F000FULL;
  v = q | ((v - q * 10) << 8);
  return v | 0x3030303030303030ULL;
}

// The same for x < 10^4 in four bytes: two 16-bit lanes of two digits, then
// four bytes of one.
inline std::uint32_t fourDigitWord(std::uint32_t x) {
  std::uint32_t v = (x / 100) | ((x % 100) << 16);
  const std::uint32_t q = ((v * 103) >> 10) & 0x000F000FU;
  v = q | ((v - q * 10) << 8);
  return v | 0x30303030U;
}

// The sum of the decimal digits of a whole number.
inline unsigned decimalDigitSum(std::uint64_t whole) {
  unsigned sum = 0;
  for (;;) {
    const QuotientAndRemainder split = divideByPowerOfTen(whole, 8);
    const std::uint64_t values = eightDigitWord(static_cast<std::uint32_t>(split.remainder)) - 0x3030303030303030ULL;
    sum += static_cast<unsigned>((values * 0x0101010101010101ULL) >> 56);  // the eight bytes added up
    if (split.quotient == 0) return sum;
    whole = split.quotient;
  }
}

// Whether the general text of `count` general digits times 10^exponent
// takes the exponent form: beyond 16 integer digits, or beyond 16 digits
// after the point. Its exponent is then that of the first digit, count - 1
// + exponent.
inline bool inExponentForm(int count, int exponent) {
  return exponent > 0 ? count + 1 + exponent > 17 : exponent < -16;
}

// What the general text of a value adds to a checksum that counts a digit
// as its value, "-" as `minus` and "+" as `plus` (checksumSum of the text),
// without laying the text out: the general digits' sum, the sign in front,
// and in the exponent form the exponent's sign and digits. Its zeros, its
// point and its blanks add nothing. Raises error 6 for a value that is not
// finite, as the text does.
template <unsigned minus, unsigned plus>
unsigned generalTextChecksumSum(Extended value) {
  const GeneralWholeDigits general = generateWholeDigits(value);
  const int count = decimalLength(general.digits);
  const int exponent = general.exponent;
  unsigned sum = decimalDigitSum(general.digits) + (general.negative ? minus : 0);
  if (inExponentForm(count, exponent)) {
    const int shown = count - 1 + exponent;
    sum += (exponent < 0 ? minus : plus) + decimalDigitSum(static_cast<std::uint64_t>(shown < 0 ? -shown : shown));
  }
  return sum;
}

// The general text in a buffer of its own, for the paths that run several
// times per element set and must not allocate (the pictures, the record).
// 32 bytes hold the longest text of any extended value: a sign, 17 digits, a
// point, "E", a sign and four exponent digits, and the padding blank.
struct GeneralTextBuffer {
  static constexpr std::size_t kCapacity = 32;
  char bytes[kCapacity];
  std::size_t length = 0;
  std::string_view view() const { return {bytes, length}; }
};

// The same text as formatGeneral. Raises error 6 for a value that is not finite.
GeneralTextBuffer formatGeneralToBuffer(Extended value);

}  // namespace tleconv
