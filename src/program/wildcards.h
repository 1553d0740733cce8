// Command-line words holding * or ?, expanded by the program itself where no
// shell does it (the Windows console): each such word becomes the names it
// matches in its folder, in name order, with the word's folder part in front;
// a word that matches nothing stays as typed. "." and ".." are never matches.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace tleconv {

// The names (last parts only) of the folder entries that a pattern matches;
// the pattern is the word as typed, folder part and all.
using PatternMatcher = std::function<std::vector<Text>(std::string_view pattern)>;

std::vector<Text> expandWildcards(const std::vector<Text>& words, const PatternMatcher& matches);

}  // namespace tleconv
