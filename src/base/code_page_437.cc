#include "base/code_page_437.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tleconv {
namespace {

// The glyphs of code page 437, in UTF-8. 0x00 shows as a blank; 0x01 to 0x1F
// and 0x7F are the PC's picture characters; 0xFF is the no-break space.
constexpr std::string_view kGlyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  //
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  //
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  //
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  //
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  //
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  //
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  //
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  //
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  //
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  //
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  //
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  //
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  //
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  //
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  //
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// Decodes one well-formed UTF-8 sequence at the start of `bytes` (no
// overlong form, no surrogate, nothing above U+10FFFF): its length, or 0.
constexpr std::size_t decode(std::string_view bytes, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length;
  char32_t least;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// The characters of the upper half by code point, each with its byte (the
// lowest byte first, should a glyph stand twice).
struct UpperGlyph {
  char32_t character;
  std::uint8_t byte;
};
constexpr std::array<UpperGlyph, 128> kUpperGlyphs = [] {
  std::array<UpperGlyph, 128> glyphs{};
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t c = 0;
    decode(kGlyphs[byte], c);
    glyphs[static_cast<std::size_t>(byte - 0x80)] = {c, static_cast<std::uint8_t>(byte)};
  }
  std::sort(glyphs.begin(), glyphs.end(), [](const UpperGlyph& a, const UpperGlyph& b) {
    return a.character != b.character ? a.character < b.character : a.byte < b.byte;
  });
  return glyphs;
}();

// The byte of a character: printable ASCII as itself, a character of the
// upper half as its byte, anything else "?". The picture characters of the
// control bytes are not taken back: a control byte would end a line or
// clear the screen.
char toCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  const auto found = std::lower_bound(kUpperGlyphs.begin(), kUpperGlyphs.end(), c,
                                      [](const UpperGlyph& glyph, char32_t x) { return glyph.character < x; });
  return found != kUpperGlyphs.end() && found->character == c ? static_cast<char>(found->byte) : '?';
}

bool isPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

std::string_view cp437ToUtf8(std::uint8_t byte) { return kGlyphs[byte]; }

void utf8ToCp437(std::string_view utf8, std::size_t limit, Text& out) {
  out.clear();
  std::size_t at = 0;
  while (at < utf8.size() && out.size() < limit) {
    // A run of printable ASCII (most names are nothing else) is its own bytes.
    const std::size_t most = at + std::min(utf8.size() - at, limit - out.size());
    std::size_t run = at;
    while (run < most && isPrintableAscii(utf8[run])) ++run;
    if (run != at) {
      out.append(utf8.data() + at, run - at);
      at = run;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = decode(utf8.substr(at), c);
    out.push_back(length == 0 ? '?' : toCp437(c));
    at += length == 0 ? 1 : length;
  }
}

}  // namespace tleconv
