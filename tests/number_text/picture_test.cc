#include "number_text/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <cfloat>
#include <charconv>
#include <limits>
#include <string>

#include "base/errors.h"
#include "number_text/general_text.h"
#include "number_text/parse_number.h"
#include "number_text/picture_reference.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::showBlanks;

struct PictureCase {
  const char* picture;
  double value;
  const char* expected;  // '_' is a blank
};

void expectPictures(const PictureCase* begin, const PictureCase* end) {
  for (const PictureCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->picture) + " " + c->expected);
    EXPECT_EQ(showBlanks(formatPicture(c->picture, c->value)), c->expected);
  }
}

TEST(FormatPicture, FillsEveryPictureOfTheRecord) {
  constexpr PictureCase kCases[] = {
      {"######.########", 98123.45678901, "_98123.45678901"},
      {"######.########", 105123.45678901, "105123.45678901"},
      {"######.########", 1, "_____1.00000000"},
      {"#####.####", 51.6416, "___51.6416"},
      {"#####.####", 0, "____0.0000"},
      {"#####.####", 359.9999, "__359.9999"},
      {"#####.####", 123.45678, "__123.4568"},
      {"#####.####", 359.99995, "__360.0000"},
      {"#####.####", 0.00005, "____0.0001"},
      {"#####.####", 0.00004, "____0.0000"},
      {"#####.####", 0.00015, "____0.0002"},
      {"####.#######", 0.0001234, "___0.0001234"},
      {"####.#######", 0.7, "___0.7000000"},
      {"####.#######", 0, "___0.0000000"},
      {"#####.########", 15.5917, "___15.59170000"},
      {"#####", 12345, "12345"},
      {"#####", 57, "___57"},
      {"#####", 0, "____0"},
      {"#####", 7.5, "____8"},
      {"#####", 0.4, "____0"},
      {"#####.####", -51.6416, "__-51.6416"},
      {"#####.####", -0.00001, "___-0.0000"},
      {"#####", -1234, "-1234"},
  };
  expectPictures(std::begin(kCases), std::end(kCases));
}

TEST(FormatPicture, RoundsTheDecimalTextHalfAwayFromZero) {
  constexpr PictureCase kCases[] = {
      {"#####", 0.5, "____1"},
      {"#####", -0.5, "___-1"},
      {"#####", 2.5, "____3"},
      {"#####", -7.5, "___-8"},
      {"#####", 0.49999, "____0"},
      {"#####", 9999.5, "10000"},
      // Carries through nines into a new leading digit.
      {"####.#######", 9.999999951, "__10.0000000"},
      {"####.#######", 0.99999996, "___1.0000000"},
      {"######.########", 99999.999999996, "100000.00000000"},
      // The eighth decimal of the mean motion is kept, the ninth rounds it.
      {"#####.########", 15.721253915, "___15.72125392"},
      {"#####.########", 15.721253914, "___15.72125391"},
  };
  expectPictures(std::begin(kCases), std::end(kCases));
}

TEST(FormatPicture, MovesThePointByTheExponent) {
  constexpr PictureCase kCases[] = {
      {"####.#######", 0.0001234, "___0.0001234"},
      {"####.#######", 0.00000005, "___0.0000001"},  // 5E-008
      {"####.#######", 0.00000004, "___0.0000000"},
      {"####.#######", -0.00000005, "__-0.0000001"},
      {"####.#######", 4.000000000000001E-007, "___0.0000004"},
      // Down to E-036 the digits move; below, the value is zero and loses
      // its sign.
      {"####.#######", -2E-36, "__-0.0000000"},
      {"####.#######", -1E-37, "___0.0000000"},  // -1E-037
      {"#####", 1E-300, "____0"},
  };
  expectPictures(std::begin(kCases), std::end(kCases));
}

TEST(FormatPicture, IntegerDigitsThatDoNotFitGiveTheOverflowText) {
  constexpr PictureCase kCases[] = {
      {"#####.####", 99999.99999, "%99999.99999_"},
      {"#####", 100000, "%100000_"},
      {"#####", -12345, "%-12345_"},
      {"#####", 99999.5, "%99999.5_"},
      {"#####", -9999.5, "%-9999.5_"},       // -10000 leaves no room for the "-"
      {"#####.####", -12345.6, "%-12345.6_"},
      {"######.########", 1234567.5, "%1234567.5_"},
      {"#####", 1E20, "%1E+020_"},
      {"#####", -1E300, "%-1E+300_"},
  };
  expectPictures(std::begin(kCases), std::end(kCases));
}

TEST(FormatPicture, RoundsTwiceFirstToSixteenDigitsThenToTheDecimals) {
  // 0.00015 is held as a double slightly below 0.00015, which would round to
  // 0.0001. Its general text is 1.5E-004, and the picture rounds that text.
  const double value = 0.00015;
  char exact[64];
  const auto written = std::to_chars(exact, exact + sizeof exact, value,
                                     std::chars_format::scientific, 30);
  ASSERT_EQ(std::string(exact, written.ptr).substr(0, 8), "1.499999");
  EXPECT_EQ(formatGeneral(value), " 1.5E-004");
  EXPECT_EQ(showBlanks(formatPicture("#####.####", value)), "____0.0002");
}

TEST(FormatPicture, AValueThatIsNotFiniteRaisesOverflow) {
  EXPECT_RAISES(kOverflow, formatPicture("#####", std::numeric_limits<Extended>::infinity()));
  EXPECT_RAISES(kOverflow, formatPicture("#####.####", std::numeric_limits<Extended>::quiet_NaN()));
}

TEST(FormatPicture, ExtendedValuesBeyondTheDoubleRangeOverflowOrVanish) {
  const Text huge = formatPicture("#####.####", LDBL_MAX);
  EXPECT_EQ(huge.substr(0, 15), "%1.189731495357");
  EXPECT_EQ(huge.substr(huge.size() - 7), "E+4932 ");
  EXPECT_EQ(showBlanks(formatPicture("#####.####", -LDBL_TRUE_MIN)), "____0.0000");
}

TEST(PictureField, CountsThePositions) {
  struct FieldCase {
    const char* picture;
    int integerPositions;
    int fractionPositions;
    int width;
  };
  constexpr FieldCase kCases[] = {
      {"######.########", 6, 8, 15}, {"#####.####", 5, 4, 10},   {"####.#######", 4, 7, 12},
      {"#####.########", 5, 8, 14},  {"#####", 5, 0, 5},         {"#.#", 1, 1, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.picture);
    const PictureField field = pictureField(c.picture);
    EXPECT_EQ(field.integerPositions, c.integerPositions);
    EXPECT_EQ(field.fractionPositions, c.fractionPositions);
    EXPECT_EQ(field.width, c.width);
  }
}

TEST(FormatPicture, OtherSingleFieldsWorkTheSameWay) {
  constexpr PictureCase kCases[] = {
      {"#", 7, "7"},
      {"#", -7, "%-7_"},
      {"#.##", 3.14159, "3.14"},
      {"#.##", 0.995, "1.00"},
      {"###.#", -0.04, "_-0.0"},
      {"##################", 1E17, "100000000000000000"},
      {"#################.#", 1E16, "10000000000000000.0"},
  };
  expectPictures(std::begin(kCases), std::end(kCases));
}

TEST(FormatPicture, PicturesOfAnotherShapeAreRefused) {
  // Text around the field, several fields, a point without digit positions on
  // either side, other picture characters, more than 18 digit positions.
  const char* const kPictures[] = {"",       ".",      "#.",     ".#",     "##.#.#", "#,###",
                                   "$###.##", "## ##", "&",      "###-",   "###################", "#########.##########"};
  for (const char* picture : kPictures) {
    SCOPED_TRACE(picture);
    EXPECT_RAISES(kIllegalFunctionCall, formatPicture(picture, 1));
    EXPECT_RAISES(kIllegalFunctionCall, pictureField(picture));
  }
}

// formatPicture of every value through every picture against the picture
// rules applied to the text; the first few differences are shown.
template <std::size_t N>
void expectThePictureRules(const char* const (&pictures)[N], const std::vector<Extended>& values) {
  int failures = 0;
  for (const Extended value : values) {
    for (const char* picture : pictures) {
      const Text expected = ::tleconv::testing::referencePicture(picture, value);
      const Text actual = formatPicture(picture, value);
      if (actual != expected) {
        ADD_FAILURE() << picture << " of " << static_cast<double>(value) << ": \"" << actual << "\", rules give \""
                      << expected << "\"";
        if (++failures > 20) return;
      }
    }
  }
}

// The library computes a picture with whole numbers; the rules read on the
// general text (decompose, move the point, round the decimal digits, assemble)
// must give the same bytes for every value: the element fields' kinds, both
// signs, near-half decimals, tiny and huge magnitudes, and the float and
// double stores of each.
TEST(FormatPicture, AgreesWithThePictureRulesAppliedToTheText) {
  const char* const kPictures[] = {"######.########", "#####.####", "####.#######", "#####.########",
                                   "#####", "#.##", "###.#", "##################", "#########.#########"};
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Extended> values = {0, -0.0L, 1, -1, 0.5L, 0.05L, 0.00005L, 0.00015, 99999.99995L, 359.99995,
                                  1e-36L, 1e-37L, 1.5e-36L, 9.9e-37L, 1e16L, 1e17L, 1e18L, 1e300L, -1e-300L};
  for (int i = 0; i < 40000; ++i) {
    const double magnitude = std::pow(10.0, -40 + 60 * unit(random));
    const double value = (random() & 1 ? -1 : 1) * magnitude * unit(random);
    values.push_back(value);
    values.push_back(static_cast<float>(value));
    // Decimal fields of 4 and 8 places, exactly at and next to one half.
    const double field = std::round(unit(random) * 1e9) / 1e4;
    values.push_back(field + 0.00005);
    values.push_back(std::nextafter(field + 0.00005, 0.0));
    values.push_back(std::round(unit(random) * 1e12) / 1e8);
  }
  expectThePictureRules(kPictures, values);
}

// A field's value as the element set reader stores it.
Extended readDecimal(std::string_view text) { return static_cast<double>(parseNumber(text)); }

TEST(FormatPicture, AgreesWithThePictureRulesOnFieldsAsRead) {
  // Every picture of the record, fields of its shape with every count of
  // digits and decimals (fewer, as many and more than the picture's), both
  // signs, leading blanks and zeros, stored as the reader stores them, and
  // the eccentricity's digits divided by ten seven times; values just off
  // the picture's places and the zeros of both signs.
  const char* const kPictures[] = {"######.########", "#####.####", "####.#######", "#####.########", "#####"};
  std::mt19937_64 random(20261224);
  std::vector<Extended> values = {0, -0.0L, 0.00001, -0.00001, 1e-20L, -1e-20L, 51.64160001, 51.6416001,
                                  51.64165, 99999.99995L, 99999.9999, -99999.9999, -9999.9999, 100000};
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 3, ' ');
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    const int integerDigits = static_cast<int>(random() % 8);
    for (int d = 0; d < integerDigits; ++d) text += static_cast<char>('0' + random() % 10);
    text += '.';
    const int decimals = static_cast<int>(random() % 10);
    for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + random() % 10);
    values.push_back(readDecimal(text));
    std::string digits = std::to_string(random() % 10000000);
    double eccentricity = static_cast<double>(parseNumber(digits));
    for (int d = 0; d < 7; ++d) eccentricity /= 10;
    values.push_back(eccentricity);
  }
  expectThePictureRules(kPictures, values);
}

TEST(FormatPictureText, PassesTheTextThrough) {
  EXPECT_EQ(formatPictureText("&", "-.12345E-03"), "-.12345E-03");
  EXPECT_EQ(formatPictureText("&", "123456789012"), "123456789012");
  EXPECT_EQ(formatPictureText("&", ""), "");
  const std::string longText(300, 'x');
  EXPECT_EQ(formatPictureText("&", longText), std::string(255, 'x'));
  EXPECT_RAISES(kIllegalFunctionCall, formatPictureText("#####", "12"));
}

}  // namespace
}  // namespace tleconv
