// Where the readers of OMM files take their bytes from: the element file's
// data (with the input channel, up to its first 0x1A), block by block.
#pragma once

#include <string_view>

namespace tleconv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next block of the data, never empty while data remain; an empty view
  // at the end. The view stays valid until the next call. Errors of the
  // source pass through.
  virtual std::string_view nextBytes() = 0;
};

}  // namespace tleconv
