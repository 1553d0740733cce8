// Numbers as an OMM file spells them, rounded on their decimal digits: the
// value is never taken through a binary double, so 0.00067035 rounds up to
// 0.0006704 at seven decimals and 1.6E-7 is exactly .00000016.
#pragma once

#include <cstdint>
#include <string_view>

namespace tleconv {

// A value rounded to a number of decimals, half away from zero: the
// magnitude times 10^decimals as a whole number, and its sign as written. A
// negative value that rounds to zero stays negative (-0, -0E0 and -3E-10
// at eight decimals), as a line writer's %f gives it: "-0.00000000".
struct RoundedDecimal {
  bool negative = false;
  std::uint64_t scaled = 0;
};

enum class DecimalReading {
  kRounded,    // the value, rounded
  kBlank,      // nothing but blanks: the value is missing
  kNotNumber,  // not a decimal number
  kTooLarge,   // its rounded magnitude is not below the limit
  kNotWhole,   // a whole number was asked for and the value has a fraction
};

// Reads a decimal number: surrounding blanks, an optional sign, digits with
// at most one point (".5" and "5." count), an optional exponent of "E" or "e"
// with an optional sign. Rounds it to `decimals` places (0 to 9) and checks
// that the scaled magnitude is below `limit` (at most 10^18). With `whole`,
// a value with any fraction is refused instead of rounded. An exponent too
// large for the limit refuses the text at once, whatever its digits; a long
// text of digits costs a pass over its bytes and nothing more.
//
// Two shortcuts take the common spellings: a text of at most 16 bytes
// without an exponent, its lanes looked at all at once, and one pass over
// a sign, at most 19 digits with a point and an exponent of up to three
// digits. Each gives what the general steps give.
DecimalReading readDecimal(std::string_view text, int decimals, std::uint64_t limit,
                           RoundedDecimal& rounded, bool whole = false);

// The same reading by the general steps alone, whatever the text.
DecimalReading readDecimalInSteps(std::string_view text, int decimals, std::uint64_t limit,
                                  RoundedDecimal& rounded, bool whole = false);

}  // namespace tleconv
