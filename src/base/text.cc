/*
 * Cuts, patches and joins texts by byte counts, checking the arguments first, since a negative
 * long cast to size_t would become a huge count.
 */
#include "base/text.h"

#include <algorithm>

#include "base/errors.h"

namespace tleconv {

Text leftPart(std::string_view text, long n) {
  if (n < 0) raiseError(kIllegalFunctionCall);
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text rightPart(std::string_view text, long n) {
  if (n < 0) raiseError(kIllegalFunctionCall);
  // The minimum keeps the subtraction below from wrapping when n exceeds the length.
  const std::size_t keep = std::min(text.size(), static_cast<std::size_t>(n));
  return Text(text.substr(text.size() - keep));
}

Text middlePart(std::string_view text, long start, long n) {
  if (start < 1 || n < 0) raiseError(kIllegalFunctionCall);
  const auto from = static_cast<std::size_t>(start - 1);
  // substr throws std::out_of_range for a start past the end, so this case returns first.
  if (from >= text.size()) return Text();
  return Text(text.substr(from, static_cast<std::size_t>(n)));
}

void overwriteMiddle(Text& variable, long start, long n, std::string_view replacement) {
  if (start < 1 || n < 0) raiseError(kIllegalFunctionCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= variable.size()) return;
  // Position 4 of "ABCDE" with n = 3 and "xyz": from = 3, k = min(3, 3, 2) = 2, giving "ABCxy".
  const std::size_t k =
      std::min({static_cast<std::size_t>(n), replacement.size(), variable.size() - from});
  variable.replace(from, k, replacement.substr(0, k));
}

Text joinTexts(std::string_view first, std::string_view second) {
  if (first.size() + second.size() > kMaxTextLength) raiseError(kStringTooLong);
  Text joined;
  joined.reserve(first.size() + second.size());
  joined.append(first);
  joined.append(second);
  return joined;
}

}  // namespace tleconv
