// The input channel as the OMM readers' byte source, and the telling of the
// kind of the element file open on it.
#pragma once

#include <string_view>

#include "omm/byte_source.h"
#include "omm/element_file_kind.h"
#include "files/channels.h"

namespace tleconv {

// The OMM readers take the data in blocks of at most this many bytes: the
// XML reader's pieces, and the memory they take, are sized by them.
inline constexpr std::size_t kOmmBlockSize = 64 * 1024;

// The channel's data in blocks of at most kOmmBlockSize bytes, each consumed
// as it is given: the channel's own blocks, cut. The next one lies in the
// channel's block until the channel reads again, which it does only once
// they are all given.
class ChannelBytes : public ByteSource {
 public:
  ChannelBytes(ChannelTable& channels, int number) : channels_(channels), number_(number) {}
  std::string_view nextBytes() override {
    if (rest_.empty()) rest_ = channels_.readBytesFrom(number_);
    const std::string_view block = rest_.substr(0, kOmmBlockSize);
    rest_.remove_prefix(block.size());
    return block;
  }

 private:
  ChannelTable& channels_;
  int number_;
  std::string_view rest_;  // the channel's block not yet given
};

// The kind of the element file open for input on the channel, told from its
// head (its first kElementFileHeadSize bytes, or all of them). A UTF-8
// byte-order mark at its start is consumed, whatever the kind; nothing else
// is.
ElementFileKind takeElementFileKind(ChannelTable& channels, int number);

}  // namespace tleconv
