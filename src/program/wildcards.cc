#include "program/wildcards.h"

#include <algorithm>

namespace tleconv {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Name order: ignoring ASCII letter case, as the system's own lookups do,
// then by the bytes, so the order never depends on the folder's.
bool comesBefore(const Text& a, const Text& b) {
  const auto folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
  if (folded) return true;
  const auto foldedAfter = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
  return !foldedAfter && a < b;
}

}  // namespace

std::vector<Text> expandWildcards(const std::vector<Text>& words, const PatternMatcher& matches) {
  std::vector<Text> out;
  out.reserve(words.size());
  for (const Text& word : words) {
    const std::size_t lastPart = word.find_last_of("\\/:");
    const std::size_t partStart = lastPart == Text::npos ? 0 : lastPart + 1;
    // Only the last part is a pattern: a wildcard in a folder's name is
    // passed on as typed.
    if (word.find_first_of("*?", partStart) == Text::npos) {
      out.push_back(word);
      continue;
    }
    std::vector<Text> names = matches(word);
    std::erase_if(names, [](const Text& name) { return name == "." || name == ".."; });
    if (names.empty()) {
      out.push_back(word);
      continue;
    }
    std::sort(names.begin(), names.end(), comesBefore);
    for (const Text& name : names) out.push_back(word.substr(0, partStart) + name);
  }
  return out;
}

}  // namespace tleconv
