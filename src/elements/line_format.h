// The fixed layout of a two-line set that more than the reader needs: the
// length of its lines, the name the record keeps, and the catalog field's
// Alpha-5 form, both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace tleconv {

// Line 1 and line 2 of a set that can be converted: 68 columns and the check
// digit in column 69.
inline constexpr std::size_t kLineLength = 69;

// The characters of the name line that a record keeps when the check digits
// match.
inline constexpr std::size_t kRecordNameLength = 14;

// The catalog field, line 1 and line 2 columns 3 to 7, and the first catalog
// number that needs the Alpha-5 form to fit it: A0000 is 100000, Z9999 is
// 339999.
inline constexpr std::size_t kCatalogColumn = 3;
inline constexpr std::size_t kCatalogWidth = 5;
inline constexpr std::uint64_t kFirstAlphaFiveNumber = 100'000;
inline constexpr std::uint64_t kPastAlphaFiveNumbers = 340'000;

// The value of the first character of an Alpha-5 catalog field: A is 10 ...
// Z is 33, I and O skipped; -1 for any other byte (lower case included).
int alphaFiveLetterValue(char letter);

// A catalog field of 100000 and up in the Alpha-5 form: one of the 24
// letters above, then four digits.
bool isAlphaFiveCatalog(std::string_view field);

// The decimal digits of an Alpha-5 catalog field (A0001 gives 100001).
void decodeAlphaFive(std::string_view field, Text& digits);

// Writes a catalog number into the five columns starting at `field`: five
// digits below 100000, the Alpha-5 form up to 339999; false for a larger
// number, which no line can hold (the columns are then left as they are).
bool putCatalogField(char* field, std::uint64_t number);

}  // namespace tleconv
