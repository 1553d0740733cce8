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

// The unread bytes of a source's current block, refilled from the source
// as they are used up: what the line and field scanners read through.
class BlockView {
 public:
  explicit BlockView(ByteSource& source) : source_(source) {}

  // Makes the view hold unread bytes; false at the end of the data.
  bool more() {
    while (bytes_.empty()) {
      bytes_ = source_.nextBytes();
      if (bytes_.empty()) return false;
    }
    return true;
  }

  // The unread bytes of the current block (empty once they are used up).
  std::string_view bytes() const { return bytes_; }
  char front() const { return bytes_.front(); }
  void skip(std::size_t count) { bytes_.remove_prefix(count); }
  void skipAll() { bytes_ = {}; }

 private:
  ByteSource& source_;
  std::string_view bytes_;
};

}  // namespace tleconv
