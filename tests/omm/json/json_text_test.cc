// A number's spelling, against the grammar as a regular expression.
#include "omm/json/json_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tleconv {
namespace {

// Runs of digits of every length, each with one byte put in at every place:
// bytes next to the digits' codes, digits' low halves with another high half,
// and the bytes that may follow digits in a number. The digits are looked
// at eight at a time, so every place in such a group is tried.
TEST(IsJsonNumber, TellsEverySpellingAsTheGrammarDoes) {
  const std::regex grammar(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)");
  const char inserted[] = {'/', ':', '\0', '\x35' | '\x80', '\x05', 'a', '.', 'e', 'E', '+', '-', ' ', '0'};
  const char* const prefixes[] = {"", "-", "0.", "12.", "1e", "1.5E-", "0", "-0"};
  int tried = 0;
  for (const char* prefix : prefixes) {
    for (std::size_t length = 0; length <= 19; ++length) {
      std::string digits;
      for (std::size_t i = 0; i < length; ++i) digits += static_cast<char>('1' + i % 9);
      for (std::size_t at = 0; at <= length; ++at) {
        for (const char c : inserted) {
          const std::string text = prefix + digits.substr(0, at) + c + digits.substr(at);
          for (const std::string& candidate : {text, prefix + digits}) {
            SCOPED_TRACE(candidate);
            EXPECT_EQ(isJsonNumber(candidate), std::regex_match(candidate, grammar));
            ++tried;
          }
        }
      }
    }
  }
  EXPECT_GT(tried, 10000);
}

}  // namespace
}  // namespace tleconv
