// The two channels of a conversion and the output file's name.
#pragma once

namespace tleconv {

inline constexpr int kInputChannel = 1;   // the element file
inline constexpr int kOutputChannel = 2;  // AMSAT.ITK
inline constexpr char kOutputFileName[] = "AMSAT.ITK";

}  // namespace tleconv
