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

#include <cstdint>
#include <string_view>

#include "base/extended.h"
#include "base/text.h"

namespace tleconv {

// The shape of a numeric picture.
struct PictureField {
  int integerPositions = 0;   // "#" before the "." (all of them without one)
  int fractionPositions = 0;  // "#" after the "."
  int width = 0;              // every character, the "." included
};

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
template <int IntegerPositions, int FractionPositions>
char* putFixedPictureOfField(char* out, double value, std::string_view text);
extern template char* putFixedPictureOfField<6, 8>(char*, double, std::string_view);
extern template char* putFixedPictureOfField<5, 4>(char*, double, std::string_view);
extern template char* putFixedPictureOfField<5, 8>(char*, double, std::string_view);
extern template char* putFixedPictureOfField<5, 0>(char*, double, std::string_view);

// The same for a value within 2^-50 of its size of N / 10^FractionPositions,
// N the whole number that `digits`, FractionPositions bytes, spell (an
// eccentricity, its seven digits divided by ten seven times): digits alone
// show as "0", the point and themselves, right-aligned; any other text, as
// the value does (the bytes of putFixedPictureOfDouble of it). May write up
// to 16 bytes at `out`; returns the picture's end.
template <int IntegerPositions, int FractionPositions>
char* putFixedPictureOfDigits(char* out, double value, std::string_view digits);
extern template char* putFixedPictureOfDigits<4, 7>(char*, double, std::string_view);

// The same for a whole number below 10^IntegerPositions, at most 8
// positions (the record's checksum): its digits right-aligned, blanks before
// them, from the number itself (the bytes of putFixedPicture<IntegerPositions,
// 0> of it). May write up to 8 bytes at `out`; returns the picture's end.
template <int IntegerPositions>
char* putFixedPictureOfWhole(char* out, std::uint32_t whole);
extern template char* putFixedPictureOfWhole<5>(char*, std::uint32_t);

// A text through the text picture "&": the text itself, cut to 255 bytes.
// Another picture raises error 5.
Text formatPictureText(std::string_view picture, std::string_view text);

}  // namespace tleconv
