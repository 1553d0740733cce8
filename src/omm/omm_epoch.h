// The epoch of an OMM entry as the fourteen epoch columns of a line 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tleconv {

// An epoch as a line 1 holds it: the year (1958 to 2057), the day of the
// year (1 to 366) and the fraction of the day in units of 10^-8 day.
struct OmmEpoch {
  int year = 0;
  int dayOfYear = 0;
  std::int64_t units = 0;
};

// Reads an EPOCH as ommEpochColumns below describes; false where it is false.
bool readOmmEpoch(std::string_view text, OmmEpoch& epoch);

// Turns an EPOCH (YYYY-MM-DDTHH:MM:SS with 0 to 9 decimals of the second and
// an optional Z, blanks around it allowed) into YYDDD.DDDDDDDD: the year's
// last two digits, the day of the year and the fraction of the day rounded
// to 8 decimals half away from zero, computed exactly from the digits. A
// fraction that rounds up to a whole day moves to the next day, and from
// the last day of a year to the next year. False for any other spelling, an
// impossible date or time, and a year (after such a carry) outside 1958 to
// 2057, the years a line can hold.
bool ommEpochColumns(std::string_view text, std::array<char, 14>& columns);

}  // namespace tleconv
