// The screen's colours and text attributes.
#pragma once

#include <cstdint>

namespace tleconv {

// bits 0-3 foreground, 4-6 background, 7 blink
using TextAttribute = std::uint8_t;

// The colours the dialogue uses, as foreground or background.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kRed = 4;
inline constexpr int kLightGrey = 7;

inline constexpr TextAttribute kLightGreyOnBlack = kLightGrey;

}  // namespace tleconv
