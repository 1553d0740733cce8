// Text between the program's UTF-8 and the UTF-16 of the Windows wide calls.
#pragma once

#include <string>
#include <string_view>

namespace tleconv {

// UTF-8 to UTF-16. Bytes that are no part of well-formed UTF-8 (a name typed
// at the prompt holds code page 437 bytes) are taken as code page 437
// characters, so every name converts to the one the user means.
std::wstring wideFromUtf8(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromWide(std::wstring_view wide);

}  // namespace tleconv
