// One random bit pattern read as a value of each width the program stores
// or computes in, for the oracle sweeps: a double and a float over their
// whole finite ranges, and an extended value with the pattern's top bits as
// its significand at any exponent.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "base/extended.h"

namespace tleconv::testing {

// Hands each finite value the bits make to `check`, then draws the extended
// value's exponent from `random`.
template <typename Random, typename Check>
void checkEachWidth(std::uint64_t bits, Random& random, Check&& check) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  if (std::isfinite(d)) check(d);
  float f;
  const auto low = static_cast<std::uint32_t>(bits);
  std::memcpy(&f, &low, sizeof f);
  if (std::isfinite(f)) check(f);
  std::uniform_int_distribution<int> exponent(LDBL_MIN_EXP - LDBL_MANT_DIG, LDBL_MAX_EXP - 1);
  check(std::ldexp(1.0L + std::ldexp(static_cast<Extended>(bits >> 1), -63), exponent(random)));
}

}  // namespace tleconv::testing
