#include "convert/channel_bytes.h"

namespace tleconv {

ElementFileKind takeElementFileKind(ChannelTable& channels, int number) {
  // A byte-order mark goes first: a field reader would take it as the start
  // of the first name line.
  channels.skipBytesFrom(number, byteOrderMarkLength(channels.peekBytesFrom(number, 3)));
  const std::string_view head = channels.peekBytesFrom(number, kInputBlockSize);
  return elementFileKind(head, head.size() < kInputBlockSize);
}

}  // namespace tleconv
