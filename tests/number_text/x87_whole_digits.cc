#include "number_text/x87_whole_digits.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/errors.h"

namespace tleconv::testing {
namespace {

constexpr int kScaleDigits = 15;
constexpr Extended kFifteenDigits = kPowersOfTen[15];
constexpr Extended kSixteenDigits = kPowersOfTen[16];
constexpr int kLargestSingleScale = 4000;

#if defined(__x86_64__) || defined(__i386__)
constexpr int kExponentBias = 16383;

int binaryExponent(Extended a) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &a, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&a) + 8, sizeof signAndExponent);
  const int biased = signAndExponent & 0x7FFF;
  if (biased != 0) return biased - kExponentBias;
  return 1 - kExponentBias - std::countl_zero(significand);
}

// x + 1.5 x 2^63 leaves x rounded to a whole number, ties to even, in the
// low bits of the sum's significand.
long long nearestWhole(Extended x) {
  constexpr Extended kRoundingShift = 0x1.8p63L;
  const Extended shifted = x + kRoundingShift;
  std::uint64_t significand;
  std::memcpy(&significand, &shifted, sizeof significand);
  return static_cast<long long>(significand - 0xC000000000000000ULL);
}
#else
int binaryExponent(Extended a) { return std::ilogb(a); }
long long nearestWhole(Extended x) { return std::llrint(x); }
#endif

}  // namespace

int x87DecimalExponentEstimate(int e) {
  return static_cast<int>(nearestWhole(static_cast<Extended>(e) * kLog10Of2));
}

GeneralWholeDigits x87WholeDigits(Extended value) {
  GeneralWholeDigits result;
  if (value == 0) return result;
  if (!std::isfinite(value)) raiseError(kOverflow);

  result.negative = std::signbit(value);
  const Extended a = std::fabs(value);
  const int e = binaryExponent(a);
  const int k = x87DecimalExponentEstimate(e);

  if (k >= 0 && k <= kScaleDigits) {
    const long long whole = nearestWhole(a);
    if (static_cast<Extended>(whole) == a) {
      result.digits = static_cast<std::uint64_t>(whole);
      return result;
    }
  }

  const int n = kScaleDigits - k;
  Extended y;
  if (n >= 0 && n <= 18) {
    y = a * static_cast<Extended>(kPowersOfTen[n]);
  } else if (n >= -kLargestSingleScale && n <= kLargestSingleScale) {
    y = a * computedPowerOfTen(n);
  } else {
    const int first = n / 2;
    y = (a * computedPowerOfTen(first)) * computedPowerOfTen(n - first);
  }
  result.exponent = k - kScaleDigits;

  if (y > kSixteenDigits) {
    y = y / 10;
    ++result.exponent;
  } else if (y < kFifteenDigits) {
    y = y * 10;
    --result.exponent;
  }

  result.digits = static_cast<std::uint64_t>(nearestWhole(y));
  return result;
}

}  // namespace tleconv::testing
