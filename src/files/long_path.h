// The path form that lets the Windows wide file calls open a path of any
// length: a full path of 260 characters or more gets the \\?\ prefix
// (\\?\UNC\ for a network share), which turns off the 260-character limit
// and also the system's own tidying of the path, so it is given only to a
// path already made full and tidy (GetFullPathNameW).
#pragma once

#include <string>
#include <string_view>

namespace tleconv {

// The length from which a full path needs the prefix: Windows' MAX_PATH
// counts the terminating NUL.
inline constexpr std::size_t kWindowsMaxPath = 260;

// `fullPath` as the file calls are given it: unchanged when shorter than the
// limit or already in a device or \\?\ form.
std::wstring longPathForm(std::wstring_view fullPath);

}  // namespace tleconv
