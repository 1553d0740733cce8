// Code page 437, the byte set of the screen, the element files and AMSAT.ITK,
// and UTF-8, the text of terminals and OMM files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace tleconv {

// The glyph of a byte in UTF-8 (0x01 is U+263A, 0x82 U+00E9). 0x00 shows as
// a blank; 0x01 to 0x1F and 0x7F are the PC's picture characters; 0xFF is
// the no-break space.
std::string_view cp437ToUtf8(std::uint8_t byte);

// Replaces `out` by the UTF-8 text in code page 437, at most `limit` bytes of
// it. A character that code page 437 has becomes that byte; any other
// character, a control character (it would end a line or clear the screen)
// and each byte that is no part of well-formed UTF-8 become "?".
void utf8ToCp437(std::string_view utf8, std::size_t limit, Text& out);

}  // namespace tleconv
