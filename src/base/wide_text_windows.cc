/*
 * Converts between UTF-8 and UTF-16 for Windows calls. wideFromUtf8 gathers runs of bytes that
 * sequenceLength accepts, passes each run whole to appendWide, and turns a rejected byte into its
 * code page 437 character. Each conversion calls the system twice, first for the length and then
 * to fill the buffer.
 */
#include "base/wide_text_windows.h"

#include <windows.h>

#include "base/code_page_437.h"

namespace tleconv {

namespace {

// One UTF-8 sequence's length at the start of `text`, or 0 when it is not a
// well-formed one.
std::size_t sequenceLength(std::string_view text) {
  // Reads the first byte unchecked, so the text must not be empty.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void appendWide(std::wstring& out, std::string_view wellFormed) {
  // Runs are empty when rejected bytes are adjacent or come first, and the system call fails on a
  // length of zero.
  if (wellFormed.empty()) return;
  const int size = static_cast<int>(wellFormed.size());
  const int count = ::MultiByteToWideChar(CP_UTF8, 0, wellFormed.data(), size, nullptr, 0);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(count));
  ::MultiByteToWideChar(CP_UTF8, 0, wellFormed.data(), size, out.data() + start, count);
}

}  // namespace

std::wstring wideFromUtf8(std::string_view utf8) {
  std::wstring out;
  std::size_t runStart = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t length = sequenceLength(utf8.substr(at));
    if (length != 0) {
      at += length;
      continue;
    }
    appendWide(out, utf8.substr(runStart, at - runStart));
    appendWide(out, cp437ToUtf8(static_cast<std::uint8_t>(utf8[at])));
    // For "A", 0x82, "B": "A" is flushed, 0x82 becomes U+00E9, and the new run starts at index 2,
    // flushed after the loop.
    runStart = ++at;
  }
  appendWide(out, utf8.substr(runStart));
  return out;
}

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int count = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), count, nullptr, nullptr);
  return out;
}

}  // namespace tleconv
