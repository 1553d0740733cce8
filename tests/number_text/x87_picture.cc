#include "number_text/x87_picture.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "number_text/general_text.h"

namespace tleconv::testing {
namespace {

// A value within kSureOffset of the picture's last place from a point of
// the picture's grid shows that point, when the picture has at most this
// many positions: the general text's 16 digits then round to within 0.005 of
// that place, so its error and the value's together stay far from the half
// at which the picture's rounding would turn.
constexpr int kMaxSureDigitPositions = 14;
constexpr Extended kSureOffset = 0.01L;

// A general text whose exponent is below this shows as zero.
constexpr int kSmallestExponent = -36;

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
[[gnu::always_inline]] inline char* putKeptUnits(char* out, const PictureField& field, std::uint64_t kept, bool negative, Extended value) {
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

// The general digits' path of putPicture, for the values the sure path
// below does not take.
[[gnu::noinline]] char* putFromGeneralDigits(char* out, const PictureField& field, Extended value);

// putPicture itself, inline for the pictures fixed when the program is built.
[[gnu::always_inline]] inline char* putPictureOf(char* out, const PictureField& field, Extended value) {
  const int decimals = field.fractionPositions;

  // A value within a hundredth of the picture's last place from a point of
  // its grid (a decimal field of no more places than the picture, as read):
  // its general text is then within a fiftieth of that point, so the
  // picture's rounding lands on it, and it gives the picture's units without
  // the general digits. A zero must be a positive zero, which shows no sign.
  if (field.integerPositions + decimals <= kMaxSureDigitPositions) {
    const Extended magnitude = value < 0 ? -value : value;
    const Extended scaled = magnitude * powerOfTen(decimals);
    if (scaled < powerOfTen(field.integerPositions + decimals)) {  // false for a NaN as well
      // (Below 10^14, a signed conversion is the same and shorter.)
      const auto units = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled + 0.5L));
      const Extended off = scaled - static_cast<Extended>(units);
      if (off <= kSureOffset && off >= -kSureOffset && (units != 0 || (value == 0 && !std::signbit(value)))) {
        return putKeptUnits(out, field, units, value < 0, value);
      }
    }
  }
  return putFromGeneralDigits(out, field, value);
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

char* x87PutPicture(char* out, const PictureField& field, Extended value) { return putPictureOf(out, field, value); }

}  // namespace tleconv::testing
