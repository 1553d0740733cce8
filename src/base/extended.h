// The extended floating format all of tleconv's arithmetic runs in, and the
// named steps that narrow it.
//
// Every value is computed with a 64-bit significand, rounding to nearest, ties
// to even: on x86-64 that is the x87 long double. A value becomes single,
// double or a 16-bit integer only when it is stored, and only through
// storeSingle, storeDouble or storeInteger, which round once to the
// destination and record the overflow failure (error 6) for the next
// checkFloat. A bare cast in an algorithm would skip that record.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tleconv {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "tleconv computes with a 64-bit significand (x87 extended)");
static_assert(std::numeric_limits<Extended>::is_iec559);

// log10(2) and log2(10), each the nearest extended value
// (0.30102999566398119521373889472449302677 and
// 3.32192809488736234787031942948939017586).
inline constexpr Extended kLog10Of2 = 0.301029995663981195213738894724493026768L;
inline constexpr Extended kLog2Of10 = 3.32192809488736234787031942948939017586L;

// 10^0 to 10^18, each exact in double precision (10^n = 2^n x 5^n with 5^18 < 2^53).
inline constexpr double kPowersOfTen[19] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// Stores a value in double or single precision: one rounding to nearest. A
// finite value that rounds beyond the destination's range records error 6 and
// stores an infinity of its sign; a not-a-number records error 5.
inline double storeDouble(Extended value);
inline float storeSingle(Extended value);
// Stores a value in a signed 16-bit integer, rounding to nearest, ties to even;
// a value outside -32768 to 32767 records error 6 and stores 0.
std::int16_t storeInteger(Extended value);

// a / b in extended precision; a division by zero (0 / 0 included) records
// error 11.
inline Extended divideExtended(Extended a, Extended b);

namespace detail {
// What a store records when its result is not finite; a finite result, by
// far the common one, records nothing and is decided in line.
double recordDoubleFailure(Extended value, double stored);
float recordSingleFailure(Extended value, float stored);
void recordDivisionByZero();
}  // namespace detail

inline double storeDouble(Extended value) {
  const double stored = static_cast<double>(value);
  if (std::isfinite(stored)) [[likely]] return stored;
  return detail::recordDoubleFailure(value, stored);
}

inline float storeSingle(Extended value) {
  // One rounding, straight from the extended value (never through double).
  const float stored = static_cast<float>(value);
  if (std::isfinite(stored)) [[likely]] return stored;
  return detail::recordSingleFailure(value, stored);
}

inline Extended divideExtended(Extended a, Extended b) {
  if (b == 0) [[unlikely]] detail::recordDivisionByZero();
  return a / b;
}

// x / 10 in the extended format, stored in double precision, for a finite
// x: the same double as x / 10 rounded once, so the division in double
// precision gives it at once. With x = M x 2^e (M < 2^53 whole), x / 10 is
// (M / 5) x 2^(e - 1). When 5 divides M the quotient is exact in the
// extended format. Otherwise the binary digits of M / 5 after its point
// repeat 0011, 0110, 1001 or 1100 for ever, so no more than two equal digits
// ever follow each other. The extended quotient would round to another
// double than the exact one only by landing on the midpoint between two
// doubles, which needs the ten or more digits between the double's last
// digit and the extended format's last one to be all equal.
inline double storedTenth(double x) { return x / 10; }
// What storedTenth stands for, in the extended format's own steps.
inline double storedTenthByExtended(double x) { return storeDouble(static_cast<Extended>(x) / 10); }

// 2^x - 1 for |x| <= 1, rounded once to the extended format: the x87 f2xm1
// instruction, so the rounding is that of a 64-bit-significand unit.
Extended twoToTheXMinusOne(Extended x);

// 10^n as the extended arithmetic forms it when no exact constant serves:
// t = n x log2(10), rounded; F = floor(t); f = t - F; h = 2^(f/2) - 1, rounded;
// g = h + 1, rounded; the result is (g x g, rounded) x 2^F. Not exact.
Extended computedPowerOfTen(int n);

// 10^n: the exact constant for 0 <= n <= 18, otherwise computedPowerOfTen(n).
inline Extended powerOfTen(int n) {
  if (n >= 0 && n <= 18) return static_cast<Extended>(kPowersOfTen[n]);
  return computedPowerOfTen(n);
}

}  // namespace tleconv
