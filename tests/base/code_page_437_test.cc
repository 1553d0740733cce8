// Code page 437 to UTF-8 and back.
#include "base/code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace tleconv {
namespace {

// Every printable ASCII byte and every byte of the upper half comes back
// from its glyph; the control bytes' picture characters and 0x7F's do not,
// since such a byte would end a line or clear the screen.
TEST(CodePage437, EveryGlyphOfTheUpperHalfAndOfAsciiComesBackAsItsByte) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    Text back;
    utf8ToCp437(cp437ToUtf8(static_cast<std::uint8_t>(byte)), 255, back);
    const bool kept = (byte >= 0x20 && byte < 0x7F) || byte >= 0x80;
    EXPECT_EQ(back, kept ? std::string(1, static_cast<char>(byte)) : std::string(byte == 0 ? " " : "?"));
  }
}

TEST(CodePage437, OtherCharactersAndBrokenUtf8BecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    std::size_t limit;
    const char* cp437;
  };
  const Case cases[] = {
      {"NOAA 19 [+]", 255, "NOAA 19 [+]"},
      {"\u00c7a \u00e9t\u00e9", 255, "\x80" "a \x82t\x82"},
      {"\u4e2d\u56fd", 255, "??"},              // no such characters
      {"A\xff" "B", 255, "A?B"},                // a byte of no sequence
      {"\xc3", 255, "?"},                       // a sequence cut short
      {"\xc0\xaf", 255, "??"},                  // an overlong form
      {"\xed\xa0\x80", 255, "???"},             // a surrogate
      {"A\r\nB", 255, "A??B"},                  // line ends never reach a record
      {"\u00e9\u00e9\u00e9", 2, "\x82\x82"},    // the limit counts converted characters
      {"ABCDEF", 3, "ABC"},                     // ... within a run of ASCII too
      {"AB\u00e9CD\u00e0", 4, "AB\x82" "C"},     // ... and across runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    Text out;
    utf8ToCp437(c.utf8, c.limit, out);
    EXPECT_EQ(out, c.cp437);
  }
}

}  // namespace
}  // namespace tleconv
