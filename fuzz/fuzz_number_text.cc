// The general text and every picture in use, on arbitrary 80-bit patterns
// stored as float and as double (and kept extended). A value that is not
// finite raises 6 and nothing else; a finite one gives a text that reads
// back as the value to 16 significant digits, and each picture gives its
// width or the "%" overflow text made of the general text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/extended.h"
#include "number_text/general_text.h"
#include "number_text/parse_number.h"
#include "number_text/picture.h"

namespace {

using tleconv::Extended;

constexpr const char* kPictures[] = {"######.########", "#####.####", "####.#######", "#####.########", "#####"};

// An 80-bit pattern whose explicit integer bit disagrees with its exponent
// (an "unnormal"): the floating unit takes it as an invalid operand, so its
// text may fail like that of a value that is not finite.
bool unnormal(const std::uint8_t* bytes) {
  const bool integerBit = (bytes[7] & 0x80) != 0;
  const int exponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
  return exponent != 0 && !integerBit;
}

void check(Extended value, bool keptInDouble, bool invalidOperand = false) {
  tleconv::Text text;
  try {
    text = tleconv::formatGeneral(value);
  } catch (const tleconv::RaisedError& error) {
    if (error.number() != tleconv::kOverflow) std::abort();
    if (std::isfinite(value) && !invalidOperand) std::abort();
    return;
  }
  if (!std::isfinite(value)) std::abort();
  if (text.size() < 2 || (text[0] != ' ' && text[0] != '-') || text.back() == ' ') std::abort();
  if (keptInDouble) {
    if (text.size() > 23) std::abort();
    // 16 significant digits read back within a unit of the 16th digit,
    // where the parser's scales (10^-306 to 10^306) reach.
    const Extended back = tleconv::parseNumber(text);
    const Extended magnitude = std::fabs(value);
    if (magnitude > 1e-290L && magnitude < 1e290L && std::fabs(back - value) > magnitude * 1e-15L) std::abort();
    if (value == 0 && back != 0) std::abort();
  }
  const tleconv::Text padded = tleconv::formatPaddedGeneral(value);
  if (padded != text + " ") std::abort();
  for (const char* picture : kPictures) {
    const tleconv::Text shown = tleconv::formatPicture(picture, value);
    const std::size_t width = std::strlen(picture);
    // Either the picture's width, or the overflow text: "%", the general
    // text and a blank (which may be shorter than the width: "%100000 ").
    if (shown[0] == '%') {
      if (shown != "%" + padded.substr(padded[0] == ' ' ? 1 : 0)) std::abort();
    } else if (shown.size() != width) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  Extended value = 0;
  std::memcpy(&value, data, 10);  // any 80-bit pattern, the invalid ones included
  // A store's own failure (6 or 5) is the next checkFloat's to raise, as in
  // the program; the texts are looked at on a clean floating state.
  tleconv::resetFloatState();
  check(value, false, unnormal(data));
  const double asDouble = tleconv::storeDouble(value);
  const float asSingle = tleconv::storeSingle(value);
  tleconv::resetFloatState();
  check(asDouble, true);
  check(asSingle, true);
  tleconv::resetFloatState();
  return 0;
}
