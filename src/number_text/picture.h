// Number to text through a picture: "#" digit positions and at most one ".".
//
// The digits come from the value's padded general text (16 significant
// digits), which is then rounded to the picture's decimals half away from
// zero; integer digits that do not fit give the "%" overflow text. They are
// formed in integer arithmetic on the value's exact significand: straight
// from its bits when the value is far enough from a half of the last place
// for the general text's rounding not to matter, from the general digits
// otherwise.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/extended.h"
#include "base/text.h"
#include "number_text/digit_lanes.h"
#include "number_text/general_text.h"

namespace tleconv {

// The shape of a numeric picture.
struct PictureField {
  int integerPositions = 0;   // "#" before the "." (all of them without one)
  int fractionPositions = 0;  // "#" after the "."
  int width = 0;              // every character, the "." included
};

// A numeric picture holds at most this many digit positions, so that every
// value it shows is a whole number of at most 18 digits.
inline constexpr int kMaxDigitPositions = 18;

// The field of a picture whose shape is fixed when the program is built.
template <int IntegerPositions, int FractionPositions>
constexpr PictureField fixedField() {
  static_assert(IntegerPositions > 0 && FractionPositions >= 0 &&
                IntegerPositions + FractionPositions <= kMaxDigitPositions);
  return {IntegerPositions, FractionPositions, IntegerPositions + (FractionPositions > 0 ? FractionPositions + 1 : 0)};
}

// A numeric picture is one field: "#" digit positions, optionally a "." and
// more of them, at most 18 in all, nothing around it. A picture of another
// shape raises error 5.
PictureField pictureField(std::string_view picture);

// The value through a numeric picture: `width` bytes, blanks on the left, or
// the longer overflow text "%" + the general text + one blank. Raises error 5
// for a picture of another shape and error 6 for a value that is not finite.
Text formatPicture(std::string_view picture, Extended value);

// The longest text putPicture writes: a picture of 18 positions and a point,
// or the overflow text ("%", a general text of up to 24 bytes, a blank).
inline constexpr std::size_t kMaxPictureLength = 26;

// formatPicture's bytes written at `out` (which has room for
// kMaxPictureLength bytes), for a field from pictureField; returns the end.
char* putPicture(char* out, const PictureField& field, Extended value);

// The same for a picture whose shape is fixed when the program is built:
// IntegerPositions "#" before the ".", FractionPositions after it (0: no
// "."). The same bytes as putPicture, with the shape's numbers as constants.
// Built for the record's pictures.
template <int IntegerPositions, int FractionPositions>
char* putFixedPicture(char* out, Extended value);
extern template char* putFixedPicture<6, 8>(char*, Extended);
extern template char* putFixedPicture<5, 4>(char*, Extended);
extern template char* putFixedPicture<4, 7>(char*, Extended);
extern template char* putFixedPicture<5, 8>(char*, Extended);
extern template char* putFixedPicture<5, 0>(char*, Extended);

// The same for a value stored as a double, its bits read as they are stored
// (the same bytes as putFixedPicture of the double widened).
template <int IntegerPositions, int FractionPositions>
char* putFixedPictureOfDouble(char* out, double value);
extern template char* putFixedPictureOfDouble<6, 8>(char*, double);
extern template char* putFixedPictureOfDouble<5, 4>(char*, double);
extern template char* putFixedPictureOfDouble<4, 7>(char*, double);
extern template char* putFixedPictureOfDouble<5, 8>(char*, double);
extern template char* putFixedPictureOfDouble<5, 0>(char*, double);

// The same for a field's value as an element set holds it: `value` is
// parseNumber of `text`, stored as a double (the same bytes as
// putFixedPictureOfDouble of it). A text of the plain shape, at most 16
// bytes of blanks, then the integer digits (no leading zero but a lone "0",
// no more than the picture holds) and, with decimals, a point and exactly as
// many digits as the picture's decimals, is shown from its own bytes; any
// other text from the value. May write up to 16 bytes at `out`, whatever the
// picture's width; returns the picture's end.
//
// The value of a field whose text has the plain shape is M / 10^F for the
// whole number M its digits spell without the point and F the picture's
// decimals, rounded once to the extended format and once to a double: less
// than 1.2E-16 of it away, so with M below 10^14 (six integer positions and
// eight decimals at the most) within 0.012 of a unit of the picture's last
// place. The picture's rounding of the value is then M units, and its
// layout that of the text's non-blank bytes, right-aligned.
template <int IntegerPositions, int FractionPositions>
inline char* putFixedPictureOfField(char* out, double value, std::string_view text) {
  constexpr int kWidth = fixedField<IntegerPositions, FractionPositions>().width;
  static_assert(kWidth <= 16 && IntegerPositions + FractionPositions <= 14);
  constexpr int kPointLane = FractionPositions > 0 ? 15 - FractionPositions : 16;  // the text ends in lane 15
  constexpr unsigned kPoint = FractionPositions > 0 ? 1u << kPointLane : 0;
  const std::size_t n = text.size();
  if (n - 1 < 16) {
    const ShortTextLanes lanes(text.data(), n);
    // The blanks, the lanes before the text among them, all in front; the
    // one point where the decimals put it; every other lane a digit.
    const unsigned blanks = lanes.equalToOrBefore(' ');
    const unsigned point = lanes.equalTo('.');
    const int first = std::countr_one(blanks);  // the lane of the first integer digit (blanks all in front)
    const int integerDigits = kPointLane - first;
    if ((lanes.digits() | blanks | point) == 0xFFFF && point == kPoint && (blanks & (blanks + 1)) == 0 &&
        integerDigits >= 1 && integerDigits <= IntegerPositions &&
        (integerDigits == 1 || text[static_cast<std::size_t>(first) - (16 - n)] != '0')) {
      // The lanes before the text become blanks; the field's last byte
      // moves to lane width - 1, and the blanks that do not fit drop out.
      const __m128i field = _mm_srli_si128(_mm_max_epu8(lanes.bytes(), _mm_set1_epi8(' ')), 16 - kWidth);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), field);
      return out + kWidth;
    }
  }
  return putFixedPictureOfDouble<IntegerPositions, FractionPositions>(out, value);
}

// The same for a value within 2^-50 of its size of N / 10^FractionPositions,
// N the whole number that `digits`, FractionPositions bytes, spell (an
// eccentricity, its seven digits divided by ten seven times): digits alone
// show as "0", the point and themselves, right-aligned; any other text, as
// the value does (the bytes of putFixedPictureOfDouble of it). May write up
// to 16 bytes at `out`; returns the picture's end.
//
// Such a value's units are N within N x 2^-50, below 10^7 x 2^-50 (9E-9)
// for seven decimals: the picture's rounding of it is N units, which show
// as "0." and the digits, with their leading zeros.
template <int IntegerPositions, int FractionPositions>
inline char* putFixedPictureOfDigits(char* out, double value, std::string_view digits) {
  constexpr int kWidth = fixedField<IntegerPositions, FractionPositions>().width;
  static_assert(FractionPositions >= 1 && FractionPositions <= 7 && kWidth <= 16);
  if (digits.size() == FractionPositions) {
    const ShortTextLanes lanes(digits.data(), FractionPositions);
    if (lanes.digits() == lanes.textLanes()) {
      // Blanks, "0." in front of the digits' lanes, the field's last byte
      // moved to lane width - 1.
      const __m128i front =
          _mm_setr_epi8(' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '0', '.');
      const __m128i field = _mm_or_si128(_mm_srli_si128(front, FractionPositions), lanes.bytes());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_si128(field, 16 - kWidth));
      return out + kWidth;
    }
  }
  return putFixedPictureOfDouble<IntegerPositions, FractionPositions>(out, value);
}

// The same for a whole number below 10^IntegerPositions, at most 8
// positions (the record's checksum): its digits right-aligned, blanks before
// them, from the number itself (the bytes of putFixedPicture<IntegerPositions,
// 0> of it). May write up to 8 bytes at `out`; returns the picture's end.
template <int IntegerPositions>
inline char* putFixedPictureOfWhole(char* out, std::uint32_t whole) {
  static_assert(IntegerPositions >= 1 && IntegerPositions <= 8);
  // The eight digits with their leading zeros, the first in the lowest
  // byte; the zeros before the first digit (a lone 0 stays) become blanks,
  // and the last IntegerPositions bytes are the field.
  const int leading = 8 - decimalLength(whole);
  const std::uint64_t zeros = leading > 0 ? ~std::uint64_t{0} >> (8 * (8 - leading)) : 0;
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  const std::uint64_t word = (eightDigitWord(whole) & ~zeros) | (kEightBlanks & zeros);
  const std::uint64_t field = word >> (8 * (8 - IntegerPositions));
  std::memcpy(out, &field, 8);
  return out + IntegerPositions;
}

// A text through the text picture "&": the text itself, cut to 255 bytes.
// Another picture raises error 5.
Text formatPictureText(std::string_view picture, std::string_view text);

}  // namespace tleconv
