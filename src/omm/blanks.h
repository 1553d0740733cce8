// The blanks around an OMM key, a header's column name or a line: spaces
// and tabs. Around a value's number or epoch, line ends count as blanks too
// (an XML value may stand on lines of its own). The JSON reader keeps its own
// rule, since it drops JSON's blanks only after a value.
#pragma once

#include <string_view>

namespace tleconv {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isBlankOrLineEnd(char c) { return isBlank(c) || c == '\r' || c == '\n'; }

// The text without the spaces and tabs at its start and at its end.
inline std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The text without the spaces, tabs, CRs and LFs at its start and at its end.
inline std::string_view trimBlanksAndLineEnds(std::string_view text) {
  while (!text.empty() && isBlankOrLineEnd(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlankOrLineEnd(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace tleconv
