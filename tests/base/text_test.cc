/*
 * Checks the text helpers that cut, overwrite and join, through tables for the ordinary and
 * past-the-end cases and separate tests for the errors. Positions count from 1, and a count that
 * is too large is cut down, while a negative count or a start below 1 raises an error.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

struct CutCase {
  const char* text;
  long start;  // 0 for leftPart, -1 for rightPart
  long n;
  const char* expected;
};

// With start 4 and n 9, "ABCDE" has only two characters left from the fourth on, so the result is
// "DE".
constexpr CutCase kCutCases[] = {
    {"ABCDE", 0, 2, "AB"},     {"ABCDE", 0, 9, "ABCDE"},  {"ABCDE", 0, 0, ""},
    {"ABCDE", -1, 2, "DE"},    {"ABCDE", -1, 9, "ABCDE"}, {"", -1, 1, ""},
    {"ABCDE", 2, 3, "BCD"},    {"ABCDE", 4, 9, "DE"},     {"ABCDE", 6, 1, ""},
    {"ABCDE", 99, 1, ""},      {"ABCDE", 1, 0, ""},
};

TEST(TextHelpers, CutNeverPastTheEnd) {
  for (const auto& c : kCutCases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + " " + std::to_string(c.n));
    Text result;
    // Starts 0 and -1 choose the helper here, so middlePart's refusal of start 0 is tested
    // separately below.
    if (c.start == 0) {
      result = leftPart(c.text, c.n);
    } else if (c.start == -1) {
      result = rightPart(c.text, c.n);
    } else {
      result = middlePart(c.text, c.start, c.n);
    }
    EXPECT_EQ(result, c.expected);
  }
}

struct OverwriteCase {
  const char* variable;
  long start;
  long n;
  const char* replacement;
  const char* expected;
};

// The number of characters replaced, k, is the smallest of n, the replacement's length and what is
// left from start: for "ABCDE", 4, 9, "xyz" that is min(9, 3, 2) = 2, giving "ABCxy".
constexpr OverwriteCase kOverwriteCases[] = {
    {"98 12.5", 3, 1, "0", "98012.5"},  // one blank filled
    {"ABCDE", 2, 9, "xy", "AxyDE"},     // k is the replacement's length
    {"ABCDE", 2, 1, "xyz", "AxCDE"},    // k is n
    {"ABCDE", 4, 9, "xyz", "ABCxy"},    // k is what is left of the variable
    {"ABCDE", 6, 1, "x", "ABCDE"},      // beyond the end: nothing
    {"ABCDE", 1, 0, "x", "ABCDE"},
};

TEST(TextHelpers, OverwriteKeepsTheLength) {
  for (const auto& c : kOverwriteCases) {
    SCOPED_TRACE(c.variable);
    Text variable = c.variable;
    overwriteMiddle(variable, c.start, c.n, c.replacement);
    EXPECT_EQ(variable, c.expected);
  }
}

TEST(TextHelpers, NegativeCountOrStartBelowOneRaises5) {
  Text variable = "ABC";
  EXPECT_RAISES(kIllegalFunctionCall, leftPart("ABC", -1));
  EXPECT_RAISES(kIllegalFunctionCall, rightPart("ABC", -1));
  EXPECT_RAISES(kIllegalFunctionCall, middlePart("ABC", 0, 1));
  EXPECT_RAISES(kIllegalFunctionCall, middlePart("ABC", 1, -1));
  EXPECT_RAISES(kIllegalFunctionCall, overwriteMiddle(variable, 0, 1, "x"));
  EXPECT_RAISES(kIllegalFunctionCall, overwriteMiddle(variable, 1, -1, "x"));
  // The refused overwrites must leave the variable as it was.
  EXPECT_EQ(variable, "ABC");
}

TEST(TextHelpers, JoinBeyondTheLongestTextRaises15) {
  // Two of these are one or two characters over the limit, whether it is odd or even.
  const Text half(kMaxTextLength / 2 + 1, 'x');
  EXPECT_EQ(joinTexts("AB", "C"), "ABC");
  EXPECT_EQ(joinTexts(Text(kMaxTextLength - 1, 'x'), "y").size(), kMaxTextLength);
  EXPECT_RAISES(kStringTooLong, joinTexts(half, half));
}

}  // namespace
}  // namespace tleconv
