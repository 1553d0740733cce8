// The general text's digits over many values of the kinds the record writer
// formats, against a correctly rounded 16-digit rendering of the same value.
// Where the two differ the exact scaled value must lie within the rounding of
// the extended arithmetic of one half, judged by exact big-integer arithmetic.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "number_text/exact_oracle.h"
#include "number_text/field_values.h"
#include "number_text/general_text.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::BigNumber;
using testing::decayOf;
using testing::doubleOf;
using testing::eccentricityOf;
using testing::Tolerance;
using testing::withinHalfUnit;

// In a slow build the sweep draws a random sample of each domain instead of
// walking all of it.
constexpr long kReduction = testing::kSlowBuild ? 50 : 1;

constexpr std::uint64_t kFifteenDigits = 1000000000000000;
constexpr std::uint64_t kSixteenDigits = 10000000000000000;

// The scaled y is a exactly rounded once (or twice with the correction) when
// the power of ten is an exact constant; a computed power adds the rounding
// of t = n x log2(10) and of its 2^x steps.
constexpr Tolerance kExactScale{2, 1000};     // 0.002 of a unit
constexpr Tolerance kComputedScale{5, 100};   // 0.05 of a unit

// The power is exact for 0 <= n <= 18, that is for 2^-11 <= a < 2^52.
Tolerance toleranceFor(double value) {
  const int e = std::ilogb(value);
  return e >= -11 && e <= 51 ? kExactScale : kComputedScale;
}

// Sixteen significant digits as a whole number in [10^15, 10^16] and the
// exponent of its last digit.
struct Rendering {
  std::uint64_t digits = 0;
  int exponent = 0;
  bool operator==(const Rendering&) const = default;
};

// The general text read back: its digits and the exponent of the last one,
// scaled up to 16 digits where trailing zeros were removed.
Rendering readGeneralText(const Text& text) {
  Rendering r;
  int fractionDigits = 0;
  bool afterPoint = false;
  std::size_t at = 1;  // past the sign position
  for (; at < text.size() && text[at] != 'E'; ++at) {
    if (text[at] == '.') {
      afterPoint = true;
      continue;
    }
    r.digits = r.digits * 10 + static_cast<std::uint64_t>(text[at] - '0');
    if (afterPoint) ++fractionDigits;
  }
  const int written = at < text.size() ? std::atoi(text.c_str() + at + 1) : 0;
  r.exponent = written - fractionDigits;
  while (r.digits != 0 && r.digits < kFifteenDigits) {
    r.digits *= 10;
    --r.exponent;
  }
  return r;
}

// The value rounded correctly to 16 significant digits by the library.
Rendering correctlyRounded(double value) {
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific, 15);
  *written.ptr = '\0';
  Rendering r;
  const char* at = buffer;
  for (; *at != 'e'; ++at) {
    if (*at != '.') r.digits = r.digits * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  r.exponent = std::atoi(at + 1) - 15;
  return r;
}

// How one kind of value fared.
struct Tally {
  const char* kind;
  long values = 0;
  long nearHalf = 0;  // where the algorithm's digit differs from the correct one
  long failures = 0;
  ~Tally() {
    std::printf("[ sweep    ] %-22s %9ld values, %6ld decided near one half\n", kind, values, nearHalf);
  }
};

void checkValue(double value, Tally& tally) {
  ++tally.values;
  if (value == 0) {
    EXPECT_EQ(formatGeneral(value), " 0");
    return;
  }
  const Text text = formatGeneral(value);
  const Rendering ours = readGeneralText(text);
  Rendering reference = correctlyRounded(value);
  // The algorithm's 10^16 is the next power's 10^15.
  const Rendering oursShort = ours.digits == kSixteenDigits ? Rendering{kFifteenDigits, ours.exponent + 1} : ours;
  if (oursShort == reference) return;
  ++tally.nearHalf;
  if (withinHalfUnit(value, ours.digits, ours.exponent, toleranceFor(value))) return;
  if (++tally.failures <= 10) {
    char exact[48];
    const auto end = std::to_chars(exact, exact + sizeof exact - 1, value, std::chars_format::scientific, 25);
    *end.ptr = '\0';
    ADD_FAILURE() << tally.kind << " " << exact << ": general text \"" << text
                  << "\" is not within the rounding zone of the correct digits "
                  << reference.digits << "E" << reference.exponent;
  }
}

// Calls visit(i) for every i below `count`, or for a random sample of them
// when the sweep is reduced.
template <typename Visit>
void forIndices(long count, std::mt19937_64& random, Visit visit) {
  if (kReduction == 1) {
    for (long i = 0; i < count; ++i) visit(i);
    return;
  }
  std::uniform_int_distribution<long> pick(0, count - 1);
  for (long j = 0; j < count / kReduction; ++j) visit(pick(random));
}

// The decimal digits of `value`, `width` of them with leading zeros.
void putDigits(char* out, long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

TEST(GeneralTextSweep, WholeNumbersAreExact) {
  Tally doubles{"whole doubles"};
  Tally singles{"whole singles"};
  for (int i = 0; i <= 9999; ++i) {
    checkValue(storeDouble(i), doubles);
    checkValue(storeSingle(i), singles);
    ASSERT_EQ(formatGeneral(storeDouble(i)), " " + std::to_string(i));
  }
  EXPECT_EQ(doubles.nearHalf + singles.nearHalf, 0);
}

TEST(GeneralTextSweep, Eccentricities) {
  // Every seven-digit field (a sample under the sanitizers).
  Tally tally{"eccentricities"};
  std::mt19937_64 random(7);
  char field[7];
  forIndices(10000000, random, [&](long i) {
    putDigits(field, i, 7);
    checkValue(eccentricityOf(std::string_view(field, 7)), tally);
  });
}

TEST(GeneralTextSweep, DecaysAndTheirExponentForm) {
  // Every magnitude with eight decimals below 0.1, the sign drawn at random,
  // and a sample of the larger ones the field can also hold. Below 0.1 and
  // with a last decimal other than 0 the text is the exponent form of 13 to
  // 23 characters.
  Tally tally{"decays"};
  std::mt19937_64 random(11);
  char field[10] = {' ', '.'};
  const auto check = [&](long magnitude) {
    field[0] = (random() & 1) != 0 ? '-' : ' ';
    putDigits(field + 2, magnitude, 8);
    const float decay = decayOf(std::string_view(field, 10));
    checkValue(decay, tally);
    return decay;
  };
  forIndices(10000000, random, [&](long i) {
    const float decay = check(i);
    if (i % 10 == 0) return;
    const Text text = formatGeneral(decay);
    if (text.find("E-") == Text::npos || text.size() < 13 || text.size() > 23) {
      ADD_FAILURE() << "decay " << std::string_view(field, 10) << " gives \"" << text << "\"";
    }
  });
  std::uniform_int_distribution<long> large(10000000, 99999999);
  for (long j = 0; j < 1000000 / kReduction; ++j) check(large(random));
}

TEST(GeneralTextSweep, AnglesWithFourDecimals) {
  // "ddd.dddd" fields from 0 to 359.9999, all of them.
  Tally tally{"angles"};
  std::mt19937_64 random(13);
  char field[8] = {0, 0, 0, '.'};
  forIndices(3600000, random, [&](long i) {
    putDigits(field, i / 10000, 3);
    putDigits(field + 4, i % 10000, 4);
    checkValue(doubleOf(std::string_view(field, 8)), tally);
  });
}

TEST(GeneralTextSweep, MeanMotionsAndEpochsWithEightDecimals) {
  Tally motions{"mean motions"};
  Tally epochs{"epochs"};
  std::mt19937_64 random(17);
  std::uniform_int_distribution<long> motion(0, 1999999999);  // 0 to 19.99999999
  std::uniform_int_distribution<long> year(0, 99);
  std::uniform_int_distribution<long> day(1, 366);
  std::uniform_int_distribution<long> fraction(0, 99999999);
  char motionField[11] = {0, 0, '.'};
  char epochField[14] = {0, 0, 0, 0, 0, '.'};
  const long count = 2000000 / kReduction;
  for (long j = 0; j < count; ++j) {
    const long m = motion(random);
    putDigits(motionField, m / 100000000, 2);
    putDigits(motionField + 3, m % 100000000, 8);
    checkValue(doubleOf(std::string_view(motionField, 11)), motions);

    putDigits(epochField, year(random), 2);
    putDigits(epochField + 2, day(random), 3);
    putDigits(epochField + 6, fraction(random), 8);
    checkValue(doubleOf(std::string_view(epochField, 14)), epochs);
  }
}

TEST(GeneralTextSweep, DoublesOfEveryBitPatternFromOneBillionthTo1E17) {
  // Random significands over the binary exponents -30 to 56: both sides of
  // 2^-11 and 2^52, where the power of ten changes from exact to computed,
  // and the whole numbers on both sides of the shortcut's end.
  Tally tally{"doubles 1E-9 to 1E17"};
  Tally wholes{"whole doubles to 2^56"};
  std::mt19937_64 random(19);
  std::uniform_int_distribution<int> exponent(-30, 56);
  const long count = 2000000 / kReduction;
  for (long j = 0; j < count; ++j) {
    const std::uint64_t significand = random() >> 11;  // 53 random bits
    const double value = std::ldexp(static_cast<double>(significand | (std::uint64_t{1} << 52)),
                                    exponent(random) - 52);
    checkValue(value, tally);
    checkValue(std::trunc(value), wholes);
  }
}

// The judge itself, on values whose distance from one half is known.
TEST(ExactOracle, JudgesTheDistanceFromOneHalf) {
  struct OracleCase {
    double value;
    std::uint64_t digits;
    int exponent;
    Tolerance tolerance;
    bool within;
  };
  const OracleCase kCases[] = {
      {0.5, 5000000000000000, -16, kExactScale, true},
      {0.5, 5000000000000001, -16, kExactScale, false},
      {0.5, 4999999999999999, -16, kComputedScale, false},
      // An exact half is within one half of both neighbours.
      {1234567890123456.5, 1234567890123456, 0, {0, 1}, true},
      {1234567890123456.5, 1234567890123457, 0, {0, 1}, true},
      {1234567890123456.5, 1234567890123458, 0, kComputedScale, false},
      // 0.0023010999999999995 scaled by 10^18 lies 0.0000111 below one half:
      // inside 0.002, outside 0.00001.
      {eccentricityOf("0023011"), 2301100000000000, -18, kExactScale, true},
      {eccentricityOf("0023011"), 2301100000000000, -18, {1, 100000}, false},
      {eccentricityOf("0023011"), 2301099999999999, -18, {0, 1}, true},
      // Denormal and large values.
      {5E-324, 4940656458412465, -339, {0, 1}, true},
      {5E-324, 4940656458412466, -339, kComputedScale, false},
      {1E300, 1000000000000000, 285, {0, 1}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.digits) + "E" + std::to_string(c.exponent));
    EXPECT_EQ(withinHalfUnit(c.value, c.digits, c.exponent, c.tolerance), c.within);
  }
}

TEST(ExactOracle, BigNumbersMultiplyAndCompare) {
  BigNumber a(1);
  a.multiplyByPowerOfTen(30);
  BigNumber b(1000000000000000);
  b.multiply(BigNumber(1000000000000000));
  EXPECT_EQ(BigNumber::compare(a, b), 0);
  b.multiply(3);
  a.multiplyByPowerOfTwo(2);  // 4 x 10^30 against 3 x 10^30
  EXPECT_EQ(BigNumber::compare(a, b), 1);
  a.subtract(b);  // 10^30
  BigNumber c(1);
  c.multiplyByPowerOfTen(30);
  EXPECT_EQ(BigNumber::compare(a, c), 0);
  EXPECT_EQ(BigNumber::compare(BigNumber(0), c), -1);
}

}  // namespace
}  // namespace tleconv
