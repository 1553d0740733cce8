// The integer digit generation against the extended floating unit's own
// steps (the oracle), value by value: the same digits and exponent, bit for
// bit, which a tolerance near one half could never show, and the same
// general text as the layout that copied the digits character by character. The long walks over
// every field the element sets can hold carry the sweep label.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "number_text/field_values.h"
#include "number_text/general_text.h"
#include "number_text/random_widths.h"
#include "number_text/x87_whole_digits.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::decayOf;
using testing::eccentricityOf;
using testing::x87GeneralText;
using testing::x87WholeDigits;

// In a slow build the walks take every stride-th field.
constexpr long kStride = testing::kSlowBuild ? 37 : 1;

// Counts the values that differ and reports the first few.
struct Comparison {
  long values = 0;
  long differences = 0;

  template <typename Describe>
  void check(Extended value, Describe describe) {
    ++values;
    const GeneralWholeDigits expected = x87WholeDigits(value);
    const GeneralWholeDigits actual = generateWholeDigits(value);
    const GeneralTextBuffer expectedText = x87GeneralText(value);
    const GeneralTextBuffer actualText = formatGeneralToBuffer(value);
    if (actual.negative == expected.negative && actual.digits == expected.digits &&
        actual.exponent == expected.exponent && actualText.view() == expectedText.view()) {
      return;
    }
    if (++differences <= 10) {
      ADD_FAILURE() << describe() << ": " << (actual.negative ? "-" : "") << actual.digits << "E"
                    << actual.exponent << " \"" << actualText.view() << "\", the floating unit gives "
                    << (expected.negative ? "-" : "") << expected.digits << "E" << expected.exponent << " \""
                    << expectedText.view() << "\"";
    }
  }
  void check(Extended value) {
    check(value, [value] { return std::to_string(static_cast<double>(value)); });
  }
};

void putDigits(char* out, long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

TEST(WholeDigitsOracle, EveryBinaryExponentOfTheExtendedRange) {
  // Significands at both ends and in between, at every exponent from the
  // smallest denormal to the largest finite value: every decimal exponent
  // estimate, every computed power and both halves of the far scaling.
  Comparison comparison;
  std::mt19937_64 random(23);
  const Extended kSignificands[] = {1.0L, 1.5L, 1.0L + LDBL_EPSILON, 2.0L - LDBL_EPSILON, 1.2345678901234567L};
  for (int e = LDBL_MIN_EXP - LDBL_MANT_DIG; e < LDBL_MAX_EXP; ++e) {
    for (const Extended s : kSignificands) comparison.check(std::ldexp(s, e));
    const Extended drawn = 1.0L + std::ldexp(static_cast<Extended>(random() >> 1), -63);
    comparison.check(-std::ldexp(drawn, e));
  }
  EXPECT_EQ(comparison.differences, 0) << "of " << comparison.values;
}

TEST(WholeDigitsOracle, SpecialValues) {
  Comparison comparison;
  const Extended kValues[] = {0.0L, -0.0L, LDBL_TRUE_MIN, LDBL_MIN, LDBL_MAX, -LDBL_MAX, DBL_TRUE_MIN,
                              DBL_MIN, DBL_MAX, FLT_TRUE_MIN, FLT_MAX, 1, 9, 10, 4503599627370495.0L,
                              4503599627370496.0L, 1E15L, 1E16L, 9999999999999999.5L, 0.1L, 0.5L};
  for (const Extended v : kValues) comparison.check(v);
  EXPECT_EQ(comparison.differences, 0);
  EXPECT_RAISES(kOverflow, generateWholeDigits(HUGE_VALL));
  EXPECT_RAISES(kOverflow, generateWholeDigits(-HUGE_VALL));
  EXPECT_RAISES(kOverflow, generateWholeDigits(std::nanl("")));
}

TEST(WholeDigitsOracle, RandomDoublesSinglesAndExtendedValues) {
  // Random bit patterns of each width over its whole finite range.
  Comparison comparison;
  std::mt19937_64 random(29);
  for (long j = 0; j < 500000 / kStride; ++j) {
    testing::checkEachWidth(random(), random, [&](auto value) { comparison.check(value); });
  }
  EXPECT_EQ(comparison.differences, 0) << "of " << comparison.values;
}

TEST(WholeDigitsOracleSweep, EveryEccentricityField) {
  // 0000000 to 9999999, each as the element set reader makes it.
  Comparison comparison;
  char field[7];
  for (long i = 0; i < 10000000; i += kStride) {
    putDigits(field, i, 7);
    comparison.check(eccentricityOf(std::string_view(field, 7)), [&] { return std::string(field, 7); });
  }
  EXPECT_EQ(comparison.differences, 0) << "of " << comparison.values;
}

TEST(WholeDigitsOracleSweep, DecayFields) {
  // Every decay field below .1 (" .0ddddddd", the exponent form, with the
  // computed powers), every tenth of them negative too, and every 29th field
  // above of both signs, as the reader stores them in single precision.
  Comparison comparison;
  char field[10] = {' ', '.'};
  const auto check = [&](long magnitude, bool negativeToo) {
    putDigits(field + 2, magnitude, 8);
    const float decay = decayOf(std::string_view(field, 10));
    comparison.check(decay, [&] { return std::string(field, 10); });
    if (negativeToo) comparison.check(-decay, [&] { return "-" + std::string(field + 1, 9); });
  };
  for (long i = 0; i < 10000000; i += kStride) check(i, i % 10 == 0);
  for (long i = 10000000; i < 100000000; i += 29 * kStride) check(i, true);
  EXPECT_EQ(comparison.differences, 0) << "of " << comparison.values;
}

// The decay and eccentricity fields of the sets in an element file.
void compareElementFile(const std::string& path, Comparison& comparison) {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 69) continue;
    if (line[0] == '1' && line[1] == ' ') {
      const std::string decay = line.substr(33, 10);
      comparison.check(decayOf(decay), [&] { return path + ": decay |" + decay + "|"; });
    } else if (line[0] == '2' && line[1] == ' ') {
      const std::string eccentricity = line.substr(26, 7);
      comparison.check(eccentricityOf(eccentricity), [&] { return path + ": eccentricity " + eccentricity; });
    }
  }
}

TEST(WholeDigitsOracleSweep, GeneratedCatalogAndTheBundledSets) {
  // The catalog is tests/support/make_catalog.py's, written at build time.
  Comparison comparison;
  compareElementFile(TLECONV_GENERATED_CATALOG, comparison);
  EXPECT_GE(comparison.values, 200000);
  compareElementFile(TLECONV_EXAMPLES_DIR "/amateur-sample.tle", comparison);
  compareElementFile(TLECONV_EXAMPLES_DIR "/amateur-sample-alpha5.tle", comparison);
  EXPECT_EQ(comparison.differences, 0) << "of " << comparison.values;
}

}  // namespace
}  // namespace tleconv
