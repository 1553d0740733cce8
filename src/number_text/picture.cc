#include "number_text/picture.h"

#include <cstdint>
#include <cstring>

#include "base/errors.h"
#include "number_text/general_text.h"

namespace tleconv {
namespace {

// The value's units, the value scaled to the picture's last place, are
// taken straight from its bits while they are below 2^kLargestUnitsBits and
// at least an eighth away from a half. The general text's 16 digits are
// then within 0.52E-15 of the value (the half unit of the sixteenth digit
// and the extended arithmetic's few roundings), so below 2^47 (1.4E14)
// within 0.073 of the picture's last place: the picture's rounding of the
// text lands where that of the value does.
constexpr int kLargestUnitsBits = 47;

// The exponent biases of the x87 extended format and of a double.
constexpr int kExponentBias = 16383;
constexpr int kDoubleExponentBias = 1023;

// The integer arithmetic on the exact significands needs 128 bits: a
// significand times 10^18 is below 2^124.
__extension__ typedef unsigned __int128 Wide;

// A general text whose exponent is below this shows as zero.
constexpr int kSmallestExponent = -36;

// The longest text the text picture passes on.
constexpr std::size_t kMaxPictureText = 255;

// The overflow form: "%" and the general text without its leading blank,
// then the blank that pads it; nothing is cut, nothing rounded. Rare: kept
// out of line, so that the pictures' common path stays short.
[[gnu::noinline, gnu::cold]] char* putOverflowText(char* out, Extended value) {
  const GeneralTextBuffer general = formatGeneralToBuffer(value);
  const std::size_t from = general.length > 0 && general.bytes[0] == ' ' ? 1 : 0;
  *out++ = '%';
  std::memcpy(out, general.bytes + from, general.length - from);
  out += general.length - from;
  *out++ = ' ';
  return out;
}

// Copies the `width` bytes that end at `from` to `out` in two stores that
// overlap, with no call (inline: for a fixed picture, two moves).
[[gnu::always_inline]] inline void copyField(char* out, const char* from, int width) {
  const char* const start = from - width;
  if (width >= 16) {
    std::memcpy(out, start, 16);
    std::memcpy(out + width - 16, from - 16, 16);
  } else if (width >= 8) {
    std::memcpy(out, start, 8);
    std::memcpy(out + width - 8, from - 8, 8);
  } else if (width >= 4) {
    std::memcpy(out, start, 4);
    std::memcpy(out + width - 4, from - 4, 4);
  } else {
    for (int at = 0; at < width; ++at) out[at] = start[at];
  }
}

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;

// A field with more than eight decimals or integer digits, digit by digit
// from the right end; kept out of line like the overflow text.
[[gnu::noinline]] char* putLongField(char* out, const PictureField& field, std::uint64_t whole, std::uint64_t fraction,
                                     int integerShown, bool negative) {
  char* const end = out + field.width;
  char* at = end;
  if (field.fractionPositions > 0) {
    putDecimalDigits(at, fraction, field.fractionPositions);
    at -= field.fractionPositions;
    *--at = '.';
  }
  putDecimalDigits(at, whole, integerShown);
  at -= integerShown;
  if (negative) *--at = '-';
  while (at > out) *--at = ' ';
  return end;
}

// The picture's field for `kept` units of its last decimal place, with a "-"
// when `negative`: the digits, the point, the blanks on the left, or the
// overflow text of `value` when they do not fit. Inline, so that a picture
// known when the program is built gives its shape as constants.
// (`value` is only read for the overflow text: a double is widened there.)
template <typename Value>
[[gnu::always_inline]] inline char* putKeptUnits(char* out, const PictureField& field, std::uint64_t kept, bool negative,
                                                 Value value) {
  const int decimals = field.fractionPositions;

  // Integer digits the picture cannot hold.
  const QuotientAndRemainder split = divideByPowerOfTen(kept, decimals);
  const std::uint64_t whole = split.quotient;
  const std::uint64_t fraction = split.remainder;
  const int integerCount = whole != 0 ? decimalLength(whole) : 0;
  if (integerCount > field.integerPositions) return putOverflowText(out, value);

  // Assembly from the right end: the decimals behind the point, the
  // integer digits or a single "0", the "-" directly in front (also of a
  // value whose kept digits are all zero), blanks up to the left end.
  const int integerShown = integerCount > 0 ? integerCount : 1;
  const int needed = (decimals > 0 ? decimals + 1 : 0) + integerShown + (negative ? 1 : 0);
  if (needed > field.width) return putOverflowText(out, value);

  if (decimals > 8 || integerShown > 8) return putLongField(out, field, whole, fraction, integerShown, negative);

  // Most pictures: the field is laid out in words in a room of its own,
  // ending at `last`, where bytes may be written past the field's left end,
  // then copied out whole. The blanks first, then the fraction's word (its
  // leading zeros fall on the point and the integer digits), then the
  // integer digits' word with blanks in place of its leading zeros and the
  // "-" in front.
  char room[40];
  char* const last = room + sizeof room;
  for (int at = 8; at <= 32; at += 8) std::memcpy(last - at, &kEightBlanks, 8);
  char* point = last;
  if (decimals > 4) {
    const std::uint64_t fractionWord = eightDigitWord(static_cast<std::uint32_t>(fraction));
    std::memcpy(last - 8, &fractionWord, 8);
  } else if (decimals > 0) {
    const std::uint32_t fractionWord = fourDigitWord(static_cast<std::uint32_t>(fraction));
    std::memcpy(last - 4, &fractionWord, 4);
  }
  if (decimals > 0) {
    point = last - decimals - 1;
    *point = '.';
  }
  // The digits' lanes: the last `integerShown` of the eight; below them
  // (the first in memory) blanks, and the "-" in the lane just before the
  // first digit.
  const int leading = 8 - integerShown;
  const std::uint64_t digitLanes = ~std::uint64_t{0} << (8 * leading);
  // (Most integer parts have four digits at most: their word is shorter,
  // and its low lanes are blanks anyway.)
  const std::uint64_t digitWord = whole < 10000
                                      ? std::uint64_t{fourDigitWord(static_cast<std::uint32_t>(whole))} << 32
                                      : eightDigitWord(static_cast<std::uint32_t>(whole));
  std::uint64_t integerWord = (digitWord & digitLanes) | (kEightBlanks & ~digitLanes);
  if (negative && leading > 0) {
    const int sign = 8 * (leading - 1);
    integerWord = (integerWord & ~(std::uint64_t{0xFF} << sign)) | (std::uint64_t{'-'} << sign);
  }
  std::memcpy(point - 8, &integerWord, 8);
  if (negative && leading == 0) point[-9] = '-';
  copyField(out, last, field.width);
  return out + field.width;
}

}  // namespace

PictureField pictureField(std::string_view picture) {
  // A numeric picture is one field: digit positions, optionally a point and
  // more digit positions, nothing before or after. No picture of another
  // shape is ever formatted; one is refused as an illegal call.
  PictureField field;
  std::size_t at = 0;
  while (at < picture.size() && picture[at] == '#') {
    ++at;
    ++field.integerPositions;
  }
  bool point = false;
  if (at < picture.size() && picture[at] == '.') {
    point = true;
    ++at;
    while (at < picture.size() && picture[at] == '#') {
      ++at;
      ++field.fractionPositions;
    }
  }
  const bool wellFormed = at == picture.size() && field.integerPositions > 0 &&
                          (!point || field.fractionPositions > 0) &&
                          field.integerPositions + field.fractionPositions <= kMaxDigitPositions;
  if (!wellFormed) raiseError(kIllegalFunctionCall);
  field.width = static_cast<int>(picture.size());
  return field;
}

namespace {

// The general digits' path of putPicture, for the values whose units the
// bits below do not settle.
[[gnu::noinline]] char* putFromGeneralDigits(char* out, const PictureField& field, Extended value);

// The largest binary exponent e of a value 2^e <= a < 2^(e+1) whose units
// with `decimals` places are surely below 2^kLargestUnitsBits: 2^(e+1) x
// 10^decimals <= 2^47.
constexpr int largestUnitsExponent(int decimals) {
  int bits = 0;
  while (bits < 64 && (kWholePowersOfTen[decimals] - 1) >> bits != 0) ++bits;
  return kLargestUnitsBits - 1 - bits;
}
// The same for 0 to 18 decimals, formed when the program is built.
constexpr int kLargestUnitsExponents[19] = {
    largestUnitsExponent(0),  largestUnitsExponent(1),  largestUnitsExponent(2),  largestUnitsExponent(3),
    largestUnitsExponent(4),  largestUnitsExponent(5),  largestUnitsExponent(6),  largestUnitsExponent(7),
    largestUnitsExponent(8),  largestUnitsExponent(9),  largestUnitsExponent(10), largestUnitsExponent(11),
    largestUnitsExponent(12), largestUnitsExponent(13), largestUnitsExponent(14), largestUnitsExponent(15),
    largestUnitsExponent(16), largestUnitsExponent(17), largestUnitsExponent(18)};

// A finite value other than zero, or zero, as its sign, a significand of 64
// bits and a binary exponent e: a = significand x 2^(e - 63), so that
// 2^e <= a < 2^(e+1) when the significand's leading bit is set (a normal
// value). `zero` marks a zero of either sign.
struct ValueBits {
  std::uint64_t significand;
  int e;
  bool negative;
  bool zero;
};

// The x87 extended layout: 64 significand bits with the leading one written
// out, then the sign and the 15-bit exponent biased by 16383. An infinity or
// NaN has e = 16384, beyond every picture's integer path.
inline ValueBits bitsOf(Extended value) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + 8, sizeof signAndExponent);
  const int biased = signAndExponent & 0x7FFF;
  return {significand, biased - kExponentBias, (signAndExponent & 0x8000) != 0, biased == 0 && significand == 0};
}

// A double: 52 fraction bits below an implicit leading one, the exponent
// biased by 1023. A denormal keeps e = -1023, far below 2^-64; an infinity
// or NaN has e = 1024.
inline ValueBits bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits << 12 >> 12;
  const std::uint64_t leading = biased != 0 ? std::uint64_t{1} << 63 : 0;
  return {leading | (fraction << 11), biased - kDoubleExponentBias, (bits >> 63) != 0, (bits << 1) == 0};
}

// putPicture itself, inline for the pictures fixed when the program is
// built, in integer arithmetic on the value's exact significand. `value`
// is an Extended or a double (widened, exactly, only for the general digits).
template <typename Value>
[[gnu::always_inline]] inline char* putPictureOf(char* out, const PictureField& field, Value value) {
  const int decimals = field.fractionPositions;
  const ValueBits bits = bitsOf(value);
  const std::uint64_t significand = bits.significand;
  const int e = bits.e;
  const bool negative = bits.negative;

  if (e >= -64 && e <= kLargestUnitsExponents[decimals] && (significand >> 63) != 0) {
    // The units in fixed point with 64 bits below the units' point: a x
    // 10^decimals x 2^64 = significand x 10^decimals x 2^(e + 1), below
    // 2^111. For e + 1 < 0 the bits shifted out lie below 2^-64 of a unit:
    // the fraction is then a little larger than `fraction` shows, which the
    // comparisons below allow for (< 3/8 stays < 3/8, > 5/8 stays > 5/8).
    const Wide product = static_cast<Wide>(significand) * kWholePowersOfTen[decimals];
    const int shift = e + 1;
    const Wide fixed = shift >= 0 ? product << shift : product >> -shift;
    const auto whole = static_cast<std::uint64_t>(fixed >> 64);
    const auto fraction = static_cast<std::uint64_t>(fixed);
    constexpr std::uint64_t kEighth = std::uint64_t{1} << 61;
    // At least an eighth away from a half: the nearest whole number is the
    // picture's rounding of the general text. A negative value keeps its
    // "-" even with no unit, its general text being far above 1E-036.
    if (fraction < 3 * kEighth) {
      return putKeptUnits(out, field, whole, negative, value);
    } else if (fraction > 5 * kEighth) {
      return putKeptUnits(out, field, whole + 1, negative, value);
    }
  } else if (e < -64 && !negative) {
    // A positive value below 2^-64 (a denormal, zero) is less than 2^-4 of
    // a unit even with 18 decimals: no unit at all.
    return putKeptUnits(out, field, 0, false, value);
  } else if (bits.zero) {
    return putKeptUnits(out, field, 0, false, value);  // -0
  }
  // Values near a half, negative values below 2^-64 (whose "-" depends on
  // their general text's exponent), values of many integer digits, and
  // those that are not finite (error 6) take the general digits.
  return putFromGeneralDigits(out, field, static_cast<Extended>(value));
}

char* putFromGeneralDigits(char* out, const PictureField& field, Extended value) {
  const int decimals = field.fractionPositions;

  // The digits of the general text, already rounded to 16
  // significant digits: the value is digits x 10^exponent.
  const GeneralWholeDigits general = generateWholeDigits(value);
  std::uint64_t digits = general.digits;
  int exponent = general.exponent;
  bool negative = general.negative;
  const int count = decimalLength(digits);

  // A general text in the exponent form whose exponent (that
  // of its first digit) is below -36 shows as zero, and not negative. Any
  // other exponent just places the point.
  if (count - 1 + exponent < kSmallestExponent) {
    digits = 0;
    exponent = 0;
    negative = false;
  }

  // The picture's decimals, as the whole number `kept` of units of
  // 10^-decimals. Of the digits that do not fit, only the first is looked
  // at: 5 to 9 adds one, half away from zero (the sign stays aside).
  std::uint64_t kept = 0;
  const int dropped = -exponent - decimals;
  if (dropped > 0) {
    if (dropped <= 17) {
      const QuotientAndRemainder split = divideByPowerOfTen(digits, dropped);
      kept = split.quotient;
      if (split.remainder >= 5 * kWholePowersOfTen[dropped - 1]) ++kept;
    }
    // Beyond 17 places every digit, the first dropped one included, is 0.
  } else if (digits != 0) {
    // Missing decimals are zeros. Integer digits that the picture cannot
    // hold overflow before they are scaled.
    if (count + exponent > field.integerPositions) return putOverflowText(out, value);
    kept = digits * kWholePowersOfTen[-dropped];
  }

  return putKeptUnits(out, field, kept, negative, value);
}

}  // namespace

char* putPicture(char* out, const PictureField& field, Extended value) { return putPictureOf(out, field, value); }

template <int IntegerPositions, int FractionPositions>
char* putFixedPicture(char* out, Extended value) {
  constexpr PictureField kField = fixedField<IntegerPositions, FractionPositions>();
  return putPictureOf(out, kField, value);
}

template <int IntegerPositions, int FractionPositions>
char* putFixedPictureOfDouble(char* out, double value) {
  constexpr PictureField kField = fixedField<IntegerPositions, FractionPositions>();
  return putPictureOf(out, kField, value);
}

// The fixed pictures the program uses: those of the record.
template char* putFixedPicture<6, 8>(char*, Extended);
template char* putFixedPicture<5, 4>(char*, Extended);
template char* putFixedPicture<4, 7>(char*, Extended);
template char* putFixedPicture<5, 8>(char*, Extended);
template char* putFixedPicture<5, 0>(char*, Extended);
template char* putFixedPictureOfDouble<6, 8>(char*, double);
template char* putFixedPictureOfDouble<5, 4>(char*, double);
template char* putFixedPictureOfDouble<4, 7>(char*, double);
template char* putFixedPictureOfDouble<5, 8>(char*, double);
template char* putFixedPictureOfDouble<5, 0>(char*, double);

Text formatPicture(std::string_view picture, Extended value) {
  char bytes[kMaxPictureLength];
  const char* end = putPicture(bytes, pictureField(picture), value);
  return Text(bytes, static_cast<std::size_t>(end - bytes));
}

Text formatPictureText(std::string_view picture, std::string_view text) {
  if (picture != "&") raiseError(kIllegalFunctionCall);
  return Text(text.substr(0, kMaxPictureText));
}

}  // namespace tleconv
