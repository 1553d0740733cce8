#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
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

}  // namespace
}  // namespace tleconv
