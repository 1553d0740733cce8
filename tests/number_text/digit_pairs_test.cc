/*
 * Checks that the digit writer puts exactly the requested number of trailing decimal digits in
 * front of an end pointer, zero-filled, and leaves neighbouring bytes alone. One list of whole
 * numbers is run through every width from 0 to 20, and each result is compared with text built
 * from std::to_string. The width is given once as a template argument and once at run time, and
 * both forms must agree with that text.
 */
#include "number_text/digit_pairs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tleconv {
namespace {

// Numbers of every length, with their edges: 0, 9, 10, 99, 100, ... and
// random ones.
std::vector<std::uint64_t> testWholes() {
  std::vector<std::uint64_t> wholes = {0, 1, 5, 9, 10, 11, 42, 99, 100, 101, 999, 18'446'744'073'709'551'615ULL};
  std::uint64_t power = 1;
  for (int i = 0; i < 19; ++i) {
    // Ends at 10^19, the largest power of ten that 64 bits hold.
    power *= 10;
    wholes.insert(wholes.end(), {power - 1, power, power + 1, power / 2 + 7});
  }
  std::mt19937_64 random(99);
  for (int i = 0; i < 2000; ++i) wholes.push_back(random() >> (random() % 64));
  return wholes;
}

// The last `width` digits of `whole` as printf gives them, zeros in front,
// between bytes that must stay as they were.
std::string expectedField(std::uint64_t whole, int width) {
  // Twenty zeros in front let even a one-digit number fill width 20; 101 at width 2 gives "01".
  const std::string all = std::string(20, '0') + std::to_string(whole);
  return std::string(10, '*') + all.substr(all.size() - static_cast<std::size_t>(width)) +
         std::string(10, '*');
}

template <int Width>
void checkWidth(const std::vector<std::uint64_t>& wholes) {
  for (const std::uint64_t whole : wholes) {
    char bytes[10 + Width + 10];
    std::memset(bytes, '*', sizeof bytes);
    putDigitPairs<Width>(bytes + 10 + Width, whole);
    ASSERT_EQ(std::string(bytes, sizeof bytes), expectedField(whole, Width)) << whole << ", width " << Width;
    // Refilled so the second call cannot pass on bytes left by the first.
    std::memset(bytes, '*', sizeof bytes);
    putDigitPairs(bytes + 10 + Width, whole, Width);
    ASSERT_EQ(std::string(bytes, sizeof bytes), expectedField(whole, Width)) << whole << ", width " << Width;
  }
}

template <int... Widths>
void checkWidths(std::integer_sequence<int, Widths...>) {
  // A failed ASSERT leaves only the current checkWidth, so the remaining widths still run.
  const std::vector<std::uint64_t> wholes = testWholes();
  (checkWidth<Widths>(wholes), ...);
}

TEST(DigitPairs, TheLastDigitsOfAWholeNumberAndNoByteAround) {
  checkWidths(std::make_integer_sequence<int, 21>());
}

TEST(DigitPairs, EveryPairOfTheTable) {
  for (int n = 0; n < 100; ++n) {
    char pair[2];
    putDigitPairs<2>(pair + 2, static_cast<std::uint64_t>(n));
    EXPECT_EQ(std::string(pair, 2), (n < 10 ? "0" : "") + std::to_string(n));
  }
}

}  // namespace
}  // namespace tleconv
