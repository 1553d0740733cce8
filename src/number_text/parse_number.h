// Text to number: the program's only conversion in that direction.
#pragma once

#include <string_view>

#include "base/extended.h"

namespace tleconv {

// Reads, from the start of the text, as much as forms a number and ignores
// whatever follows; a text that holds no readable number gives 0. Never
// raises and never records a floating failure.
//
// Decimal form: leading blanks, tabs and line feeds skipped; one optional sign;
// digits with at most one point, at most 18 of them (more give 0); an optional
// exponent of E, e, D or d, an optional sign and one or more digits (a letter
// without digits gives 0). The value M x 10^e or M / 10^-e is rounded once to
// the extended format; scales beyond +-306 give 0. Zero is always +0.
//
// Radix form: "&H" hexadecimal, "&O" or "&Q" octal, "&B" binary, "&" followed
// by anything else octal; digits accumulate in 16 bits (beyond 65535 gives 0)
// and are read as a signed 16-bit integer.
//
// A text of at most 16 bytes of blanks, a sign, digits and one point (every
// field of a two-line set, as a rule) takes a direct path to the same value.
Extended parseNumber(std::string_view text);

// The same reading, by the general steps alone, whatever the text.
Extended parseNumberInSteps(std::string_view text);

}  // namespace tleconv
