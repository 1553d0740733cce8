// The record's pictures, formed in integer arithmetic on the exact
// significands, against the extended floating unit's steps (the oracle),
// bit for bit: every text of the angle fields, and for the other pictures
// every power-of-ten boundary, the rounding ties at the last decimal, and
// random values and fields. Long walks: the sweep label.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "number_text/field_values.h"
#include "number_text/general_text.h"
#include "number_text/picture.h"
#include "number_text/random_widths.h"
#include "number_text/x87_picture.h"

namespace tleconv {
namespace {

using testing::doubleOf;
using testing::eccentricityOf;
using testing::x87PutPicture;

// In a slow build the walks take every stride-th value.
constexpr long kStride = testing::kSlowBuild ? 97 : 1;

// One picture of the record, fixed and looked up, against the oracle;
// counts the values that differ and reports the first few.
template <int IntegerPositions, int FractionPositions>
struct Comparison {
  static constexpr PictureField kField{IntegerPositions, FractionPositions,
                                       IntegerPositions + (FractionPositions > 0 ? FractionPositions + 1 : 0)};
  long values = 0;
  long differences = 0;

  template <typename Describe>
  void check(Extended value, Describe describe) {
    ++values;
    char expected[kMaxPictureLength];
    char fixed[kMaxPictureLength];
    char looked[kMaxPictureLength];
    const std::string_view oracle(expected, static_cast<std::size_t>(x87PutPicture(expected, kField, value) - expected));
    const std::string_view actual(
        fixed, static_cast<std::size_t>(putFixedPicture<IntegerPositions, FractionPositions>(fixed, value) - fixed));
    const std::string_view lookedUp(looked, static_cast<std::size_t>(putPicture(looked, kField, value) - looked));
    // A value a double holds (as the record's values are) through the
    // double's own bits too.
    char fromDouble[kMaxPictureLength];
    std::string_view ofDouble = oracle;
    if (static_cast<Extended>(static_cast<double>(value)) == value || std::isnan(value)) {
      ofDouble = std::string_view(
          fromDouble,
          static_cast<std::size_t>(putFixedPictureOfDouble<IntegerPositions, FractionPositions>(
                                       fromDouble, static_cast<double>(value)) -
                                   fromDouble));
    }
    if (actual == oracle && lookedUp == oracle && ofDouble == oracle) return;
    if (++differences <= 10) {
      ADD_FAILURE() << "<" << IntegerPositions << "," << FractionPositions << "> of " << describe() << ": \""
                    << actual << "\" (looked up \"" << lookedUp << "\", of the double \"" << ofDouble
                    << "\"), the floating unit gives \"" << oracle << "\"";
    }
  }
  void check(Extended value) {
    check(value, [value] {
      char text[64];
      std::snprintf(text, sizeof text, "%.21Lg (%La)", value, value);
      return std::string(text);
    });
  }
  // The value and its negative.
  void checkBothSigns(Extended value) {
    check(value);
    check(-value);
  }
  void expectNoDifference() { EXPECT_EQ(differences, 0) << "of " << values; }
};

void putDigits(char* out, long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

TEST(PictureOracleSweep, EveryAngleField) {
  // 000.0000 to 999.9999, each as the element set reader stores it (parsed,
  // then stored as a double), through "#####.####"; every tenth of them
  // negative too, as a field with a "-" in its first column gives.
  Comparison<5, 4> comparison;
  char field[8] = {'0', '0', '0', '.'};
  for (long i = 0; i < 10000000; i += kStride) {
    putDigits(field, i / 10000, 3);
    putDigits(field + 4, i % 10000, 4);
    const std::string_view text(field, 8);
    const double value = doubleOf(text);
    comparison.check(value, [&] { return std::string(text); });
    if (i % 10 == 0) comparison.check(-value, [&] { return "-" + std::string(text); });
  }
  comparison.expectNoDifference();
  if (kStride == 1) {
    EXPECT_EQ(comparison.values, 11000000);
  }
}

// Every power of ten a value can reach, from the denormals to the largest
// values of each precision: the float, double and extended values just
// below, at and just above it, of both signs; and for the picture's own
// places, the values around 10^k - half a unit of the last decimal (those
// that round up into a new digit), k up to the overflow.
template <int IntegerPositions, int FractionPositions>
void comparePowerOfTenBoundaries() {
  Comparison<IntegerPositions, FractionPositions> comparison;
  for (int k = -4951; k <= 4932; ++k) {
    const Extended power = std::pow(10.0L, static_cast<Extended>(k));
    if (std::isfinite(power)) {
      comparison.checkBothSigns(std::nextafter(power, 0.0L));
      comparison.checkBothSigns(power);
      comparison.checkBothSigns(std::nextafter(power, HUGE_VALL));
    }
    if (k < -330 || k > 310) continue;
    const double inDouble = std::pow(10.0, k);
    if (std::isfinite(inDouble)) {
      comparison.checkBothSigns(std::nextafter(inDouble, 0.0));
      comparison.checkBothSigns(inDouble);
      comparison.checkBothSigns(std::nextafter(inDouble, HUGE_VAL));
    }
    if (k < -46 || k > 39) continue;
    const float inSingle = std::pow(10.0f, static_cast<float>(k));
    if (std::isfinite(inSingle)) {
      comparison.checkBothSigns(std::nextafter(inSingle, 0.0f));
      comparison.checkBothSigns(inSingle);
      comparison.checkBothSigns(std::nextafter(inSingle, HUGE_VALF));
    }
  }
  for (int k = 0; k <= IntegerPositions + 2; ++k) {
    // 10^k less half a unit, as a double read from its text, and its
    // neighbours a few steps either way.
    const Extended halfUnit = 0.5L * std::pow(10.0L, static_cast<Extended>(-FractionPositions));
    double value = static_cast<double>(std::pow(10.0L, static_cast<Extended>(k)) - halfUnit);
    for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 9; ++step) {
      comparison.checkBothSigns(value);
      value = std::nextafter(value, HUGE_VAL);
    }
  }
  comparison.expectNoDifference();
}

TEST(PictureOracleSweep, PowerOfTenBoundaries) {
  comparePowerOfTenBoundaries<6, 8>();
  comparePowerOfTenBoundaries<5, 4>();
  comparePowerOfTenBoundaries<4, 7>();
  comparePowerOfTenBoundaries<5, 8>();
  comparePowerOfTenBoundaries<5, 0>();
}

// The rounding ties at the picture's last decimal: (n + 1/2) units of
// 10^-decimals. Those held exactly in binary (the odd multiples of
// 2^-(decimals + 1)) every one up to `exactLimit`; the others as the double
// nearest to the decimal tie, read from its text as the reader reads it,
// and its neighbours, for n at random over the picture's whole range; both
// signs.
template <int IntegerPositions, int FractionPositions>
void compareRoundingTies(double exactLimit, long randomTies) {
  Comparison<IntegerPositions, FractionPositions> comparison;
  const double unit = std::ldexp(1.0, -(FractionPositions + 1));
  for (double j = 1; j * unit < exactLimit; j += 2 * kStride) comparison.checkBothSigns(j * unit);
  std::mt19937_64 random(IntegerPositions * 100 + FractionPositions);
  const std::uint64_t units = kWholePowersOfTen[IntegerPositions + FractionPositions];
  for (long i = 0; i < randomTies / kStride; ++i) {
    const std::uint64_t n = random() % units;
    std::string text = std::to_string(n);
    if (text.size() < FractionPositions + 1) text.insert(0, FractionPositions + 1 - text.size(), '0');
    text.insert(text.size() - FractionPositions, ".");
    text += '5';
    double value = doubleOf(text);
    comparison.checkBothSigns(value);
    comparison.checkBothSigns(std::nextafter(value, 0.0));
    comparison.checkBothSigns(std::nextafter(value, HUGE_VAL));
  }
  comparison.expectNoDifference();
}

// (The exact ties of the epoch's and the mean motion's pictures below 10^5
// are 2.56E7 each.)
TEST(PictureOracleSweep, RoundingTiesOfTheEpoch) { compareRoundingTies<6, 8>(100000, 1000000); }
TEST(PictureOracleSweep, RoundingTiesOfTheAngles) { compareRoundingTies<5, 4>(100000, 1000000); }
TEST(PictureOracleSweep, RoundingTiesOfTheEccentricity) { compareRoundingTies<4, 7>(10000, 1000000); }
TEST(PictureOracleSweep, RoundingTiesOfTheMeanMotion) { compareRoundingTies<5, 8>(100000, 1000000); }
TEST(PictureOracleSweep, RoundingTiesOfTheWholeNumbers) { compareRoundingTies<5, 0>(100000, 1000000); }

// Random values: doubles of every magnitude from 1E-40 to 1E20, random bit
// patterns of doubles, singles and extended values over their whole finite
// ranges, and fields of the picture's own kind as the reader stores them.
template <int IntegerPositions, int FractionPositions, typename MakeField>
void compareRandomValues(long count, MakeField makeField) {
  Comparison<IntegerPositions, FractionPositions> comparison;
  std::mt19937_64 random(IntegerPositions * 1000 + FractionPositions);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (long i = 0; i < count / kStride; ++i) {
    const double magnitude = std::pow(10.0, -40 + 60 * unit(random));
    comparison.check((random() & 1 ? -1 : 1) * magnitude * unit(random));
    testing::checkEachWidth(random(), random, [&](auto value) { comparison.check(value); });
    // Values of the picture's range with any number of bits.
    comparison.checkBothSigns(unit(random) * static_cast<double>(kWholePowersOfTen[IntegerPositions]));
    const std::string field = makeField(random);
    comparison.check(doubleOf(field), [&] { return "field " + field; });
  }
  comparison.expectNoDifference();
}

// A field of `integers` digits, a point and `decimals` digits.
std::string digitsField(std::mt19937_64& random, int integers, int decimals) {
  std::string text;
  for (int d = 0; d < integers; ++d) text += static_cast<char>('0' + random() % 10);
  text += '.';
  for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + random() % 10);
  return text;
}

TEST(PictureOracleSweep, RandomValuesAndFields) {
  constexpr long kCount = 500000;  // seven values and more each
  compareRandomValues<6, 8>(kCount, [](std::mt19937_64& r) { return digitsField(r, 5, 8); });  // epoch
  compareRandomValues<5, 4>(kCount, [](std::mt19937_64& r) { return digitsField(r, 3, 4); });  // angles
  compareRandomValues<4, 7>(kCount, [](std::mt19937_64& r) { return "." + digitsField(r, 0, 7).substr(1); });
  compareRandomValues<5, 8>(kCount, [](std::mt19937_64& r) { return digitsField(r, 2, 8); });  // mean motion
  compareRandomValues<5, 0>(kCount, [](std::mt19937_64& r) { return std::to_string(r() % 100000); });
}

TEST(PictureOracleSweep, EveryEccentricityField) {
  // 0000000 to 9999999, each as the element set reader makes it, through
  // "####.#######".
  Comparison<4, 7> comparison;
  char field[7];
  for (long i = 0; i < 10000000; i += kStride) {
    putDigits(field, i, 7);
    comparison.check(eccentricityOf(std::string_view(field, 7)), [&] { return std::string(field, 7); });
  }
  comparison.expectNoDifference();
}

// Pictures of more positions than the record's, looked up: values of every
// count of integer digits up to and past the picture's, whose general text
// rounds them by more than a unit of the last place from 10^15 units on.
TEST(PictureOracleSweep, LongerPicturesLookedUp) {
  const char* const kPictures[] = {"##################", "#########.#########", "###############.###",
                                   "#.#################", "##############.####"};
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  long values = 0;
  long differences = 0;
  for (long i = 0; i < 400000 / kStride; ++i) {
    const double magnitude = std::pow(10.0, -20 + 40 * unit(random));
    const double value = (random() & 1 ? -1 : 1) * magnitude * unit(random);
    for (const char* picture : kPictures) {
      const PictureField field = pictureField(picture);
      char expected[kMaxPictureLength];
      char actual[kMaxPictureLength];
      const std::string oracle(expected, x87PutPicture(expected, field, value));
      const std::string looked(actual, putPicture(actual, field, value));
      ++values;
      if (looked != oracle && ++differences <= 10) {
        ADD_FAILURE() << picture << " of " << value << ": \"" << looked << "\", the floating unit gives \"" << oracle
                      << "\"";
      }
    }
  }
  EXPECT_EQ(differences, 0) << "of " << values;
}

}  // namespace
}  // namespace tleconv
