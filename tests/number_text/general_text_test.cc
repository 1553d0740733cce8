#include "number_text/general_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "number_text/digit_lanes.h"
#include "number_text/field_values.h"
#include "number_text/random_widths.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::decayOf;
using testing::eccentricityOf;
using testing::showBlanks;

// '_' is a blank in every expected text.
struct ValueCase {
  Extended value;
  const char* expected;
};

void expectGeneralTexts(const ValueCase* begin, const ValueCase* end) {
  for (const ValueCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->expected);
    EXPECT_EQ(showBlanks(formatGeneral(c->value)), c->expected);
  }
}

TEST(FormatGeneral, WholeNumbersShowAllTheirDigits) {
  constexpr ValueCase kCases[] = {
      {0, "_0"},
      {-0.0L, "_0"},
      {7, "_7"},
      {-7, "-7"},
      {100, "_100"},
      {254, "_254"},
      {612, "_612"},
      {9999, "_9999"},
      {1000000000000000, "_1000000000000000"},
      // The last whole number of the shortcut, and the first two past it,
      // which go through the scaling with a computed power of ten.
      {4503599627370495, "_4503599627370495"},
      {4503599627370496, "_4503599627370496"},
      {9007199254740992, "_9007199254740992"},
  };
  expectGeneralTexts(std::begin(kCases), std::end(kCases));
}

TEST(FormatGeneral, SmallWholeNumbersTakeTheirDigitsFromTheBits) {
  // Whole numbers below 2^26 take a shortcut: its seams (one to eight
  // digits, 2^26 and beyond), the values just off a whole number, and the
  // same texts as the digits the general steps give.
  constexpr ValueCase kCases[] = {
      {1, "_1"},
      {-1, "-1"},
      {9, "_9"},
      {10, "_10"},
      {99999999, "_99999999"},  // beyond the shortcut: the general steps
      {9999999, "_9999999"},
      {10000000, "_10000000"},
      {67108863, "_67108863"},  // 2^26 - 1
      {67108864, "_67108864"},
      {100000000, "_100000000"},
      {134217727, "_134217727"},
      {-67108863, "-67108863"},
      {1.5L, "_1.5"},
      {33554431.5L, "_33554431.5"},
      {0.5L, "_.5"},
      {65536.0L + 1.0L / 65536, "_65536.00001525879"},
  };
  expectGeneralTexts(std::begin(kCases), std::end(kCases));
  for (std::uint32_t n = 1; n < (1u << 26); n = n * 3 + (n & 7)) {
    for (const Extended value : {static_cast<Extended>(n), -static_cast<Extended>(n)}) {
      const GeneralDigits digits = generateGeneralDigits(value);
      ASSERT_EQ(digits.exponent, 0);
      EXPECT_EQ(formatGeneral(value), (digits.negative ? "-" : " ") + digits.digits);
    }
  }
}

TEST(FormatGeneral, AnExtendedValueWithoutItsLeadingBitRaisesOverflow) {
  // An exponent of a number and a significand whose leading bit is clear is
  // no number at all, whatever its other bits say (here 1 to 2^25 as whole
  // numbers would read them).
  for (const int exponent : {0, 1, 25}) {
    Extended value = 0;
    const std::uint64_t significand = std::uint64_t{1} << 62;
    const auto signAndExponent = static_cast<std::uint16_t>(16383 + exponent);
    std::memcpy(&value, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &signAndExponent, sizeof signAndExponent);
    SCOPED_TRACE(exponent);
    EXPECT_RAISES(kOverflow, formatGeneral(value));
  }
}

TEST(FormatGeneral, TheLastCharacterOfADigitSumIsItsUnitsDigit) {
  // The reader takes the check digit of a line from the text of its digit sum.
  for (int sum = 0; sum <= 612; ++sum) {
    const Text text = formatGeneral(storeDouble(sum));
    ASSERT_EQ(text, " " + std::to_string(sum));
  }
}

TEST(FormatGeneral, SingleValuesShowTheDigitsTheirBitsHold) {
  struct SingleCase {
    float value;
    const char* expected;
    std::size_t length;
  };
  constexpr SingleCase kCases[] = {
      {0.00001234f, "_1.233999955729814E-005", 23},
      {-0.00000123f, "-1.229999952556682E-006", 23},
      {0.00012345f, "_1.234499941347167E-004", 23},
      {0.00002182f, "_2.182000025641173E-005", 23},
      {0.0001f, "_9.999999747378752E-005", 23},
      {0.001f, "_1.000000047497451E-003", 23},
      {0.0004f, "_3.999999898951501E-004", 23},
      {0.00010001f, "_1.00010001915507E-004", 22},
      {0.00000001f, "_9.99999993922529E-009", 22},
      {-0.00000001f, "-9.99999993922529E-009", 22},
      {0.00390625f, "_3.90625E-003", 13},
      {0.12345678f, "_.123456783592701", 17},
      {0.0078125f, "_7.8125E-003", 12},
      {0.03125f, "_3.125E-002", 11},
      {0.0625f, "_6.25E-002", 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    const Text text = formatGeneral(c.value);
    EXPECT_EQ(showBlanks(text), c.expected);
    EXPECT_EQ(text.size(), c.length);
  }
}

TEST(FormatGeneral, EccentricitiesDividedSevenTimesKeepTheirDoubleDigits) {
  struct EccentricityCase {
    const char* digits;
    const char* expected;
  };
  constexpr EccentricityCase kCases[] = {
      {"0000000", "_0"},
      {"0000001", "_1E-007"},
      {"0000004", "_4.000000000000001E-007"},
      {"0001234", "_1.234E-004"},
      {"0006703", "_6.703000000000001E-004"},
      {"1000000", "_.1"},
      {"7001234", "_.7001234"},
      {"9999999", "_.9999998999999999"},
      // 0.0023010999999999995 as a double: its scaled value lies within a
      // thousandth of one half and the extended product rounds it up, so the
      // text is the short one. The record checksum depends on it.
      {"0023011", "_2.3011E-003"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(showBlanks(formatGeneral(eccentricityOf(c.digits))), c.expected);
  }
}

TEST(FormatGeneral, DoublesTakeTheFixedOrTheExponentForm) {
  constexpr ValueCase kCases[] = {
      {0.5, "_.5"},
      {-0.75, "-.75"},
      {12.5, "_12.5"},
      {0.1, "_.1"},
      {0.05, "_5E-002"},
      {0.09999999999999999, "_9.999999999999999E-002"},
      {123456789012345.6, "_123456789012345.6"},
      {1E20, "_1E+020"},
      {-1E20, "-1E+020"},
      {12345678901234568.0, "_1.234567890123457E+016"},
      {1E300, "_1E+300"},
      {5E-324, "_4.940656458412465E-324"},
  };
  expectGeneralTexts(std::begin(kCases), std::end(kCases));
}

TEST(FormatGeneral, ExactHalvesGoToTheEvenDigit) {
  constexpr ValueCase kCases[] = {
      {1234567890123456.5, "_1234567890123456"},
      {1234567890123457.5, "_1234567890123458"},
      {-1234567890123456.5, "-1234567890123456"},
      {-1234567890123457.5, "-1234567890123458"},
      // Just below 2^52 the halves are still exact.
      {4503599627370494.5, "_4503599627370494"},
      {4503599627370495.5, "_4503599627370496"},
  };
  expectGeneralTexts(std::begin(kCases), std::end(kCases));
}

TEST(FormatGeneral, SeventeenDigitsAreLaidOutLikeAnyOther) {
  // An extended value whose scaled y rounds up to 10^16: one and sixteen
  // zeros, in the whole form or, far below one, the exponent form.
  const GeneralDigits whole = generateGeneralDigits(9999999999999999.75L);
  EXPECT_EQ(whole.digits, "10000000000000000");
  EXPECT_EQ(whole.exponent, 0);
  EXPECT_EQ(showBlanks(formatGeneral(9999999999999999.75L)), "_10000000000000000");

  const GeneralDigits fraction = generateGeneralDigits(0.09999999999999999999L);
  EXPECT_EQ(fraction.digits, "10000000000000000");
  EXPECT_EQ(fraction.exponent, -17);
  EXPECT_EQ(showBlanks(formatGeneral(0.09999999999999999999L)), "_1E-001");
}

// What a general text adds to a checksum, without the text, is what the
// text's bytes add, in both checksums' weights: for values of every width
// and magnitude, whole ones, the edges of both forms, the seventeen-digit
// roundings, and eccentricities as the reader makes them.
template <unsigned minus, unsigned plus>
void expectTheTextsChecksumSum(Extended value) {
  const Text text = formatGeneral(value);
  ASSERT_EQ((generalTextChecksumSum<minus, plus>(value)), (checksumSumScalar<minus, plus>(text))) << '"' << text << '"';
}

TEST(GeneralTextChecksumSum, IsWhatTheTextsBytesAdd) {
  std::vector<Extended> values = {0,     -0.0L,  1,      -1,     0.5L,   -0.75L, 0.1L,   0.05L, 1E15L, 1E16L, 1E17L,
                                  -1E20, 1E300L, 5E-324, 1E-16L, 1E-17L, 1E-18L, 1E-36L, 1E-37L, 1E-999L, 1E999L,
                                  9999999999999999.75L, 0.09999999999999999999L, 12345678901234568.0, 123456.789L};
  for (int exponent = -40; exponent <= 40; ++exponent) {
    const Extended power = std::pow(10.0L, exponent);
    for (const Extended near : {power, -power, std::nextafter(power, 0.0L), std::nextafter(power, 1E4000L),
                                static_cast<Extended>(static_cast<double>(power))}) {
      values.push_back(near);
    }
  }
  for (int whole = 0; whole < 100000; whole += 7) values.push_back(whole);
  std::mt19937_64 random(20270103);
  for (int i = 0; i < 20000; ++i) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(random() % 10000000));
    values.push_back(eccentricityOf(digits));
  }
  for (const Extended value : values) {
    expectTheTextsChecksumSum<1, 2>(value);
    expectTheTextsChecksumSum<1, 0>(value);
  }
  for (int i = 0; i < 100000; ++i) {
    testing::checkEachWidth(random(), random, [](Extended value) {
      expectTheTextsChecksumSum<1, 2>(value);
      expectTheTextsChecksumSum<3, 7>(value);
    });
  }
  EXPECT_RAISES(kOverflow, (generalTextChecksumSum<1, 2>(std::numeric_limits<Extended>::infinity())));
}

TEST(GeneralDigits, GivesTheDigitsAndTheirExponent) {
  struct DigitsCase {
    Extended value;
    bool negative;
    const char* digits;
    int exponent;
  };
  constexpr DigitsCase kCases[] = {
      {0, false, "0", 0},
      {-0.0L, false, "0", 0},
      {254, false, "254", 0},
      {-7, true, "7", 0},
      {0.5, false, "5000000000000000", -16},
      {-0.75, true, "7500000000000000", -16},
      {12.5, false, "1250000000000000", -14},
      {123456789012345.6, false, "1234567890123456", -1},
      {0.05, false, "5000000000000000", -17},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.digits);
    const GeneralDigits g = generateGeneralDigits(c.value);
    EXPECT_EQ(g.negative, c.negative);
    EXPECT_EQ(g.digits, c.digits);
    EXPECT_EQ(g.exponent, c.exponent);
  }
}

TEST(PaddedGeneral, AddsOneBlank) {
  constexpr ValueCase kCases[] = {
      {0, "_0_"},   {1, "_1_"},     {12, "_12_"},        {100, "_100_"},
      {999, "_999_"}, {-0.75, "-.75_"}, {0.05, "_5E-002_"},
      {0.00001234f, "_1.233999955729814E-005_"},  // the longest, 24 characters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(showBlanks(formatPaddedGeneral(c.value)), c.expected);
  }
}

TEST(AppendGeneral, AppendsTheGeneralTextToWhatIsThere) {
  Text text = "count:";
  appendGeneralText(text, 57);
  appendGeneralText(text, -0.75);
  EXPECT_EQ(showBlanks(text), "count:_57-.75");
  EXPECT_EQ(formatGeneralToBuffer(0.05).view(), " 5E-002");
}

TEST(FormatGeneral, AValueThatIsNotFiniteRaisesOverflow) {
  const Extended kNotFinite[] = {std::numeric_limits<Extended>::infinity(),
                                 -std::numeric_limits<Extended>::infinity(),
                                 std::numeric_limits<Extended>::quiet_NaN()};
  for (const Extended value : kNotFinite) {
    SCOPED_TRACE(static_cast<double>(value));
    EXPECT_RAISES(kOverflow, formatGeneral(value));
    EXPECT_RAISES(kOverflow, formatPaddedGeneral(value));
    EXPECT_RAISES(kOverflow, generateGeneralDigits(value));
    EXPECT_RAISES(kOverflow, formatGeneralToBuffer(value));
    Text text = "kept";
    EXPECT_RAISES(kOverflow, appendGeneralText(text, value));
    EXPECT_EQ(text, "kept");  // nothing is written
  }
}

TEST(FormatGeneral, ExtendedValuesBeyondTheDoubleRangeStayInShape) {
  // No value of an element set comes near these; they must still give a
  // well-formed text of the right magnitude, with a four-digit exponent where
  // three do not suffice.
  const Extended kValues[] = {1E4000L, -1E-4000L, LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, 3E-4940L};
  for (const Extended value : kValues) {
    const Text text = formatGeneral(value);
    SCOPED_TRACE(text);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], value < 0 ? '-' : ' ');
    EXPECT_NE(text.find('E'), Text::npos);
    // The mantissa against the value brought down by 10^exponent in two
    // steps (one would leave the range); denormal extended values hold fewer
    // digits than the text shows.
    const std::size_t letter = text.find('E');
    const Extended mantissa = std::strtold(text.substr(0, letter).c_str(), nullptr);
    const int exponent = std::atoi(text.c_str() + letter + 1);
    const Extended scaled =
        value / std::pow(10.0L, exponent / 2) / std::pow(10.0L, exponent - exponent / 2);
    const Extended tolerance = std::fabs(value) < LDBL_MIN ? 1E-3L : 1E-14L;
    EXPECT_LE(std::fabs(mantissa - scaled) / std::fabs(scaled), tolerance);
  }
}

// The reference texts of 1,000 eccentricities and decays, 300 of them with a
// scaled value near one half.
TEST(FormatGeneral, ReproducesTheReferenceVectors) {
  std::ifstream in(TLECONV_TEST_DATA_DIR "/general-text-vectors.tsv");
  ASSERT_TRUE(in) << "cannot read the reference vectors";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // kind \t |field| \t |text|
    const std::size_t tab = line.find('\t');
    const std::size_t fieldStart = line.find('|', tab) + 1;
    const std::size_t fieldEnd = line.find('|', fieldStart);
    const std::size_t textStart = line.find('|', fieldEnd + 1) + 1;
    const std::size_t textEnd = line.find('|', textStart);
    ASSERT_NE(textEnd, std::string::npos) << line;
    const std::string kind = line.substr(0, tab);
    const std::string field = line.substr(fieldStart, fieldEnd - fieldStart);
    const std::string expected = line.substr(textStart, textEnd - textStart);
    SCOPED_TRACE(line);
    if (kind == "eccentricity") {
      EXPECT_EQ(formatGeneral(eccentricityOf(field)), expected);
    } else {
      ASSERT_EQ(kind, "decay");
      EXPECT_EQ(formatGeneral(decayOf(field)), expected);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 1000);
}

// Whole numbers near every power of ten and the largest ones, and a few
// drawn at random.
std::vector<std::uint64_t> testWholes() {
  std::vector<std::uint64_t> wholes = {0, 1, 9, 99999999, 123456789012345678ULL, (1ULL << 63) - 1};
  for (const std::uint64_t power : kWholePowersOfTen) {
    for (const std::uint64_t near : {power - 1, power, power + 1, 5 * power, 9 * power + power - 1}) {
      if (near < (1ULL << 63)) wholes.push_back(near);
    }
  }
  std::mt19937_64 random(3);
  for (int i = 0; i < 2000; ++i) wholes.push_back(random() >> (1 + random() % 63));
  return wholes;
}

TEST(DecimalDigits, DivisionByAPowerOfTenIsExact) {
  for (const std::uint64_t whole : testWholes()) {
    for (int n = 0; n < 20; ++n) {
      const QuotientAndRemainder split = divideByPowerOfTen(whole, n);
      ASSERT_EQ(split.quotient, whole / kWholePowersOfTen[n]) << whole << " / 10^" << n;
      ASSERT_EQ(split.remainder, whole % kWholePowersOfTen[n]) << whole << " % 10^" << n;
    }
  }
}

TEST(DecimalDigits, TheLastDigitsOfAWholeNumberAndNoByteAround) {
  for (const std::uint64_t whole : testWholes()) {
    const std::string all = std::string(19, '0') + std::to_string(whole);
    for (int width = 1; width <= 19; ++width) {
      char bytes[40];
      std::memset(bytes, '*', sizeof bytes);
      putDecimalDigits(bytes + 10 + width, whole, width);
      const std::string expected = std::string(10, '*') + all.substr(all.size() - static_cast<std::size_t>(width)) +
                                   std::string(40 - 10 - static_cast<std::size_t>(width), '*');
      ASSERT_EQ(std::string(bytes, sizeof bytes), expected) << whole << ", width " << width;
    }
    ASSERT_EQ(decimalLength(whole), static_cast<int>(std::to_string(whole).size())) << whole;
  }
}

TEST(DecimalDigits, ShortNumbersWithoutACall) {
  for (int width = 1; width <= 3; ++width) {
    for (std::uint64_t whole = 0; whole < kWholePowersOfTen[width]; ++whole) {
      char bytes[8] = {'*', '*', '*', '*', '*', '*', '*', '*'};
      putShortDecimalDigits(bytes + 2 + width, whole, width);
      std::string expected = std::to_string(whole);
      expected = "**" + std::string(static_cast<std::size_t>(width) - expected.size(), '0') + expected;
      expected.resize(8, '*');
      ASSERT_EQ(std::string(bytes, 8), expected) << whole << ", width " << width;
    }
  }
}

}  // namespace
}  // namespace tleconv
