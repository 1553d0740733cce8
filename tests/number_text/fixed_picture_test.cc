#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "number_text/field_values.h"
#include "number_text/general_text.h"
#include "number_text/parse_number.h"
#include "number_text/picture.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

// A field's value as the element set reader stores it.
Extended readDecimal(std::string_view text) { return static_cast<double>(parseNumber(text)); }

// The record's pictures with their shapes fixed give the bytes of the same
// pictures looked up, for fields as read, values of every magnitude, both
// zeros, overflows, and values that are not finite (error 6).
template <int IntegerPositions, int FractionPositions>
void expectTheFixedPicture(const char* picture, const std::vector<Extended>& values) {
  SCOPED_TRACE(picture);
  const PictureField field = pictureField(picture);
  for (const Extended value : values) {
    char looked[kMaxPictureLength];
    char fixed[kMaxPictureLength];
    const std::string expected(looked, putPicture(looked, field, value));
    EXPECT_EQ(std::string(fixed, putFixedPicture<IntegerPositions, FractionPositions>(fixed, value)), expected)
        << static_cast<double>(value);
  }
  char room[kMaxPictureLength];
  EXPECT_RAISES(kOverflow, (putFixedPicture<IntegerPositions, FractionPositions>(
                               room, std::numeric_limits<Extended>::quiet_NaN())));
  EXPECT_RAISES(kOverflow, (putFixedPicture<IntegerPositions, FractionPositions>(
                               room, -std::numeric_limits<Extended>::infinity())));
}

TEST(PutFixedPicture, GivesTheBytesOfThePictureLookedUp) {
  std::mt19937_64 random(20261224);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Extended> values = {0,        -0.0L,     1e-20L,   -1e-20L,   0.5L,     -0.5L,   99999.99995L,
                                  99999.5L, -99999.5L, 999999.5, -9999.5L,  100000,   -10000,  123456789,
                                  1e16L,    1e300L,    -1e-300L, 359.99995, 0.00005L, 0.0001234};
  for (int i = 0; i < 20000; ++i) {
    // A field of 1 to 14 digits with its point anywhere among them.
    const std::string digits = std::to_string(random() % kWholePowersOfTen[1 + random() % 14]);
    const std::size_t point = random() % (digits.size() + 1);
    const std::string sign = random() % 4 == 0 ? "-" : "";
    values.push_back(readDecimal(sign + digits.substr(0, point) + "." + digits.substr(point)));
    const double magnitude = std::pow(10.0, -40 + 60 * unit(random));
    values.push_back((random() & 1 ? -1 : 1) * magnitude * unit(random));
  }
  expectTheFixedPicture<6, 8>("######.########", values);
  expectTheFixedPicture<5, 4>("#####.####", values);
  expectTheFixedPicture<4, 7>("####.#######", values);
  expectTheFixedPicture<5, 8>("#####.########", values);
  expectTheFixedPicture<5, 0>("#####", values);
}

// The bytes `put` writes at a room of its own, up to the end it returns,
// into `written`; a byte written from `mayWrite` bytes on, past that end,
// fails.
template <typename Put>
void putInRoom(Put put, std::size_t mayWrite, std::string& written) {
  constexpr char kUntouched = 0x7F;
  char room[kMaxPictureLength + 8];
  std::memset(room, kUntouched, sizeof room);
  const char* const end = put(room);
  written.assign(room, static_cast<std::size_t>(end - room));
  for (std::size_t at = std::max(mayWrite, written.size()); at < sizeof room; ++at) ASSERT_EQ(room[at], kUntouched);
}

// A picture of a field's value with its text gives the bytes of the picture
// of the value alone, and writes nothing past the 16 bytes it may use.
template <int IntegerPositions, int FractionPositions>
void expectTheFieldPicture(const std::vector<std::string>& texts) {
  SCOPED_TRACE(::testing::Message() << IntegerPositions << "." << FractionPositions);
  for (const std::string& text : texts) {
    SCOPED_TRACE('"' + text + '"');
    const double value = storeDouble(parseNumber(text));
    char alone[kMaxPictureLength];
    const std::string expected(alone, putFixedPictureOfDouble<IntegerPositions, FractionPositions>(alone, value));
    std::string written;
    const auto put = [&](char* room) {
      return putFixedPictureOfField<IntegerPositions, FractionPositions>(room, value, text);
    };
    putInRoom(put, 16, written);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(written, expected);
  }
}

TEST(PutFixedPictureOfField, GivesTheBytesOfThePictureOfTheValue) {
  // Texts of 0 to 20 bytes: blanks in front, digits with a point anywhere or
  // none, and the shapes around the plain one: leading zeros, a lone zero,
  // a sign, blanks inside or behind, an exponent, a second point, other
  // bytes; the digits random, all zeros or all nines.
  std::mt19937_64 random(20270103);
  std::vector<std::string> texts = {"", " ", ".", "  .", "0", "00", "0.0000", "00.0000", "  51.6416", " 051.6416",
                                    "099999.9999", "124266.39798760", "1124266.3979876", "  0.00000000"};
  const std::string others[] = {"-", "+", " ", ".", "E", "e", "D", "&", "A", "/", ":", "\t"};
  for (std::size_t n = 1; n <= 20; ++n) {
    for (std::size_t blanks = 0; blanks <= n; ++blanks) {
      for (std::size_t point = blanks; point <= n; ++point) {  // n: no point
        for (int digits = 0; digits < 4; ++digits) {
          std::string text(n, ' ');
          for (std::size_t at = blanks; at < n; ++at) {
            text[at] = digits == 0 ? '0' : digits == 1 ? '9' : static_cast<char>('0' + random() % 10);
          }
          if (point < n) text[point] = '.';
          texts.push_back(text);
          if (blanks < n && text[blanks] != '.') {
            std::string spoilt = text;
            spoilt[blanks] = '0';  // a leading zero
            texts.push_back(spoilt);
          }
          // One byte of another kind anywhere in the digits.
          if (blanks < n) {
            std::string spoilt = text;
            spoilt[blanks + random() % (n - blanks)] = others[random() % std::size(others)][0];
            texts.push_back(spoilt);
          }
        }
      }
    }
  }
  expectTheFieldPicture<6, 8>(texts);
  expectTheFieldPicture<5, 4>(texts);
  expectTheFieldPicture<5, 8>(texts);
  expectTheFieldPicture<5, 0>(texts);
}

// An eccentricity's picture from its digits is that of its value: every
// seven-digit text (every 61st in the slow builds), and texts of other
// lengths and bytes, which the value shows.
TEST(PutFixedPictureOfDigits, GivesTheBytesOfThePictureOfTheEccentricity) {
  const auto expectTheSame = [](const std::string& digits) {
    SCOPED_TRACE('"' + digits + '"');
    const double value = testing::eccentricityOf(digits);
    char alone[kMaxPictureLength];
    const std::string expected(alone, putFixedPictureOfDouble<4, 7>(alone, value));
    std::string written;
    putInRoom([&](char* room) { return putFixedPictureOfDigits<4, 7>(room, value, digits); }, 16, written);
    ASSERT_EQ(written, expected);
  };
  const int stride = testing::kSlowBuild ? 61 : 1;
  char digits[12];
  for (int n = 0; n < 10'000'000; n += n < 1000 || n > 9'999'000 ? 1 : stride) {
    std::snprintf(digits, sizeof digits, "%07d", n);
    expectTheSame(digits);
    if (HasFatalFailure()) return;
  }
  for (const char* other :
       {"", "0", "000670", "00067030", " 006703", "000670 ", "-006703", "0006.03", "+006703", "00O6703", "9999999E"}) {
    expectTheSame(other);
  }
}

TEST(PutFixedPictureOfWhole, GivesTheBytesOfThePictureOfTheNumber) {
  // Every whole number the picture holds, and no byte written past the 8
  // it may use.
  for (std::uint32_t whole = 0; whole < 100000; ++whole) {
    SCOPED_TRACE(whole);
    char alone[kMaxPictureLength];
    const std::string expected(alone, putFixedPicture<5, 0>(alone, whole));
    std::string written;
    putInRoom([&](char* room) { return putFixedPictureOfWhole<5>(room, whole); }, 8, written);
    if (HasFatalFailure()) return;
    ASSERT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace tleconv
