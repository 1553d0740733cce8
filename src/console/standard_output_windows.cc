/*
 * Sends bytes unchanged to standard output or error through WriteFile, and text to standard error
 * either as UTF-16 characters, when that is a console, or as UTF-8 through the same byte loop.
 */
#include <windows.h>

#include <string>

#include "base/wide_text_windows.h"
#include "console/standard_output.h"

namespace tleconv {

namespace {

void writeAll(DWORD which, const char* data, std::size_t size) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (size > 0) {
    // WriteFile counts in a DWORD, so a long buffer goes in pieces: 0x18000 bytes are asked for as
    // 0x10000, then 0x8000.
    const DWORD asked = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(handle, data, asked, &written, nullptr) || written == 0) return;  // the output is gone
    data += written;
    size -= written;
  }
}

}  // namespace

void writeStandardOutput(const char* data, std::size_t size) { writeAll(STD_OUTPUT_HANDLE, data, size); }

void writeStandardError(const char* data, std::size_t size) { writeAll(STD_ERROR_HANDLE, data, size); }

void writeStandardErrorText(std::string_view text) {
  if (text.empty()) return;
  HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::wstring wide = wideFromUtf8(text);
  DWORD mode = 0;
  // The call succeeds only for a console, so its success picks the branch; the mode itself is not
  // used.
  if (::GetConsoleMode(handle, &mode)) {
    // A console takes the characters themselves, whatever its code page.
    std::wstring_view left(wide);
    while (!left.empty()) {
      const DWORD asked = left.size() > 0x4000 ? 0x4000 : static_cast<DWORD>(left.size());
      DWORD written = 0;
      if (!::WriteConsoleW(handle, left.data(), asked, &written, nullptr) || written == 0) return;
      left.remove_prefix(written);
    }
    return;
  }
  // Encoded again from the wide text, so input bytes that were not UTF-8 are not passed on raw.
  const std::string utf8 = utf8FromWide(wide);
  writeAll(STD_ERROR_HANDLE, utf8.data(), utf8.size());
}

}  // namespace tleconv
