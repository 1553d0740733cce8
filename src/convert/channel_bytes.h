// The input channel as the OMM readers' byte source, and the telling of the
// kind of the element file open on it.
#pragma once

#include <string_view>

#include "omm/byte_source.h"
#include "omm/element_file_kind.h"
#include "files/channels.h"

namespace tleconv {

// The channel's data block by block, each block consumed as it is given.
class ChannelBytes : public ByteSource {
 public:
  ChannelBytes(ChannelTable& channels, int number) : channels_(channels), number_(number) {}
  std::string_view nextBytes() override { return channels_.readBytesFrom(number_); }

 private:
  ChannelTable& channels_;
  int number_;
};

// The kind of the element file open for input on the channel, told from its
// first block. A UTF-8 byte-order mark at its start is consumed, whatever the
// kind; nothing else is.
ElementFileKind takeElementFileKind(ChannelTable& channels, int number);

}  // namespace tleconv
