// Byte scans: where the bytes of a kind stand in a run of bytes (a comma or
// a line end that ends a field, a line end, a quote), looked at 16 or 64 at
// a time with SSE2, which every x86-64 processor has. Each scan has a plain
// version beside it, named ...Scalar, that says byte by byte what it
// computes and gives the same answer; the tests compare the two.
//
// A kind of byte is a type with `matches(char)`, the plain test, and
// `lanes(__m128i)`, the same test on 16 bytes at once (0xFF in each lane
// that matches): `AnyOf<',', '\r', '\n'>` is the byte that ends a plain
// field, `AnyOf<'\r', '\n'>` a line end.
//
// What each scan reads is said beside it: a scan reads no byte past its end
// unless its contract says so, and then the caller's buffer must hold those
// bytes (a block's zeroed padding, a framing's spare tail).
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tleconv {

// The bytes equal to one of `Members`.
template <char... Members>
struct AnyOf {
  static constexpr bool matches(char c) { return ((c == Members) || ...); }
  static __m128i lanes(__m128i bytes) {
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Members)))), ...);
    return hits;
  }
};

// The bytes equal to one of `Members` once bit 0x20 is set in them: with
// `'{', '}'`, the braces and the brackets ('[' is 0x5B, '{' 0x7B; ']' 0x5D,
// '}' 0x7D; no other byte becomes either).
template <char... Members>
struct AnyOfWith0x20Set {
  static constexpr bool matches(char c) { return ((static_cast<char>(c | 0x20) == Members) || ...); }
  static __m128i lanes(__m128i bytes) { return AnyOf<Members...>::lanes(_mm_or_si128(bytes, _mm_set1_epi8(0x20))); }
};

// The byte that ends a plain field of a set's text: a comma, CR or LF.
using FieldEndByte = AnyOf<',', '\r', '\n'>;
// A line end: CR or LF.
using LineEndByte = AnyOf<'\r', '\n'>;
// A double quote.
using QuoteByte = AnyOf<'"'>;

// --- The first byte of a kind ------------------------------------------

// The first byte of kind `Kind` in [begin, end), or end. Plain.
template <typename Kind>
const char* findFirstScalar(const char* begin, const char* end) {
  while (begin < end && !Kind::matches(*begin)) ++begin;
  return begin;
}

// The same, 16 bytes at a time while 16 lie before end, then byte by byte:
// reads no byte outside [begin, end).
template <typename Kind>
inline const char* findFirst(const char* begin, const char* end) {
  for (; end - begin >= 16; begin += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(Kind::lanes(bytes)));
    if (hits != 0) return begin + std::countr_zero(hits);
  }
  return findFirstScalar<Kind>(begin, end);
}

// The same, 16 bytes at a time to the end: a load may reach up to 15 bytes
// past end, which the caller's buffer must hold (what they hold does not
// change the answer).
template <typename Kind>
inline const char* findFirstInPadded(const char* begin, const char* end) {
  for (const char* at = begin; at < end; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(Kind::lanes(bytes)));
    if (hits != 0) {
      const char* const found = at + std::countr_zero(hits);
      return found < end ? found : end;
    }
  }
  return end;
}

// The first double quote in [begin, end), or end, by the C library's
// memchr, which looks at wider blocks than 16 bytes where the processor has
// them (a quoted field may run long). Reads no byte outside [begin, end).
inline const char* findQuote(const char* begin, const char* end) {
  const void* quote = std::memchr(begin, '"', static_cast<std::size_t>(end - begin));
  return quote != nullptr ? static_cast<const char*>(quote) : end;
}

// --- The bytes of 64 as bits ---------------------------------------------

// For each kind of `Kinds`, one bit per byte of the 64 at `at` (bit 0 the
// first) set when the byte is of that kind. Plain.
template <typename... Kinds>
std::array<std::uint64_t, sizeof...(Kinds)> marks64Scalar(const char* at) {
  std::array<std::uint64_t, sizeof...(Kinds)> marks{};
  for (int i = 0; i < 64; ++i) {
    std::size_t kind = 0;
    ((marks[kind++] |= static_cast<std::uint64_t>(Kinds::matches(at[i])) << i), ...);
  }
  return marks;
}

// The same, 16 bytes at a time. Reads the 64 bytes at `at`.
template <typename... Kinds>
inline std::array<std::uint64_t, sizeof...(Kinds)> marks64(const char* at) {
  std::array<std::uint64_t, sizeof...(Kinds)> marks{};
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    std::size_t kind = 0;
    ((marks[kind++] |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(Kinds::lanes(bytes))))
                       << (16 * part)),
     ...);
  }
  return marks;
}

// --- The same bytes as a pattern ----------------------------------------

// One bit per byte of the 32 at `at` (bit 0 the first), set when it equals
// the byte at the same place of `pattern`. Plain.
inline std::uint32_t sameBytes32Scalar(const char* at, const char* pattern) {
  std::uint32_t same = 0;
  for (int i = 0; i < 32; ++i) same |= static_cast<std::uint32_t>(at[i] == pattern[i]) << i;
  return same;
}

// The same, 16 bytes at a time. Reads the 32 bytes at `at` and at
// `pattern`; `pattern` must be aligned to 16 bytes.
inline std::uint32_t sameBytes32(const char* at, const char* pattern) {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
  const __m128i patternFirst = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
  const __m128i patternSecond = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, patternFirst))) |
         static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, patternSecond))) << 16;
}

}  // namespace tleconv
