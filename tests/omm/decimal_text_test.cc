#include "omm/decimal_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tleconv {
namespace {

using Reading = DecimalReading;

// The reading with its shortcuts, and the general steps alone: every case
// of the tables is read both ways.
using ReadDecimal = DecimalReading (*)(std::string_view, int, std::uint64_t, RoundedDecimal&, bool);
struct Way {
  const char* name;
  ReadDecimal read;
};
constexpr Way kWays[] = {{"with its shortcuts", readDecimal}, {"by the general steps", readDecimalInSteps}};

// One spelling with the arguments for readDecimal and the result expected from it. Rows are filled
// by position, so the order of the fields matters; a row that expects no number stops after the
// reading and leaves the last two at their defaults.
struct DecimalCase {
  std::string text;
  // Digits kept after the point: the scaled result is the value times 10 to this power, so
  // 359.99995 with 4 decimals is 3599999.5 and rounds to 3600000.
  int decimals;
  // Exclusive bound in scaled units, applied after rounding. With 4 decimals and a limit of
  // 10000000, 999.99994 gives 9999999 and fits, while 999.99995 rounds up to 10000000 and is too
  // large.
  std::uint64_t limit;
  Reading reading;
  // The magnitude only, since the type is unsigned: -0.000000125 with 8 decimals is 12.5 in size,
  // expected as 13 with the sign held apart.
  std::uint64_t scaled = 0;
  // Stays false when the result rounds to zero, even if the text has a minus sign.
  bool negative = false;
};

const DecimalCase kRoundingCases[] = {
    // Half away from zero on the digits as written.
    {"0.00067035", 7, 10'000'000, Reading::kRounded, 6704},
    {"0.00067034999", 7, 10'000'000, Reading::kRounded, 6703},
    {"-0.000000125", 8, 100'000'000, Reading::kRounded, 13, true},
    {"-0.000000124", 8, 100'000'000, Reading::kRounded, 12, true},
    {"359.99995", 4, 10'000'000, Reading::kRounded, 3'600'000},
    {"2.5", 0, 10'000, Reading::kRounded, 3},
    {"-2.5", 0, 10'000, Reading::kRounded, 3, true},
    // Every spelling of the same value.
    {"1.6E-7", 8, 100'000'000, Reading::kRounded, 16},
    {"1.6e-07", 8, 100'000'000, Reading::kRounded, 16},
    {"16E-8", 8, 100'000'000, Reading::kRounded, 16},
    {".00000016", 8, 100'000'000, Reading::kRounded, 16},
    {"0.000000160000000000000000000", 8, 100'000'000, Reading::kRounded, 16},
    {"+1.6E-7", 8, 100'000'000, Reading::kRounded, 16},
    {"  1.6E-7\t", 8, 100'000'000, Reading::kRounded, 16},
    {"5.", 4, 10'000'000, Reading::kRounded, 50'000},
    {"2.532582e2", 4, 10'000'000, Reading::kRounded, 2'532'582},
    {"1.069638E+02", 4, 10'000'000, Reading::kRounded, 1'069'638},
    {"000000000000000000000000000051.6416", 4, 10'000'000, Reading::kRounded, 516'416},
    {"0.0000000000000000000000000000000000005", 8, 100'000'000, Reading::kRounded, 0},
    {"5E-9", 8, 100'000'000, Reading::kRounded, 1},
    {"4.9999e-9", 8, 100'000'000, Reading::kRounded, 0},
    {"-1.5E-400", 8, 100'000'000, Reading::kRounded, 0, true},
    {"1.2345e+002", 4, 10'000'000, Reading::kRounded, 1'234'500},
    // A zero keeps its sign as written, a value that rounds to zero too, as
    // a line writer's %f keeps it ("-0.00000000"): on every reading, short,
    // plain or in steps.
    {"-0", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-0.0", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-0E0", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-3E-10", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-.000000004999", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-0.000000004", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-0.00000000000000000000000000000004", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-0E999999999999999999", 8, 100'000'000, Reading::kRounded, 0, true},
    {"-00000000000000000000000.0e-5", 8, 100'000'000, Reading::kRounded, 0, true},
    {"0E999999999999999999", 8, 100'000'000, Reading::kRounded, 0},
    {"+0", 8, 100'000'000, Reading::kRounded, 0},
    {"0.000000004", 8, 100'000'000, Reading::kRounded, 0},
    {"-0.00004", 4, 10'000'000, Reading::kRounded, 0, true},
    // Limits, judged once rounded.
    {"999.99994", 4, 10'000'000, Reading::kRounded, 9'999'999},
    {"999.99995", 4, 10'000'000, Reading::kTooLarge},
    {"0.99999995", 7, 10'000'000, Reading::kTooLarge},
    {"99.999999995", 8, 10'000'000'000, Reading::kTooLarge},
    {"9999", 0, 10'000, Reading::kRounded, 9999},
    {"9999.5", 0, 10'000, Reading::kTooLarge},
    {"1E18", 0, 1'000'000'000'000'000'000, Reading::kTooLarge},
    {"999999999999999999", 0, 1'000'000'000'000'000'000, Reading::kRounded, 999'999'999'999'999'999},
    {"9999999999999999999", 0, 1'000'000'000'000'000'000, Reading::kTooLarge},
    // 19 digits and 20, more integer digits than the scaled value holds, and
    // leading zeros that make up for them.
    {"0.1234567890123456785", 18, 1'000'000'000'000'000'000, Reading::kRounded, 123'456'789'012'345'679},
    {"0.12345678901234567850", 18, 1'000'000'000'000'000'000, Reading::kRounded, 123'456'789'012'345'679},
    {"12345678901234.5", 8, 1'000'000'000'000'000'000, Reading::kTooLarge},
    {"00000000000012.5", 8, 10'000'000'000, Reading::kRounded, 1'250'000'000},
    // An exponent too large for any limit, and one that makes the value vanish.
    {"1E999999999999999999999", 4, 10'000'000, Reading::kTooLarge},
    {"1E-999999999999999999999", 4, 10'000'000, Reading::kRounded, 0},
    // The short spellings, 16 bytes read at once: 16 bytes and 17, a sign
    // or a point at either end, line ends around them, the limit's
    // neighbours.
    {"1234567890123456", 0, 1'000'000'000'000'000'000, Reading::kRounded, 1'234'567'890'123'456},
    {"12345678901234567", 0, 1'000'000'000'000'000'000, Reading::kRounded, 12'345'678'901'234'567},
    {"123456789012345.6", 0, 1'000'000'000'000'000'000, Reading::kRounded, 123'456'789'012'346},
    {"1234567.12345678", 8, 1'000'000'000'000'000'000, Reading::kRounded, 123'456'712'345'678},
    {"-1234567.1234567", 7, 1'000'000'000'000'000'000, Reading::kRounded, 12'345'671'234'567, true},
    {"-0000000000000.0", 4, 10'000'000, Reading::kRounded, 0, true},
    {".5", 0, 10'000, Reading::kRounded, 1},
    {"-.5", 0, 10'000, Reading::kRounded, 1, true},
    {"+5.", 0, 10'000, Reading::kRounded, 5},
    {"\r\n15.07504340\r\n", 8, 10'000'000'000, Reading::kRounded, 1'507'504'340},
    {" \t-0.00001552 ", 8, 100'000'000, Reading::kRounded, 1552, true},
    {"0.84711E-4", 8, 100'000'000, Reading::kRounded, 8471},
    {"8.4711e-5", 8, 100'000'000, Reading::kRounded, 8471},
    {"999.9999", 4, 10'000'000, Reading::kRounded, 9'999'999},
    {"1000.0000", 4, 10'000'000, Reading::kTooLarge},
    {"-999.99995", 4, 10'000'000, Reading::kTooLarge},
    {"+", 4, 10'000'000, Reading::kNotNumber},
    {"+.", 4, 10'000'000, Reading::kNotNumber},
    {"5-", 4, 10'000'000, Reading::kNotNumber},
    {"1-5", 4, 10'000'000, Reading::kNotNumber},
    {"15.0750434O", 8, 10'000'000'000, Reading::kNotNumber},
    {"15.07 504340", 8, 10'000'000'000, Reading::kNotNumber},
    // No number.
    {"", 4, 10'000'000, Reading::kBlank},
    {"   ", 4, 10'000'000, Reading::kBlank},
    {".", 4, 10'000'000, Reading::kNotNumber},
    {"-", 4, 10'000'000, Reading::kNotNumber},
    {"1E", 4, 10'000'000, Reading::kNotNumber},
    {"1E+", 4, 10'000'000, Reading::kNotNumber},
    {"1.2.3", 4, 10'000'000, Reading::kNotNumber},
    {"1,5", 4, 10'000'000, Reading::kNotNumber},
    {"12 [deg]", 4, 10'000'000, Reading::kNotNumber},
    {"1D5", 4, 10'000'000, Reading::kNotNumber},
    {"0x10", 4, 10'000'000, Reading::kNotNumber},
    {"NaN", 4, 10'000'000, Reading::kNotNumber},
    {"Infinity", 4, 10'000'000, Reading::kNotNumber},
    {"--1", 4, 10'000'000, Reading::kNotNumber},
    {"1 2", 4, 10'000'000, Reading::kNotNumber},
};

TEST(DecimalText, RoundsHalfAwayFromZeroOnTheDigits) {
  for (const Way& way : kWays) {
    for (const auto& c : kRoundingCases) {
      SCOPED_TRACE(c.text + " to " + std::to_string(c.decimals) + " decimals, " + way.name);
      RoundedDecimal rounded;
      ASSERT_EQ(way.read(c.text, c.decimals, c.limit, rounded, false), c.reading);
      if (c.reading != Reading::kRounded) continue;
      EXPECT_EQ(rounded.scaled, c.scaled);
      EXPECT_EQ(rounded.negative, c.negative);
    }
  }
}

// Whether a value is whole depends on the value, not the spelling: 25544.000 and 2554400E-2 pass,
// while 2.55445E4 is 25544.5 and does not. 1E-400 is refused too, because it is tiny but not zero;
// with rounding allowed, a value that small gives 0.
const DecimalCase kWholeCases[] = {
    {"25544", 0, 1'000'000'000, Reading::kRounded, 25544},
    {"25544.000", 0, 1'000'000'000, Reading::kRounded, 25544},
    {"25544.", 0, 1'000'000'000, Reading::kRounded, 25544},
    {"2.5544E4", 0, 1'000'000'000, Reading::kRounded, 25544},
    {"2554400E-2", 0, 1'000'000'000, Reading::kRounded, 25544},
    {"00005", 0, 1'000'000'000, Reading::kRounded, 5},
    {"999999999", 0, 1'000'000'000, Reading::kRounded, 999'999'999},
    {"25544.5", 0, 1'000'000'000, Reading::kNotWhole},
    {"2.55445E4", 0, 1'000'000'000, Reading::kNotWhole},
    {"0.5", 0, 1'000'000'000, Reading::kNotWhole},
    {"1E-2", 0, 1'000'000'000, Reading::kNotWhole},
    {"1E-400", 0, 1'000'000'000, Reading::kNotWhole},
    {"1E9", 0, 1'000'000'000, Reading::kTooLarge},
    {"1000000000", 0, 1'000'000'000, Reading::kTooLarge},
};

TEST(DecimalText, AWholeNumberIsNeverRounded) {
  for (const Way& way : kWays) {
    for (const auto& c : kWholeCases) {
      SCOPED_TRACE(c.text + ", " + way.name);
      RoundedDecimal rounded;
      ASSERT_EQ(way.read(c.text, 0, c.limit, rounded, /*whole=*/true), c.reading);
      if (c.reading == Reading::kRounded) {
        EXPECT_EQ(rounded.scaled, c.scaled);
      }
    }
  }
}

TEST(DecimalText, AVeryLongSpellingIsReadExactly) {
  // A million trailing zeros, and a million leading ones, change nothing.
  RoundedDecimal rounded;
  EXPECT_EQ(readDecimal("0.00006703" + std::string(1'000'000, '0') + "5", 7, 10'000'000, rounded),
            Reading::kRounded);
  EXPECT_EQ(rounded.scaled, 670u);
  EXPECT_EQ(readDecimal(std::string(1'000'000, '0') + "15.5E-1", 4, 10'000'000, rounded), Reading::kRounded);
  EXPECT_EQ(rounded.scaled, 15'500u);
  // Only the digit after the last kept one decides: ...4999... rounds down,
  // an exact half (5 and zeros) up.
  EXPECT_EQ(readDecimal("0.000000004" + std::string(100'000, '9'), 8, 100'000'000, rounded), Reading::kRounded);
  EXPECT_EQ(rounded.scaled, 0u);
  EXPECT_EQ(readDecimal("0.000000005" + std::string(100'000, '0'), 8, 100'000'000, rounded), Reading::kRounded);
  EXPECT_EQ(rounded.scaled, 1u);
  EXPECT_FALSE(rounded.negative);
  // A long negative spelling that rounds to zero keeps its sign.
  EXPECT_EQ(readDecimal("-0.000000004" + std::string(100'000, '9'), 8, 100'000'000, rounded), Reading::kRounded);
  EXPECT_EQ(rounded.scaled, 0u);
  EXPECT_TRUE(rounded.negative);
  EXPECT_EQ(readDecimal("-" + std::string(100'000, '0') + "3E-10", 8, 100'000'000, rounded), Reading::kRounded);
  EXPECT_EQ(rounded.scaled, 0u);
  EXPECT_TRUE(rounded.negative);
}

// The readings a field may ask for: the record's decimals and limits, a
// whole number, and the edges of the scaled range.
struct Asked {
  int decimals;
  std::uint64_t limit;
  bool whole;
};
constexpr Asked kAsked[] = {
    {8, 100'000'000, false},  {4, 10'000'000, false},    {7, 10'000'000, false},
    {0, 10'000, false},       {9, 1'000'000'000'000'000'000, false},
    {0, 1'000'000'000, true}, {0, 1'000'000'000'000'000'000, true}, {3, 1'000, false},
};

// Both ways give the same reading, and for a rounded value the same value
// and sign.
void expectSameBothWays(const std::string& text) {
  for (const Asked& asked : kAsked) {
    RoundedDecimal shortcut;
    RoundedDecimal steps;
    const Reading fast = readDecimal(text, asked.decimals, asked.limit, shortcut, asked.whole);
    const Reading general = readDecimalInSteps(text, asked.decimals, asked.limit, steps, asked.whole);
    ASSERT_EQ(fast, general) << "'" << text << "' at " << asked.decimals << " decimals, limit " << asked.limit
                             << (asked.whole ? ", whole" : "");
    if (fast != Reading::kRounded) continue;
    ASSERT_EQ(shortcut.scaled, steps.scaled) << "'" << text << "' at " << asked.decimals << " decimals";
    ASSERT_EQ(shortcut.negative, steps.negative) << "'" << text << "' at " << asked.decimals << " decimals";
  }
}

// Every text of up to six bytes over the bytes a value holds.
TEST(DecimalText, EveryShortTextReadsAsTheGeneralStepsReadIt) {
  const std::string alphabet = " -+.019E";
  std::string text;
  const auto extend = [&](auto& self) -> void {
    expectSameBothWays(text);
    if (text.size() == 6) return;
    for (const char c : alphabet) {
      text.push_back(c);
      self(self);
      text.pop_back();
    }
  };
  extend(extend);
}

// Random texts of every length to 40, most of them numbers: signs, long
// runs of digits and zeros, points, exponents of every size, and a few
// stray bytes.
TEST(DecimalText, RandomTextsReadAsTheGeneralStepsReadThem) {
  std::mt19937 random(23);
  const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
  for (int round = 0; round < 200'000; ++round) {
    std::string text;
    if (random() % 8 == 0) text += pick(" \t");
    if (random() % 3 == 0) text += pick("+-");
    const std::size_t integer = random() % 21;
    for (std::size_t i = 0; i < integer; ++i) text += random() % 3 == 0 ? '0' : pick("0123456789");
    if (random() % 2 == 0) {
      text += '.';
      const std::size_t fraction = random() % 21;
      for (std::size_t i = 0; i < fraction; ++i) text += random() % 3 == 0 ? '0' : pick("0123456789");
    }
    if (random() % 3 == 0) {
      text += pick("Ee");
      if (random() % 2 == 0) text += pick("+-");
      const std::size_t digits = random() % 6;
      for (std::size_t i = 0; i < digits; ++i) text += pick("0123456789");
    }
    if (random() % 20 == 0 && !text.empty()) text[random() % text.size()] = pick("x.+-E ,\x80");
    if (random() % 8 == 0) text += pick(" \r\n");
    expectSameBothWays(text);
  }
}

}  // namespace
}  // namespace tleconv
