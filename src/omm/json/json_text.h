// The pieces of JSON text that the JSON reader looks at itself, beside the
// parser: JSON's blanks, the blanks after a token, and a number's spelling.
#pragma once

#include <string_view>

namespace tleconv {

// JSON's four blanks: space, tab, LF and CR.
inline bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A token's text without the JSON blanks after it (the parser's raw token
// runs up to the next token). Unlike the OMM readers' trims (omm/blanks.h),
// this one drops CR and LF too, and only at the end: a token never starts
// with a blank.
inline std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && isJsonBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A number token as JSON spells it: -? (0 | [1-9][0-9]*) (. [0-9]+)?
// ([eE] [+-]? [0-9]+)?. The parser's structural pass only delimits tokens,
// and its number parsing goes through a double (and refuses values beyond
// one), so the spelling is checked here and the text kept as it is.
bool isJsonNumber(std::string_view text);

}  // namespace tleconv
