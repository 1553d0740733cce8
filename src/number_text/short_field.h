// The direct path of parseNumber, for the texts that fixed columns hold;
// inline, so that a text whose length is fixed when the program is built
// (a field cut from its columns) is read with that length as a constant.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/extended.h"
#include "number_text/digit_lanes.h"
#include "number_text/parse_number.h"

namespace tleconv {

// The direct path for the texts that fixed columns hold: at most 16 bytes,
// wholly blanks, then one optional sign, then digits with at most one point.
// Such a text reads as the general path reads it: its digits as the integer
// M, one rounding of M / 10^k for its k digits after the point, +0 for M = 0.
// False for any other text, which the general path then reads.
[[gnu::always_inline]] inline bool parseShortField(const char* bytes, std::size_t n, Extended& value) {
  if (n > 16) return false;
  // The text ends in lane 15; the lanes before it hold zeros.
  const ShortTextLanes lanes(bytes, n);

  // Step 1: the kind of each byte, one bit a lane (a zero is of no kind).
  const unsigned digits = lanes.digits();
  const unsigned point = lanes.equalTo('.');
  const unsigned minus = lanes.equalTo('-');
  const unsigned sign = lanes.equalTo('+') | minus;
  // The lanes before the text count as blanks in front of it.
  const unsigned blanks = lanes.equalToOrBefore(' ');

  // Step 2: the shape. Every lane of one of the kinds; the blanks all in
  // front; a sign, if any, right after them; one point at most.
  if ((digits | blanks | point | sign) != 0xFFFF) return false;
  if ((blanks & (blanks + 1)) != 0) return false;
  if (sign != 0 && sign != blanks + 1) return false;
  if ((point & (point - 1)) != 0) return false;

  // Step 3: the digits as one whole number, the point left out: the blanks
  // and the sign become leading zeros.
  int fractionDigits = 0;
  std::uint64_t mantissa;
  if (point != 0) {
    fractionDigits = 15 - std::countr_zero(point);
    mantissa = lanes.digitsValue(point);
  } else {
    mantissa = lanes.digitsValue(0);
  }

  // Step 4: one rounding of M / 10^k, as in the general path; M < 10^16
  // converts exactly as a signed integer. No digit, or only zeros, is +0.
  if (mantissa == 0) {
    value = 0;
    return true;
  }
  const Extended magnitude = static_cast<Extended>(static_cast<std::int64_t>(mantissa)) / powerOfTen(fractionDigits);
  value = minus != 0 ? -magnitude : magnitude;
  return true;
}

// parseNumber of a text that most often has `Width` bytes: the same value,
// a text of that length and of the direct path's shape read inline.
template <std::size_t Width>
[[gnu::always_inline]] inline Extended parseNumberOfWidth(std::string_view text) {
  static_assert(Width <= 16);
  Extended value;
  if (text.size() == Width && parseShortField(text.data(), Width, value)) [[likely]]
    return value;
  return parseNumber(text);
}

}  // namespace tleconv
