// parseNumber on arbitrary bytes: never raises, never records a floating
// failure, always finite, and the same text always gives the same value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/errors.h"
#include "number_text/parse_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tleconv::resetFloatState();
  const tleconv::Extended value = tleconv::parseNumber(text);
  if (!std::isfinite(value)) std::abort();
  if (value == 0 && std::signbit(value)) std::abort();  // zero is always positive
  if (tleconv::pendingFloatError() != 0) std::abort();
  if (tleconv::parseNumber(text) != value) std::abort();
  return 0;
}
