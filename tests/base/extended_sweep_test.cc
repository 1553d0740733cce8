// The division by ten in double precision against the extended format's own
// steps, bit for bit: every eccentricity field of seven digits through its
// seven steps, and random values of every exponent. A long walk: the sweep
// label.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/extended.h"

namespace tleconv {
namespace {

// Under the sanitizers (and without optimisation) each step costs tens of
// times more: the walk then takes part of the fields.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr std::uint64_t kStride = 97;
#else
constexpr std::uint64_t kStride = 1;
#endif

TEST(StoredTenthSweep, EveryEccentricityFieldThroughItsSevenSteps) {
  long differences = 0;
  for (std::uint64_t digits = 0; digits < 10'000'000; digits += kStride) {
    double fast = static_cast<double>(digits);
    double extended = fast;
    for (int step = 0; step < 7; ++step) {
      fast = storedTenth(fast);
      extended = storedTenthByExtended(extended);
      if (std::bit_cast<std::uint64_t>(fast) != std::bit_cast<std::uint64_t>(extended) && ++differences <= 5) {
        ADD_FAILURE() << digits << " at step " << step + 1 << ": " << fast << " against " << extended;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(StoredTenthSweep, RandomValuesOfEveryExponent) {
  std::mt19937_64 random(7);
  long differences = 0;
  for (std::uint64_t i = 0; i < 20'000'000 / kStride; ++i) {
    const double x = std::bit_cast<double>(random());
    if (!std::isfinite(x)) continue;
    if (std::bit_cast<std::uint64_t>(storedTenth(x)) != std::bit_cast<std::uint64_t>(storedTenthByExtended(x)) &&
        ++differences <= 5) {
      ADD_FAILURE() << x;
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace tleconv
