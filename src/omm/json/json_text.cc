#include "omm/json/json_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tleconv {
namespace {

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Past one or more digits at `at`; null when none stands there. Eight bytes
// are looked at together while eight remain: a byte is a digit when its high
// half is 3 and its low half plus 6 does not reach 16, and the first byte
// that is not shows as the lowest byte whose mark is set.
const char* pastDigits(const char* at, const char* end) {
  if (at == end || !isDigit(*at)) return nullptr;
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
  for (; end - at >= 8; at += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, 8);
    const std::uint64_t notDigits =
        ((bytes & kHighHalves) ^ 0x3030303030303030) | (((bytes & ~kHighHalves) + 0x0606060606060606) & kHighHalves);
    if (notDigits != 0) {
      if constexpr (std::endian::native == std::endian::little) return at + std::countr_zero(notDigits) / 8;
      return at + std::countl_zero(notDigits) / 8;
    }
  }
  while (at != end && isDigit(*at)) ++at;
  return at;
}

}  // namespace

bool isJsonNumber(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  if (at != end && *at == '-') ++at;
  if (at != end && *at == '0') {
    ++at;
  } else if ((at = pastDigits(at, end)) == nullptr) {
    return false;
  }
  if (at != end && *at == '.' && (at = pastDigits(at + 1, end)) == nullptr) return false;
  if (at != end && (*at == 'e' || *at == 'E')) {
    ++at;
    if (at != end && (*at == '+' || *at == '-')) ++at;
    if ((at = pastDigits(at, end)) == nullptr) return false;
  }
  return at == end;
}

}  // namespace tleconv
