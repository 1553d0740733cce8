/*
 * Passes lists of command-line words through expandWildcards and compares the whole resulting
 * lists. The folder search is a lambda over kFolder, a fixed map from pattern to names, so no real
 * folder is read. Its answers come unsorted and without their folder part, so ordering them and
 * putting the folder back is left to expandWildcards.
 */
#include "program/wildcards.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tleconv {
namespace {

struct WildcardCase {
  const char* name;
  std::vector<Text> words;
  std::vector<Text> expected;
};

// What the folder search answers for each pattern, in the folder's own
// order (not name order).
const std::map<std::string, std::vector<Text>> kFolder = {
    {"*.tle", {"b.tle", "A.tle", "c.TLE"}},
    {"sats\\*.txt", {"z.txt", "y.txt"}},
    {"C:*.tle", {"x.tle"}},
    {"?.tle", {"b.tle", "a.tle", ".", ".."}},
    {"*", {".", ".."}},
    {"Ab*", {"aB", "Ab", "AB"}},
};

// The last word on order is the byte order: "Ab*" is answered aB, Ab, AB, which tie when case is
// ignored, and must come out AB, Ab, aB.
const WildcardCase kWildcardCases[] = {
    {"no wildcard is left alone", {"amsat.tle", "--"}, {"amsat.tle", "--"}},
    {"a pattern becomes its names in name order, ignoring case", {"*.tle"}, {"A.tle", "b.tle", "c.TLE"}},
    {"the folder part stays in front", {"sats\\*.txt"}, {"sats\\y.txt", "sats\\z.txt"}},
    {"a drive's current folder", {"C:*.tle"}, {"C:x.tle"}},
    {"no match stays as typed", {"*.omm"}, {"*.omm"}},
    {"dot entries are no matches", {"?.tle", "*"}, {"a.tle", "b.tle", "*"}},
    {"names that differ only in case keep one order", {"Ab*"}, {"AB", "Ab", "aB"}},
    {"a wildcard in a folder's name is passed on", {"s*\\a.tle"}, {"s*\\a.tle"}},
    {"words keep their order", {"first", "*.tle", "last"}, {"first", "A.tle", "b.tle", "c.TLE", "last"}},
};

TEST(ExpandWildcards, ExpandsPatternsAsAShellWould) {
  const PatternMatcher matcher = [](std::string_view pattern) {
    // An unlisted pattern such as "*.omm" gets an empty list, the answer for no match.
    const auto found = kFolder.find(std::string(pattern));
    return found == kFolder.end() ? std::vector<Text>() : found->second;
  };
  for (const auto& c : kWildcardCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expandWildcards(c.words, matcher), c.expected);
  }
}

}  // namespace
}  // namespace tleconv
