// The bytes of a short text as the 16 lanes of one vector, looked at all at
// once with SSE2 (which every x86-64 processor has): which lanes hold digits
// or a given byte, the number the digits spell, and a line's checksum. Each
// has a plain version beside it, named ...Scalar, that says what it computes;
// the tests compare the two.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_lanes.h"
#include "number_text/digit_values.h"

namespace tleconv {

// A text of at most 16 bytes in short lanes, as one vector.
[[gnu::always_inline]] inline __m128i shortLaneVector(const char* bytes, std::size_t n) {
  const ShortLanes lanes = loadShortLanes(bytes, n);
  return _mm_set_epi64x(static_cast<long long>(lanes.high), static_cast<long long>(lanes.low));
}

// A text of at most 16 bytes in the lanes, its last byte in lane 15, zeros
// in the lanes before its first (lane 16 - n): a text that ends at a
// field's end lines up with the field. No byte past the text is read.
class ShortTextLanes {
 public:
  [[gnu::always_inline]] ShortTextLanes(const char* bytes, std::size_t n) {
    bytes_ = shortLaneVector(bytes, n);
    textLanes_ = 0xFFFFu << (16 - n) & 0xFFFFu;
    digitValues_ = _mm_sub_epi8(bytes_, _mm_set1_epi8('0'));  // "0" to "9" become 0 to 9
    isDigit_ = _mm_cmpeq_epi8(_mm_min_epu8(digitValues_, _mm_set1_epi8(9)), digitValues_);
  }

  // The lanes themselves: the text's bytes, zeros before it.
  [[gnu::always_inline]] __m128i bytes() const { return bytes_; }

  // One bit per lane (bit i for lane i) that holds "0" to "9".
  [[gnu::always_inline]] unsigned digits() const { return static_cast<unsigned>(_mm_movemask_epi8(isDigit_)); }

  // One bit per lane that holds `c` (the lanes before the text hold 0).
  [[gnu::always_inline]] unsigned equalTo(char c) const {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes_, _mm_set1_epi8(c))));
  }

  // One bit per lane of the text: the last n lanes.
  [[gnu::always_inline]] unsigned textLanes() const { return textLanes_; }

  // One bit per lane that holds `c` or lies before the text (blanks with
  // the lanes in front of a text count as blanks in front of it).
  [[gnu::always_inline]] unsigned equalToOrBefore(char c) const { return equalTo(c) | (~textLanes_ & 0xFFFFu); }

  // The whole number that the lanes spell as digits, lane 15 the units,
  // with the lane whose bit `point` holds (a lane without a digit, such as
  // the text's point; no bit for none) left out: the lanes before it move
  // one lane on, over it. Every other lane that holds no digit counts as a
  // 0 digit, so the lanes before the text, a sign and blanks in front are
  // leading zeros. Below 10^16.
  [[gnu::always_inline]] std::uint64_t digitsValue(unsigned point) const {
    __m128i values = _mm_and_si128(digitValues_, isDigit_);
    if (point != 0) {
      const __m128i laneIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      const __m128i beforePoint = _mm_cmplt_epi8(laneIndex, _mm_set1_epi8(static_cast<char>(std::countr_zero(point))));
      const __m128i moved = _mm_slli_si128(_mm_and_si128(values, beforePoint), 1);
      values = _mm_or_si128(moved, _mm_andnot_si128(beforePoint, values));
    }
    // Neighbouring lanes joined in three multiply-adds: 16 digits to 8
    // numbers of two (in 16 bits), to 4 of four, to 2 of eight (in 32 bits).
    const __m128i zero = _mm_setzero_si128();
    const __m128i tensAndUnits = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(values, zero), tensAndUnits),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(values, zero), tensAndUnits));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i octets =
        _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(octets));
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(octets, 4)));
    return std::uint64_t{high} * 100'000'000 + low;
  }

 private:
  __m128i bytes_;
  __m128i digitValues_;
  __m128i isDigit_;
  unsigned textLanes_;
};

// The plain versions: bit 16 - text.size() + i for the text's byte i.
inline unsigned digitLanesScalar(std::string_view text) {
  unsigned bits = 0;
  const std::size_t first = 16 - text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') bits |= 1u << (first + i);
  }
  return bits;
}
inline unsigned equalLanesScalar(std::string_view text, char c) {
  unsigned bits = c == 0 ? (1u << (16 - text.size())) - 1 : 0;  // the lanes before the text
  const std::size_t first = 16 - text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) bits |= 1u << (first + i);
  }
  return bits;
}
// (`point` as above: one bit, of a lane without a digit, or none.)
inline std::uint64_t digitsValueScalar(std::string_view text, unsigned point) {
  std::uint64_t value = 0;
  const std::size_t first = 16 - text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((point >> (first + i) & 1) != 0) continue;
    value = value * 10 + (text[i] >= '0' && text[i] <= '9' ? static_cast<std::uint64_t>(text[i] - '0') : 0);
  }
  return value;
}

// The checksum sum of a text's bytes: each digit its value, each "-"
// `minus`, each "+" `plus`, any other byte nothing, as
// checksumValues(minus, plus) counts them. At most 400 bytes (with values
// of at most 9, no lane's sum reaches 256); no byte past them is read.
template <std::uint8_t minus, std::uint8_t plus>
unsigned checksumSumScalar(std::string_view text) {
  constexpr ChecksumValues kValues = checksumValues(minus, plus);
  unsigned sum = 0;
  for (const char c : text) sum += kValues[static_cast<unsigned char>(c)];
  return sum;
}

// What 16 bytes add to a checksum sum, each in its own lane: a digit its
// value, "-" `minus`, "+" `plus`, any other byte nothing.
template <std::uint8_t minus, std::uint8_t plus>
[[gnu::always_inline]] inline __m128i checksumLaneValues(__m128i lanes) {
  static_assert(minus <= 9 && plus <= 9);
  const __m128i digitValues = _mm_sub_epi8(lanes, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digitValues, _mm_set1_epi8(9)), digitValues);
  __m128i sum = _mm_and_si128(digitValues, isDigit);
  if constexpr (minus != 0) {
    const __m128i isMinus = _mm_cmpeq_epi8(lanes, _mm_set1_epi8('-'));
    sum = _mm_add_epi8(sum, _mm_and_si128(isMinus, _mm_set1_epi8(minus)));
  }
  if constexpr (plus != 0) {
    const __m128i isPlus = _mm_cmpeq_epi8(lanes, _mm_set1_epi8('+'));
    sum = _mm_add_epi8(sum, _mm_and_si128(isPlus, _mm_set1_epi8(plus)));
  }
  return sum;
}

// The sum of all 16 lanes (each below 256).
[[gnu::always_inline]] inline unsigned laneTotal(__m128i sums) {
  const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());  // each half's lanes summed
  return static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves)));
}

// The same, 16 bytes at a time: the rest after the last whole 16 is the
// last 16 bytes of the text, those already counted masked off, or, in a
// text shorter than 16, the text in short lanes.
template <std::uint8_t minus, std::uint8_t plus>
[[gnu::always_inline]] inline unsigned checksumSum(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t n = text.size();
  const auto load = [bytes](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)); };
  __m128i sums = _mm_setzero_si128();
  std::size_t at = 0;
  for (; at + 16 <= n; at += 16) sums = _mm_add_epi8(sums, checksumLaneValues<minus, plus>(load(at)));
  if (at < n) {
    if (n >= 16) {
      // The last 16 bytes, of which the first 16 - (n - at) are counted.
      const __m128i laneIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      const __m128i counted = _mm_cmplt_epi8(laneIndex, _mm_set1_epi8(static_cast<char>(16 - (n - at))));
      sums = _mm_add_epi8(sums, _mm_andnot_si128(counted, checksumLaneValues<minus, plus>(load(n - 16))));
    } else {
      sums = _mm_add_epi8(sums, checksumLaneValues<minus, plus>(shortLaneVector(bytes, n)));
    }
  }
  return laneTotal(sums);
}

// The checksum sum of several texts, as the sum of their checksumSums: the
// texts of at most 16 bytes add their values to the same lanes, which are
// summed across once, at the end; a longer text is summed on its own, 400
// bytes at a time. At most 28 texts of up to 16 bytes (28 x 9 is below 256).
// (A zero byte adds nothing.)
template <std::uint8_t minus, std::uint8_t plus>
class ChecksumLanes {
 public:
  // A text of any length.
  [[gnu::always_inline]] void add(std::string_view text) {
    if (text.size() <= 16) [[likely]] {
      addLanes(shortLaneVector(text.data(), text.size()));
      return;
    }
    addLong(text);
  }
  // A text that most often has `Width` bytes: then its lanes are loaded as
  // those of a text of that length, fixed when the program is built.
  template <std::size_t Width>
  [[gnu::always_inline]] void addOfWidth(std::string_view text) {
    static_assert(Width <= 16);
    if (text.size() == Width) [[likely]] {
      addLanes(shortLaneVector(text.data(), Width));
      return;
    }
    add(text);
  }
  // A text of at most 32 bytes at the start of a room of 32 that may all be
  // read, the bytes after the text whatever they are (counts as two texts).
  [[gnu::always_inline]] void addInRoom(const char (&room)[32], std::size_t n) {
    const __m128i laneIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i length = _mm_set1_epi8(static_cast<char>(n));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(room));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(room + 16));
    addLanes(_mm_and_si128(low, _mm_cmplt_epi8(laneIndex, length)));
    addLanes(_mm_and_si128(high, _mm_cmplt_epi8(_mm_add_epi8(laneIndex, _mm_set1_epi8(16)), length)));
  }
  [[gnu::always_inline]] std::uint64_t total() const { return rest_ + laneTotal(sums_); }

 private:
  [[gnu::always_inline]] void addLanes(__m128i lanes) {
    sums_ = _mm_add_epi8(sums_, checksumLaneValues<minus, plus>(lanes));
  }
  [[gnu::noinline]] void addLong(std::string_view text) {
    constexpr std::size_t kLaneBytes = 400;
    while (text.size() > kLaneBytes) {
      rest_ += checksumSum<minus, plus>(text.substr(0, kLaneBytes));
      text.remove_prefix(kLaneBytes);
    }
    rest_ += checksumSum<minus, plus>(text);
  }

  __m128i sums_ = _mm_setzero_si128();
  std::uint64_t rest_ = 0;
};

// A line's check-digit sum: "-" counts 1, "+" nothing.
inline unsigned lineChecksumSumScalar(std::string_view line) { return checksumSumScalar<1, 0>(line); }
inline unsigned lineChecksumSum(std::string_view line) { return checksumSum<1, 0>(line); }

}  // namespace tleconv
