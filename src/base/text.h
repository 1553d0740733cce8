// Texts: byte strings in code page 437, positions counted from 1, and the
// helpers that cut and patch them. No helper folds case, trims or pads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tleconv {

using Text = std::string;

// The longest text the program keeps; a join beyond it raises error 15.
inline constexpr std::size_t kMaxTextLength = 32767;

// The first n bytes, or the whole text when it is shorter. n < 0 raises 5.
Text leftPart(std::string_view text, long n);
// The last n bytes, or the whole text when it is shorter. n < 0 raises 5.
Text rightPart(std::string_view text, long n);
// From position start (1-based) on, at most n bytes, never past the end; the
// empty text when start lies beyond the end. start < 1 or n < 0 raises 5.
Text middlePart(std::string_view text, long start, long n);
// In place from position start: replaces k bytes by the first k bytes of the
// replacement, k being the least of n, the replacement's length and the bytes
// from start to the end. The length never changes; a start beyond the end
// changes nothing. start < 1 or n < 0 raises 5.
void overwriteMiddle(Text& variable, long start, long n, std::string_view replacement);
// first followed by second; a result over kMaxTextLength bytes raises 15.
Text joinTexts(std::string_view first, std::string_view second);

}  // namespace tleconv
