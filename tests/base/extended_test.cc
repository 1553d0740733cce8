#include "base/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/errors.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

class FloatStores : public ::testing::Test {
 protected:
  void SetUp() override { resetFloatState(); }
  void TearDown() override { resetFloatState(); }
};

TEST_F(FloatStores, RoundOnceToNearest) {
  const Extended one = 1;
  // Half a double unit above 1 is a tie and goes to the even 1; a little
  // more goes up. Through a double on the way the second would round twice.
  EXPECT_EQ(storeDouble(one + std::ldexp(one, -53)), 1.0);
  EXPECT_EQ(storeDouble(one + std::ldexp(one, -53) + std::ldexp(one, -63)), 1.0 + DBL_EPSILON);
  EXPECT_EQ(storeSingle(one + std::ldexp(one, -24) + std::ldexp(one, -63)), 1.0F + FLT_EPSILON);
  // Straight to single: 1 + 2^-24 + 2^-54 rounds up to single, while the
  // double 1 + 2^-24 would then tie to 1.
  EXPECT_EQ(storeSingle(one + std::ldexp(one, -24) + std::ldexp(one, -54)), 1.0F + FLT_EPSILON);
  EXPECT_EQ(pendingFloatError(), 0);
}

TEST_F(FloatStores, ValuesBeyondTheRangeRecordOverflow) {
  struct Case {
    const char* name;
    bool single;
    Extended value;
  };
  const Case kCases[] = {
      {"double above its largest", false, 2e308L},
      {"negative double", false, -2e308L},
      {"single above its largest", true, 1e39L},
      {"double into single", true, static_cast<Extended>(DBL_MAX)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    resetFloatState();
    const Extended stored = c.single ? storeSingle(c.value) : storeDouble(c.value);
    EXPECT_TRUE(std::isinf(stored));
    EXPECT_EQ(pendingFloatError(), kOverflow);
    EXPECT_RAISES(kOverflow, checkFloat());
    EXPECT_EQ(pendingFloatError(), 0);
  }
}

TEST_F(FloatStores, TheLargestFiniteValuesAndTinyOnesStoreQuietly) {
  EXPECT_EQ(storeDouble(static_cast<Extended>(DBL_MAX)), DBL_MAX);
  EXPECT_EQ(storeSingle(static_cast<Extended>(FLT_MAX)), FLT_MAX);
  // Underflow gives a denormal or zero without any failure.
  EXPECT_EQ(storeDouble(1e-400L), 0.0);
  EXPECT_GT(storeSingle(1e-40L), 0.0F);
  EXPECT_EQ(storeSingle(1e-50L), 0.0F);
  EXPECT_EQ(pendingFloatError(), 0);
  EXPECT_RAISES(0, checkFloat());
}

TEST_F(FloatStores, DivisionByZeroRecords11AndNotANumber5) {
  divideExtended(1, 0);
  EXPECT_EQ(pendingFloatError(), kDivisionByZero);
  resetFloatState();
  divideExtended(0, 0);
  EXPECT_EQ(pendingFloatError(), kDivisionByZero);
  resetFloatState();
  storeDouble(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_EQ(pendingFloatError(), kIllegalFunctionCall);
}

TEST_F(FloatStores, TheFirstFailureWinsUntilChecked) {
  // Two failures in one step, then further quiet steps, then one check: only
  // the first failure is raised, and the check after it raises nothing.
  storeDouble(1e309L);
  divideExtended(1, 0);
  storeDouble(2.5L);
  EXPECT_EQ(pendingFloatError(), kOverflow);
  EXPECT_RAISES(kOverflow, checkFloat());
  EXPECT_RAISES(0, checkFloat());
}

TEST_F(FloatStores, APendingFailureReplacesTheNumberOfAnyRaisedError) {
  divideExtended(1, 0);
  EXPECT_RAISES(kDivisionByZero, raiseError(kFileNotFound));
  EXPECT_EQ(pendingFloatError(), 0);
  EXPECT_RAISES(kFileNotFound, raiseError(kFileNotFound));
}

TEST_F(FloatStores, IntegersRoundTiesToEvenAndOverflow) {
  struct Case {
    Extended value;
    int expected;
    int error;
  };
  constexpr Case kCases[] = {
      {2.5L, 2, 0},        {3.5L, 4, 0},         {-2.5L, -2, 0},    {32767.4L, 32767, 0},
      {-32768.0L, -32768, 0}, {32767.5L, 0, kOverflow}, {-32768.6L, 0, kOverflow}, {1e10L, 0, kOverflow},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    resetFloatState();
    EXPECT_EQ(storeInteger(c.value), c.expected);
    EXPECT_EQ(pendingFloatError(), c.error);
  }
}

// The bits of a double, so that -0 and 0 differ.
std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(StoredTenth, IsTheExtendedQuotientStored) {
  // Whole numbers and eccentricities; quotients exact in double precision
  // (5 divides the significand) and quotients that need the whole extended
  // significand; the ends of the range, and quotients that are denormal or
  // round to zero there.
  const double kCases[] = {0.0,
                           -0.0,
                           1,
                           3,
                           10,
                           50,
                           6703,
                           9999999,
                           1e-7,
                           0.1,
                           0.3,
                           5 * 1024,
                           static_cast<double>((std::uint64_t{1} << 53) - 3),
                           static_cast<double>((std::uint64_t{1} << 53) - 1),
                           std::nextafter(1.0, 2.0),
                           std::nextafter(1.0, 0.0),
                           std::nextafter(10.0, 0.0),
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           10 * DBL_MIN,
                           std::nextafter(DBL_MIN, 0.0),
                           DBL_TRUE_MIN,
                           3 * DBL_TRUE_MIN,
                           5 * DBL_TRUE_MIN,
                           15 * DBL_TRUE_MIN,
                           25 * DBL_TRUE_MIN,
                           -7 * DBL_TRUE_MIN};
  for (const double x : kCases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(bitsOf(storedTenth(x)), bitsOf(storedTenthByExtended(x)));
  }
  // Random bit patterns of every exponent, and the chains of seven steps an
  // eccentricity's digits go through.
  std::mt19937_64 random(20270103);
  for (int i = 0; i < 200'000; ++i) {
    const double x = std::bit_cast<double>(random());
    if (!std::isfinite(x)) continue;
    ASSERT_EQ(bitsOf(storedTenth(x)), bitsOf(storedTenthByExtended(x))) << x;
  }
  for (int i = 0; i < 200'000; ++i) {
    double fast = static_cast<double>(random() % 10'000'000);
    double extended = fast;
    for (int step = 0; step < 7; ++step) {
      fast = storedTenth(fast);
      extended = storedTenthByExtended(extended);
    }
    ASSERT_EQ(bitsOf(fast), bitsOf(extended));
  }
  // An eccentricity of 0006703 as its line is read.
  double value = 6703;
  for (int step = 0; step < 7; ++step) value = storedTenth(value);
  EXPECT_EQ(value, 0.0006703000000000001);
  EXPECT_EQ(pendingFloatError(), 0);
}

TEST(PowersOfTen, ExactUpTo18AndComputedBeyond) {
  for (int n = 0; n <= 18; ++n) EXPECT_EQ(powerOfTen(n), std::pow(10.0L, n)) << n;
  // A computed power carries only the rounding of t = n log2(10): a few
  // dozen units of the last place at most over the range the program uses.
  for (int n : {-330, -306, -20, -19, -1, 19, 20, 100, 306, 330}) {
    SCOPED_TRACE(n);
    const Extended exact = std::pow(10.0L, n);
    EXPECT_NEAR(static_cast<double>(computedPowerOfTen(n) / exact), 1.0, 1e-16);
  }
  // 10^0 computed is exactly 1: t = 0, f = 0, 2^0 - 1 = 0.
  EXPECT_EQ(computedPowerOfTen(0), 1.0L);
}

TEST(PowersOfTen, TwoToTheXMinusOneOnTheX87) {
  EXPECT_EQ(twoToTheXMinusOne(0), 0.0L);
  EXPECT_EQ(twoToTheXMinusOne(1), 1.0L);
  EXPECT_EQ(twoToTheXMinusOne(-1), -0.5L);
  EXPECT_LT(std::fabs(twoToTheXMinusOne(0.5L) - (std::sqrt(2.0L) - 1)), 1e-18L);
}

}  // namespace
}  // namespace tleconv
