/*
 * Checks a number's spelling in one pass, left to right, without converting it.
 */
#include "omm/json_text.h"

namespace tleconv {
namespace {

// A character below '0' wraps round to a large value ('/' gives 255), so one comparison checks
// both bounds.
bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Past one or more digits at `at`; null when none stands there.
const char* pastDigits(const char* at, const char* end) {
  if (at == end || !isDigit(*at)) return nullptr;
  do ++at;
  while (at != end && isDigit(*at));
  return at;
}

}  // namespace

bool isJsonNumber(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  if (at != end && *at == '-') ++at;
  // A leading 0 is the whole integer part: 01 stops at the 1 and fails the final test.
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
