// UTF-8 text in code page 437, the byte set the screen and AMSAT.ITK use.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/text.h"

namespace tleconv {

// Replaces `out` by the UTF-8 text in code page 437, at most `limit` bytes of
// it. A character that code page 437 has becomes that byte; any other
// character, a control character (it would end a line or clear the screen)
// and each byte that is no part of well-formed UTF-8 become "?".
void utf8ToCp437(std::string_view utf8, std::size_t limit, Text& out);

}  // namespace tleconv
