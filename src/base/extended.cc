#include "base/extended.h"

#include <cmath>

#include "base/errors.h"

namespace tleconv {

namespace {

// A store whose result is a not-a-number or an infinity: a not-a-number
// records 5; a finite value that rounded beyond the destination's range
// records 6; an infinity stays itself.
template <typename Stored>
Stored recordStoreFailure(Extended value, Stored stored) {
  if (std::isnan(value)) {
    recordFloatFailure(kIllegalFunctionCall);
  } else if (std::isinf(stored) && !std::isinf(value)) {
    recordFloatFailure(kOverflow);
  }
  return stored;
}

}  // namespace

double detail::recordDoubleFailure(Extended value, double stored) { return recordStoreFailure(value, stored); }
float detail::recordSingleFailure(Extended value, float stored) { return recordStoreFailure(value, stored); }
void detail::recordDivisionByZero() { recordFloatFailure(kDivisionByZero); }

std::int16_t storeInteger(Extended value) {
  const Extended rounded = std::nearbyint(value);  // ties to even
  if (!(rounded >= -32768.0L && rounded <= 32767.0L)) {
    recordFloatFailure(kOverflow);
    return 0;
  }
  return static_cast<std::int16_t>(rounded);
}

Extended twoToTheXMinusOne(Extended x) {
  // f2xm1 works on the top of the x87 stack in place.
  __asm__("f2xm1" : "+t"(x));
  return x;
}

Extended computedPowerOfTen(int n) {
  // Step 1: the exponent of two, t = n log2(10), split into its whole part F
  // (rounded down) and its fraction 0 <= f < 1; both splits are exact.
  const Extended t = static_cast<Extended>(n) * kLog2Of10;
  const Extended whole = std::floor(t);
  const Extended fraction = t - whole;
  // Step 2: 2^f as the square of 2^(f/2); f/2 lies in [0, 0.5), inside the
  // range the 2^x - 1 evaluation takes.
  const Extended h = twoToTheXMinusOne(fraction / 2);
  const Extended g = h + 1;
  const Extended square = g * g;
  // Step 3: scaling by 2^F changes only the exponent.
  return std::scalbn(square, static_cast<int>(whole));
}


}  // namespace tleconv
