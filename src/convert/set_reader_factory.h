// The reader of the element file open on a channel, picked by the file's
// kind: the two-line reader over the channel's fields, or the OMM set reader
// over its bytes.
#pragma once

#include <memory>

#include "elements/set_reader.h"
#include "files/channels.h"

namespace tleconv {

// Tells the kind of the element file open for input on the channel from its
// first block (a UTF-8 byte-order mark at its start is consumed) and gives
// the reader of its sets, which reads the channel from then on. A file that
// is malformed as a whole (an XML document with a DOCTYPE) raises 62 here;
// errors of the channel pass through.
std::unique_ptr<SetReader> makeSetReader(ChannelTable& channels, int number);

}  // namespace tleconv
