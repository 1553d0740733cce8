#include "omm/omm_epoch.h"

#include <cstdint>

#include "number_text/general_text.h"
#include "omm/blanks.h"

namespace tleconv {
namespace {

constexpr int kFirstYear = 1958;
constexpr int kLastYear = 2057;
constexpr int kMostDecimals = 9;

// The number that two digits at `at` spell, or -1 when one is no digit.
inline int twoDigits(const char* at) {
  const auto tens = static_cast<unsigned char>(at[0] - '0');
  const auto units = static_cast<unsigned char>(at[1] - '0');
  return tens < 10 && units < 10 ? tens * 10 + units : -1;
}

// The number that `count` digits at `at` spell; false when one is no digit.
inline bool number(const char* at, std::size_t count, int& value) {
  value = 0;
  for (const char* end = at + count; at != end; ++at) {
    const auto digit = static_cast<unsigned char>(*at - '0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days of a common year before each month.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool readOmmEpoch(std::string_view text, OmmEpoch& epoch) {
  text = trimBlanksAndLineEnds(text);
  if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);

  // Step 1: YYYY-MM-DDTHH:MM:SS, then "." and 1 to 9 digits or nothing.
  constexpr std::size_t kPatternLength = 19;  // dddd-dd-ddTdd:dd:dd
  if (text.size() < kPatternLength) return false;
  const char* const p = text.data();
  if (p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':') return false;
  const int century = twoDigits(p);
  const int yearOfCentury = twoDigits(p + 2);
  const int month = twoDigits(p + 5);
  const int day = twoDigits(p + 8);
  const int hour = twoDigits(p + 11);
  const int minute = twoDigits(p + 14);
  const int second = twoDigits(p + 17);
  if ((century | yearOfCentury | month | day | hour | minute | second) < 0) return false;
  int year = century * 100 + yearOfCentury;
  std::string_view decimals = text.substr(kPatternLength);
  if (!decimals.empty()) {
    if (decimals.front() != '.') return false;
    decimals.remove_prefix(1);
    if (decimals.empty() || decimals.size() > kMostDecimals) return false;
  }
  int fraction;
  if (!number(decimals.data(), decimals.size(), fraction)) return false;
  fraction *= static_cast<int>(kWholePowersOfTen[kMostDecimals - decimals.size()]);  // nanoseconds

  // Step 2: a date and a time that exist (no leap second).
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  int dayOfYear = kDaysBefore[month] + day + (month > 2 && isLeapYear(year) ? 1 : 0);

  // Step 3: the fraction of the day in units of 10^-8 day, rounded half up:
  // the time in nanoseconds over 864000 (10^-8 of a day is 864000 ns).
  constexpr std::int64_t kNanosecondsPerUnit = 864'000;
  constexpr std::int64_t kUnitsPerDay = 100'000'000;
  const std::int64_t nanoseconds =
      ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1'000'000'000 + fraction;
  std::int64_t units = (nanoseconds + kNanosecondsPerUnit / 2) / kNanosecondsPerUnit;
  if (units == kUnitsPerDay) {
    units = 0;
    if (++dayOfYear > (isLeapYear(year) ? 366 : 365)) {
      dayOfYear = 1;
      ++year;
    }
  }
  if (year < kFirstYear || year > kLastYear) return false;

  epoch = {year, dayOfYear, units};
  return true;
}

bool ommEpochColumns(std::string_view text, std::array<char, 14>& columns) {
  OmmEpoch epoch;
  if (!readOmmEpoch(text, epoch)) return false;
  // YYDDD.DDDDDDDD.
  putDecimalDigits(columns.data() + 2, static_cast<std::uint64_t>(epoch.year % 100), 2);
  putDecimalDigits(columns.data() + 5, static_cast<std::uint64_t>(epoch.dayOfYear), 3);
  columns[5] = '.';
  putDecimalDigits(columns.data() + 14, static_cast<std::uint64_t>(epoch.units), 8);
  return true;
}

}  // namespace tleconv
