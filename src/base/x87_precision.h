// The x87 unit's precision control, for threads the program does not start
// itself. The main thread and std::thread threads compute with a 64-bit
// significand (control word 0x037F); a Windows thread made by CreateThread,
// such as the console control handler's, starts at 0x027F, a 53-bit
// significand, under which extended arithmetic rounds like double. Such a
// thread calls useExtendedPrecision before it computes.
#pragma once

#include <cstdint>

namespace tleconv {

// The x87 control word: all exceptions masked, 64-bit significand, rounding
// to nearest.
inline constexpr std::uint16_t kExtendedControlWord = 0x037F;

inline void useExtendedPrecision() {
  const std::uint16_t controlWord = kExtendedControlWord;
  asm volatile("fldcw %0" : : "m"(controlWord));
}

inline std::uint16_t x87ControlWord() {
  std::uint16_t controlWord = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  return controlWord;
}

}  // namespace tleconv
