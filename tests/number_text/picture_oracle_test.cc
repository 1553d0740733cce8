// The record's pictures, formed in integer arithmetic on the exact
// significands, against the extended floating unit's steps (the oracle),
// value by value: the edges of the integer path, each with the bytes it
// must give.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/errors.h"
#include "number_text/field_values.h"
#include "number_text/picture.h"
#include "number_text/x87_picture.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::doubleOf;
using testing::showBlanks;
using testing::x87PutPicture;

struct EdgeCase {
  int shape;  // 0 epoch, 1 angle, 2 eccentricity, 3 mean motion, 4 whole
  Extended value;
  const char* expected;  // '_' is a blank
};

constexpr const char* kShapes[] = {"######.########", "#####.####", "####.#######", "#####.########", "#####"};

std::string fixedPicture(int shape, Extended value) {
  char room[kMaxPictureLength];
  switch (shape) {
    case 0: return std::string(room, putFixedPicture<6, 8>(room, value));
    case 1: return std::string(room, putFixedPicture<5, 4>(room, value));
    case 2: return std::string(room, putFixedPicture<4, 7>(room, value));
    case 3: return std::string(room, putFixedPicture<5, 8>(room, value));
    default: return std::string(room, putFixedPicture<5, 0>(room, value));
  }
}

// The same through the double's own bits.
std::string fixedPictureOfDouble(int shape, double value) {
  char room[kMaxPictureLength];
  switch (shape) {
    case 0: return std::string(room, putFixedPictureOfDouble<6, 8>(room, value));
    case 1: return std::string(room, putFixedPictureOfDouble<5, 4>(room, value));
    case 2: return std::string(room, putFixedPictureOfDouble<4, 7>(room, value));
    case 3: return std::string(room, putFixedPictureOfDouble<5, 8>(room, value));
    default: return std::string(room, putFixedPictureOfDouble<5, 0>(room, value));
  }
}

std::string oraclePicture(int shape, Extended value) {
  char room[kMaxPictureLength];
  return std::string(room, x87PutPicture(room, pictureField(kShapes[shape]), value));
}

TEST(PictureOracle, EdgesOfTheIntegerPath) {
  const EdgeCase kCases[] = {
      // Zeros of both signs show no sign.
      {1, 0.0L, "____0.0000"},
      {1, -0.0L, "____0.0000"},
      {4, -0.0L, "____0"},
      // Rounding up into a new digit: 9.99995 is held just below, but its
      // general text is 9.99995.
      {1, 9.99995, "___10.0000"},
      {1, 359.99995, "__360.0000"},
      {1, 99.99995, "__100.0000"},
      {1, -9999.99995L, "%-9999.99995_"},  // -10000.0000 leaves no room for the "-"
      {1, 9999.99995L, "10000.0000"},
      {1, 99999.99995L, "%99999.99995_"},
      {2, 0.99999995, "___1.0000000"},
      {3, 99999.999999995L, "%99999.999999995_"},
      {0, 99999.999999995L, "100000.00000000"},
      {4, 9999.5, "10000"},
      {4, 99999.5, "%99999.5_"},
      // Ties, held exactly in binary: half away from zero.
      {4, 0.5L, "____1"},
      {4, -0.5L, "___-1"},
      {4, 2.5L, "____3"},
      {4, -2.5L, "___-3"},
      {1, 0.03125L, "____0.0313"},
      {1, -0.03125L, "___-0.0313"},
      {1, 0.09375L, "____0.0938"},
      {2, 0.001953125L, "___0.0019531"},  // 1/512 has nine decimals: its tenth is not looked at
      {2, 0.00390625L, "___0.0039063"},
      {3, 0.001953125L, "____0.00195313"},
      // A tie by its general text, the value held just below it.
      {1, 0.00015, "____0.0002"},
      {1, 123.45675, "__123.4568"},
      {3, 15.721253915, "___15.72125392"},
      // And just off a tie, both ways.
      {4, std::nextafter(0.5, 0.0), "____0"},  // general text .4999999999999999
      {4, std::nextafter(0.5, 1.0), "____1"},
      {1, 0.00004999999999999, "____0.0000"},
      // Negative values of no unit keep their "-" down to 1E-036, below it
      // not.
      {1, -0.00001, "___-0.0000"},
      {1, -1e-20L, "___-0.0000"},
      {2, -1e-36L, "__-0.0000000"},
      {2, -1e-37L, "___0.0000000"},
      {1, -DBL_TRUE_MIN, "____0.0000"},
      {1, -LDBL_TRUE_MIN, "____0.0000"},
      {1, -LDBL_MIN, "____0.0000"},
      // Denormals and the smallest normals: no unit.
      {1, DBL_TRUE_MIN, "____0.0000"},
      {1, DBL_MIN, "____0.0000"},
      {1, -DBL_MIN, "____0.0000"},
      {1, -0x1p-64L, "___-0.0000"},
      {1, -0x1p-65L, "___-0.0000"},
      {1, LDBL_TRUE_MIN, "____0.0000"},
      {0, LDBL_MIN, "_____0.00000000"},
      {0, 0x1p-64L, "_____0.00000000"},
      {0, 0x1p-65L, "_____0.00000000"},
      // Huge values overflow with their general text.
      {4, 100000, "%100000_"},
      {4, -12345, "%-12345_"},
      {1, 1e20L, "%1E+020_"},
      {1, -DBL_MAX, "%-1.797693134862316E+308_"},
      {0, 0x1p47L, "%140737488355328_"},
      // The largest values the integer path takes, and just beyond.
      {4, 0x1p46L, "%70368744177664_"},
      {0, 0x1p19L, "524288.00000000"},
      {0, 0x1p20L, "%1048576_"},
      {0, std::nextafter(0x1p20, 0.0), "%1048576_"},
      {0, 99365.99999999, "_99365.99999999"},
      {3, 16.05861111, "___16.05861111"},
      {4, 65535, "65535"},
      {4, -1234, "-1234"},
      {1, -51.6416, "__-51.6416"},
  };
  for (const EdgeCase& c : kCases) {
    SCOPED_TRACE(std::string(kShapes[c.shape]) + " " + c.expected);
    EXPECT_EQ(showBlanks(fixedPicture(c.shape, c.value)), c.expected);
    EXPECT_EQ(showBlanks(oraclePicture(c.shape, c.value)), c.expected);
    char room[kMaxPictureLength];
    EXPECT_EQ(showBlanks(std::string(room, putPicture(room, pictureField(kShapes[c.shape]), c.value))), c.expected);
    if (static_cast<Extended>(static_cast<double>(c.value)) == c.value) {
      EXPECT_EQ(showBlanks(fixedPictureOfDouble(c.shape, static_cast<double>(c.value))), c.expected) << "of the double";
    }
  }
}

TEST(PictureOracle, ValuesThatAreNotNumbersRaiseOverflow) {
  // Infinities, NaNs, and the extended encodings the floating unit refuses
  // (an unnormal: exponent set, leading bit clear).
  Extended unnormal = 1.0L;
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &unnormal, sizeof bytes);
  bytes[7] &= 0x7F;
  std::memcpy(&unnormal, bytes, sizeof bytes);
  const Extended kValues[] = {std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
                              std::numeric_limits<Extended>::quiet_NaN(), unnormal};
  for (const Extended value : kValues) {
    for (int shape = 0; shape < 5; ++shape) {
      EXPECT_RAISES(kOverflow, fixedPicture(shape, value));
      if (std::isinf(value) || std::isnan(value)) {
        EXPECT_RAISES(kOverflow, fixedPictureOfDouble(shape, static_cast<double>(value)));
      }
      EXPECT_RAISES(kOverflow, oraclePicture(shape, value));
    }
  }
}

TEST(PictureOracle, FieldsOfTheRecordAsRead) {
  // A few fields of each shape as the reader stores them, through both.
  const char* const kFields[] = {"24001.50000000", "99365.99999999", "00000.00000000", "51.6416", "359.9999",
                                 "000.0000", "15.72125391", "99.99999999", "12345", "00000"};
  for (const char* field : kFields) {
    for (int shape = 0; shape < 5; ++shape) {
      const double value = doubleOf(field);
      EXPECT_EQ(fixedPicture(shape, value), oraclePicture(shape, value)) << field << " " << kShapes[shape];
      EXPECT_EQ(fixedPictureOfDouble(shape, value), oraclePicture(shape, value)) << field << " " << kShapes[shape];
    }
  }
}

}  // namespace
}  // namespace tleconv
