// Whole numbers as decimal digits, two at a time from a table of the pairs
// "00" to "99": the writers for fields whose width is known, zeros in front.
#pragma once

#include <cstdint>
#include <cstring>

namespace tleconv {

// "00" to "99", two bytes each: the pair of n at 2n.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last `width` decimal digits of `whole` (width 0 to 20), zeros
// in front, so that they end just before `end`; no byte before them is
// touched.
inline void putDigitPairs(char* end, std::uint64_t whole, int width) {
  for (; width >= 2; width -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (whole % 100)], 2);
    whole /= 100;
  }
  if (width == 1) end[-1] = static_cast<char>('0' + whole % 10);
}

// The same for a width known where it is written, pair by pair without a
// loop.
template <int Width>
inline void putDigitPairs(char* end, std::uint64_t whole) {
  static_assert(Width >= 0 && Width <= 20);
  if constexpr (Width >= 2) {
    std::memcpy(end - 2, &kDigitPairs[2 * (whole % 100)], 2);
    putDigitPairs<Width - 2>(end - 2, whole / 100);
  } else if constexpr (Width == 1) {
    end[-1] = static_cast<char>('0' + whole % 10);
  }
}

}  // namespace tleconv
