// The values the element set reader makes of its fields, built the same way
// here so the number text tests see exactly what the record writer formats.
#pragma once

#include <string_view>

#include "base/extended.h"
#include "number_text/parse_number.h"

namespace tleconv::testing {

// Under the sanitizers (and without optimisation) every value costs tens of
// times more: the long walks over a field's values then take part of them.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
inline constexpr bool kSlowBuild = true;
#else
inline constexpr bool kSlowBuild = false;
#endif

// The eccentricity: the seven-digit field read and stored as a double, then
// divided by ten once per digit in extended precision, each quotient stored
// as a double again.
inline double eccentricityOf(std::string_view digits) {
  double value = storeDouble(parseNumber(digits));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    value = storeDouble(static_cast<Extended>(value) / 10);
  }
  return value;
}

// The decay: the ten-character field (sign, point, eight digits) read and
// stored in single precision.
inline float decayOf(std::string_view field) { return storeSingle(parseNumber(field)); }

// Any other field stored as a double (angles, mean motion, epoch).
inline double doubleOf(std::string_view field) { return storeDouble(parseNumber(field)); }

}  // namespace tleconv::testing
