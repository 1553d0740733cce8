// Eight bytes at a time: a word's bytes as lanes that sums treat each on its
// own, with no carry from one lane into the next.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tleconv {

// The eight bytes at `bytes` as one word, the first in the lowest lane.
inline std::uint64_t loadLanes(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The four bytes at `bytes` in the four lowest lanes, the first lowest.
inline std::uint32_t loadFourLanes(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// The n bytes (0 to 16) at `bytes` as the last n lanes of two words: the
// last byte in the highest lane of `high`, zeros in the lanes before the
// first. No byte past the n is read: a text's bytes load whole wherever the
// text lies. Two overlapping loads cover 4 to 16 bytes; an overlapped lane
// receives the same byte twice.
struct ShortLanes {
  std::uint64_t low = 0;   // lanes 0 to 7
  std::uint64_t high = 0;  // lanes 8 to 15
};
inline ShortLanes loadShortLanes(const char* bytes, std::size_t n) {
  ShortLanes lanes;
  if (n >= 8) {
    lanes.high = loadLanes(bytes + n - 8);
    // The first eight bytes, of which those before the last eight move up.
    if (n > 8) lanes.low = loadLanes(bytes) << (8 * (16 - n));
  } else if (n >= 4) {
    const std::uint64_t first = loadFourLanes(bytes);
    const std::uint64_t last = loadFourLanes(bytes + n - 4);
    lanes.high = last << 32 | first << (8 * (8 - n));
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      lanes.high |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * (8 - n + i));
    }
  }
  return lanes;
}

}  // namespace tleconv
