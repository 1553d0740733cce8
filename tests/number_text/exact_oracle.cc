/*
 * Decides without rounding whether given decimal digits are close enough to a double.
 * withinHalfUnit splits the double into a whole number and a power of two, builds the scaled value
 * as a fraction of two BigNumbers, and compares cross-multiplied whole numbers, so no division is
 * needed. The BigNumber operations that could leave high zero limbs trim them, because comparison
 * relies on the limb count.
 */
#include "number_text/exact_oracle.h"

#include <cmath>
#include <utility>

namespace tleconv::testing {

BigNumber::BigNumber(std::uint64_t value) {
  limbs_.push_back(static_cast<std::uint32_t>(value));
  limbs_.push_back(static_cast<std::uint32_t>(value >> 32));
  trim();
}

// Zero is therefore the empty vector, and every value has one form only.
void BigNumber::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

void BigNumber::multiply(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs_) {
    // This cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is below 2^64.
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  trim();
}

void BigNumber::multiply(const BigNumber& factor) {
  // Schoolbook: every limb by every limb, the carries kept in 64 bits.
  std::vector<std::uint32_t> product(limbs_.size() + factor.limbs_.size(), 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < factor.limbs_.size(); ++j) {
      // The largest possible sum, (2^32 - 1)^2 + 2 x (2^32 - 1), is exactly 2^64 - 1.
      const std::uint64_t sum =
          static_cast<std::uint64_t>(limbs_[i]) * factor.limbs_[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    // No earlier row has reached this limb, so the carry is stored, not added.
    product[i + factor.limbs_.size()] = static_cast<std::uint32_t>(carry);
  }
  limbs_ = std::move(product);
  trim();
}

void BigNumber::multiplyByPowerOfTwo(int exponent) {
  if (limbs_.empty()) return;
  // Whole limbs are shifted in as zeros and the rest is multiplied: 2^70 is two zero limbs and a
  // factor of 2^6. Zero returned above, since it would gain untrimmed limbs.
  limbs_.insert(limbs_.begin(), static_cast<std::size_t>(exponent / 32), 0);
  const int bits = exponent % 32;
  if (bits != 0) multiply(std::uint32_t{1} << bits);
}

void BigNumber::multiplyByPowerOfTen(int exponent) {
  // 10^9 is the largest power of ten below 2^32.
  for (; exponent >= 9; exponent -= 9) multiply(1000000000);
  for (; exponent > 0; --exponent) multiply(10);
}

void BigNumber::subtract(const BigNumber& other) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    // Signed 64 bits let the difference go negative; adding 2^32 then brings it back into a limb,
    // and the next one pays the borrow.
    std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow -
                              (i < other.limbs_.size() ? other.limbs_[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += std::int64_t{1} << 32;
    limbs_[i] = static_cast<std::uint32_t>(difference);
  }
  trim();
}

int BigNumber::compare(const BigNumber& a, const BigNumber& b) {
  // With no high zero limbs, the longer number is the larger; equal lengths are decided from the
  // top limb down.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

bool withinHalfUnit(double value, std::uint64_t digits, int exponent, Tolerance tolerance) {
  // |value| = m x 2^q with m a whole number of at most 53 bits.
  int binaryExponent = 0;
  // The fraction is 0 or in [1/2, 1), so times 2^53 it is whole, for denormals too.
  const double fraction = std::frexp(std::fabs(value), &binaryExponent);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int q = binaryExponent - 53;

  // The exact scaled value Y = m x 2^q x 10^-exponent as N / D.
  BigNumber n(m);
  BigNumber d(1);
  // A negative power goes to the other side of the fraction, which keeps both N and D whole.
  if (q >= 0) n.multiplyByPowerOfTwo(q); else d.multiplyByPowerOfTwo(-q);
  if (exponent <= 0) n.multiplyByPowerOfTen(-exponent); else d.multiplyByPowerOfTen(exponent);

  // |Y - digits| <= 1/2 + a/b  <=>  |N - digits x D| x 2b <= D x (b + 2a).
  BigNumber candidate = d;
  candidate.multiply(BigNumber(digits));
  BigNumber distance = n;
  if (BigNumber::compare(n, candidate) >= 0) {
    distance.subtract(candidate);
  } else {
    distance = candidate;
    distance.subtract(n);
  }
  // For 2.5 against digits 2 with exponent 0 and tolerance 0/1: N = 5 x 2^50, D = 2^51, the
  // distance is 2^50, doubled 2^51, equal to the bound, so an exact half passes.
  distance.multiply(2 * tolerance.denominator);
  BigNumber bound = d;
  bound.multiply(tolerance.denominator + 2 * tolerance.numerator);
  return BigNumber::compare(distance, bound) <= 0;
}

}  // namespace tleconv::testing
