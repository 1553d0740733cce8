// An exact judge of decimal digits, sharing no code with the general text:
// the double's bits and a power of ten multiplied out in big integers.
#pragma once

#include <cstdint>
#include <vector>

namespace tleconv::testing {

// An unsigned whole number of any size, with the few operations the judge
// needs; 32-bit limbs, least significant first.
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value = 0);

  void multiply(std::uint32_t factor);
  void multiply(const BigNumber& factor);
  void multiplyByPowerOfTwo(int exponent);  // exponent >= 0
  void multiplyByPowerOfTen(int exponent);  // exponent >= 0
  // *this - other, which must not be larger.
  void subtract(const BigNumber& other);

  // -1, 0 or 1 as a is below, equal to or above b.
  static int compare(const BigNumber& a, const BigNumber& b);

 private:
  void trim();
  std::vector<std::uint32_t> limbs_;
};

// A fraction of one unit of the last digit.
struct Tolerance {
  std::uint32_t numerator;
  std::uint32_t denominator;
};

// Whether the whole number `digits` lies within one half plus `tolerance`
// units of the exact value |value| x 10^-exponent, that is whether
// digits x 10^exponent is |value| rounded to the unit 10^exponent, or its
// other neighbour when the exact value lies within `tolerance` of one half.
// `value` is any finite double (a float widens to one exactly).
bool withinHalfUnit(double value, std::uint64_t digits, int exponent, Tolerance tolerance);

}  // namespace tleconv::testing
