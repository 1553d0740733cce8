#include "omm/omm_epoch.h"

#include <gtest/gtest.h>

#include <string>

namespace tleconv {
namespace {

struct EpochCase {
  const char* epoch;
  const char* columns;  // nullptr: refused
};

constexpr EpochCase kEpochCases[] = {
    // The sample's epochs.
    {"2020-09-17T14:05:12.144768", "20261.58694612"},
    {"2008-09-20T12:25:40.104192", "08264.51782528"},
    // 0 to 9 decimals, with or without Z, blanks around.
    {"2024-01-01T00:00:00", "24001.00000000"},
    {"2024-01-01T12:00:00Z", "24001.50000000"},
    {" 2024-01-01T06:00:00.0 ", "24001.25000000"},
    {"2024-01-01T00:00:00.000000001", "24001.00000000"},
    {"2024-01-01T23:59:59.999999999", "24002.00000000"},
    // Ties: 0.000432 s is exactly half of 10^-8 day and rounds up.
    {"2024-01-01T00:00:00.000432", "24001.00000001"},
    {"2024-01-01T00:00:00.000431999", "24001.00000000"},
    {"2024-01-01T00:00:00.001296", "24001.00000002"},  // 1.5 units: up
    // Leap years and carries into the next day and year.
    {"2024-02-29T00:00:00", "24060.00000000"},
    {"2024-12-31T12:00:00", "24366.50000000"},
    {"2023-12-31T12:00:00", "23365.50000000"},
    {"2000-12-31T00:00:00", "00366.00000000"},
    {"2023-12-31T23:59:59.9999999", "24001.00000000"},
    {"2024-12-31T23:59:59.9999999", "25001.00000000"},
    {"2024-02-28T23:59:59.9999999", "24060.00000000"},
    // The years a line holds: 1958 to 2057, also after a carry.
    {"1958-01-01T00:00:00", "58001.00000000"},
    {"2057-12-31T23:59:59", "57365.99998843"},
    {"1957-12-31T23:59:59.9999999", "58001.00000000"},
    {"1957-12-31T23:59:59", nullptr},
    {"2057-12-31T23:59:59.9999999", nullptr},
    {"2058-01-01T00:00:00", nullptr},
    // Dates and times that do not exist.
    {"2023-02-29T00:00:00", nullptr},
    {"1900-02-29T00:00:00", nullptr},
    {"2024-13-01T00:00:00", nullptr},
    {"2024-00-01T00:00:00", nullptr},
    {"2024-04-31T00:00:00", nullptr},
    {"2024-01-00T00:00:00", nullptr},
    {"2024-01-01T24:00:00", nullptr},
    {"2024-01-01T00:60:00", nullptr},
    {"2024-01-01T23:59:60", nullptr},
    // Other spellings.
    {"2024-01-01T00:00:00.", nullptr},
    {"2024-01-01T00:00:00.0000000001", nullptr},
    {"2024-01-01 00:00:00", nullptr},
    {"2024-01-01", nullptr},
    {"24-01-01T00:00:00", nullptr},
    {"2024-1-01T00:00:00", nullptr},
    {"2024-01-01T00:00:00+00:00", nullptr},
    {"2024-01-01T00:00:00ZZ", nullptr},
    {"2024-01-01T00:00:0x", nullptr},
    {"24001.50000000", nullptr},
    {"", nullptr},
};

TEST(OmmEpoch, BecomesTheEpochColumnsOfALine) {
  for (const auto& c : kEpochCases) {
    SCOPED_TRACE(c.epoch);
    std::array<char, 14> columns{};
    const bool read = ommEpochColumns(c.epoch, columns);
    ASSERT_EQ(read, c.columns != nullptr);
    if (read) {
      EXPECT_EQ(std::string(columns.data(), columns.size()), c.columns);
    }
  }
}

}  // namespace
}  // namespace tleconv
