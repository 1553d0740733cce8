/*
 * Asks Windows for the message, trims its end and converts it to UTF-8, falling back to the bare
 * code number.
 */
#include <windows.h>

#include "base/system_reason.h"
#include "base/wide_text_windows.h"

namespace tleconv {

std::string systemReasonText(int systemCode) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the call allocates the text itself and stores its address in `text`,
  // hence the cast.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(systemCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "system error " + std::to_string(static_cast<unsigned long>(systemCode));
  std::wstring_view wide(text, length);
  // The system's text ends with CR LF (and sometimes blanks before it).
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.remove_suffix(1);
  // Converted before LocalFree, because `wide` only views that buffer.
  std::string reason = utf8FromWide(wide);
  ::LocalFree(text);
  return reason;
}

}  // namespace tleconv
