/*
 * Runs longPathForm over a table of full wide paths and compares each result with the exact text
 * expected. The rows cover both sides of the 260-character limit, drive and share paths, and
 * prefixes that must not be added twice.
 */
#include "files/long_path.h"

#include <gtest/gtest.h>

#include <string>

namespace tleconv {
namespace {

struct LongPathCase {
  const char* name;
  std::wstring full;
  std::wstring expected;
};

// A folder part of 250 characters: with a drive and a file name the path is
// 260 or more.
const std::wstring kLong(250, L'd');

// "C:\" and 256 characters make 259, the most that fits beside the ending NUL in 260; one more
// takes the prefix. For a share, "\\?\UNC\" replaces the two leading backslashes instead of going
// before them.
const LongPathCase kLongPathCases[] = {
    {"a short path is left alone", L"C:\\sat\\amsat.itk", L"C:\\sat\\amsat.itk"},
    {"259 characters still fit", L"C:\\" + std::wstring(256, L'x'), L"C:\\" + std::wstring(256, L'x')},
    {"260 characters take the prefix", L"C:\\" + std::wstring(257, L'x'), L"\\\\?\\C:\\" + std::wstring(257, L'x')},
    {"a long drive path", L"C:\\" + kLong + L"\\AMSAT.ITK", L"\\\\?\\C:\\" + kLong + L"\\AMSAT.ITK"},
    {"a long share path takes the UNC form", L"\\\\server\\share\\" + kLong,
     L"\\\\?\\UNC\\server\\share\\" + kLong},
    {"already in the long form", L"\\\\?\\C:\\" + kLong + L"\\a.tle", L"\\\\?\\C:\\" + kLong + L"\\a.tle"},
    {"a device path is left alone", L"\\\\.\\" + kLong + L"COM1", L"\\\\.\\" + kLong + L"COM1"},
};

TEST(LongPathForm, PrefixesOnlyFullPathsOverTheLimit) {
  for (const auto& c : kLongPathCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(longPathForm(c.full), c.expected);
  }
}

}  // namespace
}  // namespace tleconv
