#include "convert/channel_bytes.h"

namespace tleconv {

ElementFileKind takeElementFileKind(ChannelTable& channels, int number) {
  // A byte-order mark goes first: a field reader would take it as the start
  // of the first name line.
  channels.skipBytesFrom(number, byteOrderMarkLength(channels.peekBytesFrom(number, 3)));
  if (!channels.readsStream(number)) {
    const std::string_view held = channels.peekBytesFrom(number, kElementFileHeadSize);
    return elementFileKind(held.substr(0, kElementFileHeadSize), held.size() < kElementFileHeadSize);
  }
  // A stream's bytes come as they come: its kind is told as soon as the
  // bytes that have come settle it, and its first sets are converted while
  // the rest of its head is still on its way. A head that is whole or
  // complete gives the kind as a stored file's does.
  std::string_view head = channels.peekBytesFrom(number, 1);
  while (head.size() < kElementFileHeadSize && !elementFileKindSettled(head)) {
    const std::string_view longer = channels.peekBytesFrom(number, head.size() + 1);
    if (longer.size() == head.size()) return elementFileKind(head, true);
    head = longer;
  }
  return elementFileKind(head.substr(0, kElementFileHeadSize), false);
}

}  // namespace tleconv
