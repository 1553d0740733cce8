// Eight bytes at a time: a word's bytes as lanes that tests and sums treat
// each on its own, with no carry from one lane into the next.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tleconv {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The eight bytes at `bytes` as one word, the first in the lowest lane.
inline std::uint64_t loadLanes(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Each lane of the word that is 0: 0x80 in its place, 0 elsewhere. A lane is
// 0 when neither its high bit nor the high bit of its low seven bits plus
// 0x7F is set; the sums stay within their lanes, so the marks are exact.
inline std::uint64_t zeroLanes(std::uint64_t word) {
  return ~(word | ((word & ~kHighBits) + kEveryByte * 0x7F)) & kHighBits;
}

// Each lane below `bound` (1 to 128), marked the same way.
inline std::uint64_t lanesBelow(std::uint64_t word, std::uint8_t bound) {
  return ~(word | ((word & ~kHighBits) + kEveryByte * (0x80 - bound))) & kHighBits;
}

// Each lane that holds the byte `c`, marked the same way.
inline std::uint64_t lanesEqualTo(std::uint64_t word, char c) {
  return zeroLanes(word ^ (kEveryByte * static_cast<std::uint8_t>(c)));
}

// The index of the first marked lane of a word with at least one mark.
inline int firstMarkedLane(std::uint64_t marks) { return std::countr_zero(marks) / 8; }

}  // namespace tleconv
