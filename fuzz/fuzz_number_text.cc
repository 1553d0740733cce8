// The general text and every picture in use, on arbitrary 80-bit patterns
// stored as float and as double (and kept extended). A value that is not
// finite raises 6 and nothing else; a finite one gives a text that reads
// back as the value to 16 significant digits, and each picture gives its
// width or the "%" overflow text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console_files/errors.h"
#include "number_text/extended.h"
#include "number_text/general_text.h"
#include "number_text/parse_number.h"
#include "number_text/picture.h"

namespace {

using tleconv::Extended;

constexpr const char* kPictures[] = {"######.########", "#####.####", "####.#######", "#####.########", "#####"};

void check(Extended value, bool keptInDouble) {
  tleconv::Text text;
  try {
    text = tleconv::formatGeneral(value);
  } catch (const tleconv::RaisedError& error) {
    if (std::isfinite(value) || error.number() != tleconv::kOverflow) std::abort();
    return;
  }
  if (!std::isfinite(value)) std::abort();
  if (text.size() < 2 || (text[0] != ' ' && text[0] != '-') || text.back() == ' ') std::abort();
  if (keptInDouble) {
    if (text.size() > 23) std::abort();
    // 16 significant digits read back within a unit of the 16th digit.
    const Extended back = tleconv::parseNumber(text);
    if (value != 0 && std::fabs(back - value) > std::fabs(value) * 1e-15L) std::abort();
    if (value == 0 && back != 0) std::abort();
  }
  const tleconv::Text padded = tleconv::paddedGeneral(value);
  if (padded != text + " ") std::abort();
  for (const char* picture : kPictures) {
    const tleconv::Text shown = tleconv::formatPicture(picture, value);
    const std::size_t width = std::strlen(picture);
    if (shown.size() == width) {
      if (shown.find('%') != std::string::npos) std::abort();
    } else if (shown.size() <= width || shown[0] != '%') {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  Extended value = 0;
  std::memcpy(&value, data, 10);  // any 80-bit pattern, the invalid ones included
  tleconv::resetFloatState();
  check(value, false);
  check(tleconv::storeDouble(value), true);
  check(tleconv::storeSingle(value), true);
  tleconv::resetFloatState();
  return 0;
}
