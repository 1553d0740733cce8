#include "number_text/parse_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "number_text/short_field.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::blanks;

struct ParseCase {
  const char* text;  // "_" stands for a blank
  Extended expected;
};

// Each expected value is the literal's nearest extended value: for a mantissa
// of up to 18 digits and a scale within +-18 that is what one rounding of
// M x 10^e or M / 10^-e gives.
constexpr ParseCase kDecimalCases[] = {
    {"0", 0},  {"1", 1},  {"2", 2},  {"3", 3},  {"4", 4},
    {"5", 5},  {"6", 6},  {"7", 7},  {"8", 8},  {"9", 9},
    {"-", 0},  {"+", 0},  {".", 0},  {"_", 0},  {"", 0},
    {"A", 0},  {"E", 0},  {"D", 0},  {"U", 0},  {"&", 0},
    {"25544", 25544},  {"00005", 5},  {"____5", 5},  {"5____", 5},
    {"_5_12", 5},      {"00000", 0},  {"_____", 0},  {"A0000", 0},
    {"98", 98},  {"00", 0},  {"_0", 0},  {"57", 57},  {"_5", 5},  {"5_", 5},
    {"98123.45678901", 98123.45678901L},
    {"105123.45678901", 105123.45678901L},
    {"98_12.12345678", 98},
    {"_.00001234", 0.00001234L},
    {"-.00000123", -0.00000123L},
    {"_.00012345", 0.00012345L},
    {"+.00001234", 0.00001234L},
    {"_51.6416", 51.6416L},
    {"247.4627", 247.4627L},
    {"0006703", 6703},
    {"15.72125391", 15.72125391L},
    {"12345", 12345},  {"__123", 123},  {"_999", 999},
    {"-0", 0},  {"-0.000", 0},
    {"\t5", 5},  {"\n5", 5},  {"\r5", 0},
    {"1E5", 100000},  {"1.E5", 100000},  {"1.5E3", 1500},  {"1e-2", 0.01L},  {"1D2", 100},
    {"1d+2", 100},  {"2.5e+1", 25},
    {"1E", 0},  {"1E+", 0},  {"2E_3", 0},  {"1_E5", 1},  {"12F", 12},  {"E5", 0},
    // The bytes next to the digits ("/" before "0", ":" after "9") are none.
    {"1E:", 0},  {"1E/", 0},  {"1E5:", 100000},  {"1E5/", 100000},  {"1E-:", 0},
    {"-5", -5},  {"-_5", 0},  {"--5", 0},  {"+-5", 0},  {"1-2", 1},  {"1.2.3", 1.2L},
    {"5.", 5},  {"1,234", 1},
    {"1E307", 0},  {"1E-307", 0},  {"1E325", 0},  {"1E0000000000000000000000005", 100000},
    {"1E999999999999999999999", 0},
    {"123456789012345678", 123456789012345678.0L},
    {"1234567890123456789", 0},
    {"0000000000000000001", 0},   // leading zeros count towards the 18 digits
    {"12345678901234567.8", 12345678901234567.8L},  // 18 digits still fit
    {"123456789012345678.9", 0},
    {"1234567890.12345678", 1234567890.12345678L},
    {"99999999999999999.9E-10", 9999999.99999999999L},  // M / 10^11, one rounding
    {"-&H10", 0},
};

constexpr ParseCase kRadixCases[] = {
    {"&H1F", 31},   {"&h1f", 31},     {"&HFFFF", -1}, {"&H8000", -32768}, {"&H7FFF", 32767},
    {"&H10000", 0}, {"&HFFFFF", 0},   {"&17", 15},    {"&O17", 15},       {"&Q17", 15},
    {"&q17", 15},   {"&B101", 5},     {"&b101", 5},   {"&H", 0},          {"&O8", 0},
    {"&_H1", 0},    {"&18", 1},       {"&B102", 2},   {"&HzZ", 0},        {"_&H10", 16},
    {"&H0000000000001", 1},
};

void expectParses(const ParseCase& c) {
  const std::string text = blanks(c.text);
  SCOPED_TRACE("text \"" + std::string(c.text) + "\"");
  const Extended result = parseNumber(text);
  EXPECT_EQ(result, c.expected);
  if (c.expected == 0) {
    EXPECT_FALSE(std::signbit(result)) << "zero must be positive";
  }
}

TEST(ParseNumber, DecimalForm) {
  for (const auto& c : kDecimalCases) expectParses(c);
}

TEST(ParseNumber, RadixForm) {
  for (const auto& c : kRadixCases) expectParses(c);
}

TEST(ParseNumber, ElementFieldsRoundOnceThenOnceMoreWhenStored) {
  // 15.72125391 is 1572125391 / 10^8 rounded once to the extended format,
  // then rounded to double by the caller: that is the double nearest to it.
  resetFloatState();
  EXPECT_EQ(storeDouble(parseNumber("15.72125391")), 15.72125391);
  EXPECT_EQ(storeSingle(parseNumber("-.00002182")), -0.00002182F);
  EXPECT_EQ(pendingFloatError(), 0);
}

TEST(ParseNumber, LargeScalesUseTheComputedPower) {
  // 10^306 and 10^-306 are formed from 2^(k log2 10): close to the exact
  // power, not necessarily equal to it.
  const Extended up = parseNumber("1E306");
  const Extended down = parseNumber("1E-306");
  EXPECT_EQ(up, computedPowerOfTen(306));
  EXPECT_EQ(down, 1 / computedPowerOfTen(306));
  EXPECT_NEAR(static_cast<double>(up / 1e306L), 1.0, 1e-16);
  EXPECT_NEAR(static_cast<double>(down / 1e-306L), 1.0, 1e-16);
  // The scale is the exponent less the decimals: 1.5E307 has scale 306.
  EXPECT_NEAR(static_cast<double>(parseNumber("1.5E307") / 1.5e307L), 1.0, 1e-16);
  EXPECT_EQ(parseNumber("0.1E-306"), 0);
  // An exponent of 324 is still read (18 decimals bring its scale to 306);
  // one of 325 gives 0 at once.
  EXPECT_EQ(parseNumber(".000000000000000001E324"), up);
  EXPECT_EQ(parseNumber("-.000000000000000001E+324"), -up);
  EXPECT_EQ(parseNumber(".000000000000000001E325"), 0);
}

TEST(ParseNumber, ValuesBeyondDoubleOverflowOnlyWhenStored) {
  resetFloatState();
  const Extended huge = parseNumber("999E306");  // about 1e309: fine in extended
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_EQ(pendingFloatError(), 0);
  storeDouble(huge);
  EXPECT_RAISES(kOverflow, checkFloat());
  storeSingle(parseNumber("1E39"));
  EXPECT_RAISES(kOverflow, checkFloat());
}

TEST(ParseNumber, NeverRaisesOnAnyByte) {
  // Every single byte and every pair of bytes.
  resetFloatState();
  for (int a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    const Extended single = parseNumber(one);
    EXPECT_EQ(single, (a >= '0' && a <= '9') ? a - '0' : 0) << a;
    for (int b = 0; b < 256; ++b) {
      const std::string two = one + static_cast<char>(b);
      EXPECT_TRUE(std::isfinite(parseNumber(two)));
    }
  }
  EXPECT_EQ(pendingFloatError(), 0);
}

// Texts of at most 16 bytes of blanks, signs, digits and points take a
// direct path; these are its edges, each read both ways.
constexpr const char* kShortFieldCases[] = {
    // the shapes that fixed columns hold
    "_51.6416", "247.4627", "0006703", "15.72125391", "_.00012345", "-.00002182", "+.00001234",
    "108264.51782528", "98123.45678901", "_999", "25544", "_____", "0000000", "-0.000", "-0",
    // every length from 0 to 17 around the two loads
    "", "1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "123456789",
    "1234567890", "12345678901", "123456789012", "1234567890123", "12345678901234",
    "123456789012345", "1234567890123456", "12345678901234567", "1234567890123456.",
    ".123456789012345", "________________", "_______________5", "5_______________",
    // a point alone, at either end, twice; a sign alone, late, twice
    ".", "_.", "._", "5.", ".5", "-.", "1.2.3", "..5", "-", "+", "_-", "-_5", "--5", "+-5", "5-", "1-2",
    // blanks inside or behind, other blanks
    "_5_12", "5_", "\t5", "\n5", "\r5", "5\t",
    // exponents, radix forms, letters
    "1E5", "1.5E3", "1e-2", "1D2", "1E", "2E_3", "&H1F", "_&17", "12F", "A0000",
    // 18 and 19 digits (more than a short field holds)
    "123456789012345678", "1234567890123456789", "12345678901234567.8", "123456789012345678.9",
    "0000000000000000001", "_123456789012345678",
};

// A byte to go in a test text: "_" a blank, "\t", "\n" and "\r" the control.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : '\r');
    } else {
      out.push_back(text[i] == '_' ? ' ' : text[i]);
    }
  }
  return out;
}

// The same value, bit for bit, the sign of a zero included.
void expectSameValue(Extended value, Extended expected, const std::string& text, std::size_t width = 0) {
  EXPECT_EQ(value, expected) << '"' << text << "\" width " << width;
  EXPECT_EQ(std::signbit(value), std::signbit(expected)) << '"' << text << "\" width " << width;
}

// parseNumberOfWidth for every width from 0 to 16, the text's own among them.
template <std::size_t... Widths>
void expectEveryWidthAsTheSteps(const std::string& text, Extended steps, std::index_sequence<Widths...>) {
  (expectSameValue(parseNumberOfWidth<Widths>(text), steps, text, Widths), ...);
}

void expectSameAsTheSteps(const std::string& text) {
  const Extended steps = parseNumberInSteps(text);
  expectSameValue(parseNumber(text), steps, text);
  expectEveryWidthAsTheSteps(text, steps, std::make_index_sequence<17>());
}

TEST(ParseNumber, ShortFieldsReadAsTheGeneralSteps) {
  for (const char* c : kShortFieldCases) expectSameAsTheSteps(unescaped(c));
}

TEST(ParseNumber, EveryShortTextOfFieldBytesReadsAsTheGeneralSteps) {
  // Every text of up to 6 bytes of these, and random ones of up to 17.
  constexpr char kBytes[] = {' ', '-', '+', '.', '0', '1', '9', 'E'};
  std::string text;
  for (int length = 0; length <= 6; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= 8;
    for (int k = 0; k < combinations; ++k) {
      text.clear();
      for (int i = 0, rest = k; i < length; ++i, rest /= 8) text.push_back(kBytes[rest % 8]);
      expectSameAsTheSteps(text);
    }
  }
  std::uint64_t state = 88172645463325252u;  // xorshift64
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int k = 0; k < 200000; ++k) {
    const auto length = static_cast<int>(next() % 18);
    const auto blankRun = static_cast<int>(next() % 6);
    text.clear();
    for (int i = 0; i < length; ++i) {
      const std::uint64_t r = next();
      // Mostly digits after a few blanks, now and then a sign or a point.
      char c = static_cast<char>('0' + r % 10);
      if (i < blankRun) c = ' ';
      if (r % 97 == 0) c = kBytes[(r >> 8) % 8];
      if (r % 13 == 0) c = '.';
      text.push_back(c);
    }
    expectSameAsTheSteps(text);
  }
}

}  // namespace
}  // namespace tleconv
