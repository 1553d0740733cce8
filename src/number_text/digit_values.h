// What digits are worth: the decimal digits of a text read as one whole
// number, and what each byte adds to a checksum of the element sets and the
// records.
//
// Both sums add up the value parseNumber gives each character on its own,
// which is the digit's value for "0" to "9" and 0 for every other byte
// (letters, blanks, "." and "&" too, whatever they would begin). Each sum
// has its own rule for the two signs: a line of an element set counts "-" as
// 1 and "+" as 0; a record counts "-" as 1 and "+" as 2.
#pragma once

#include <array>
#include <cstdint>

namespace tleconv {

// The decimal digits from `at` on, up to `stop` at the most, appended to m
// (m x 10 + digit each, wrapping past 2^64: callers bound the count of
// digits); returns where they end.
inline const char* appendDigits(const char* at, const char* stop, std::uint64_t& m) {
  std::uint64_t value = m;
  for (; at != stop; ++at) {
    const auto digit = static_cast<unsigned char>(*at - '0');
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  m = value;
  return at;
}

using ChecksumValues = std::array<std::uint8_t, 256>;

// The table of a checksum whose "-" counts `minus` and "+" counts `plus`.
constexpr ChecksumValues checksumValues(std::uint8_t minus, std::uint8_t plus) {
  ChecksumValues values{};
  for (int digit = 1; digit <= 9; ++digit) values['0' + digit] = static_cast<std::uint8_t>(digit);
  values['-'] = minus;
  values['+'] = plus;
  return values;
}

}  // namespace tleconv
