// The reader of the element file open on a channel, picked by the file's
// kind: the two-line reader over the channel's fields, or the OMM set reader
// over its bytes with the reader of the file's format; the one place that
// knows every format's reader.
#pragma once

#include <memory>

#include "elements/set_reader.h"
#include "files/channels.h"
#include "omm/byte_source.h"
#include "omm/element_file_kind.h"
#include "omm/omm_reader.h"

namespace tleconv {

// Tells the kind of the element file open for input on the channel from its
// first block (a UTF-8 byte-order mark at its start is consumed) and gives
// the reader of its sets, which reads the channel from then on. A file that
// is malformed as a whole (an XML document with a DOCTYPE) raises 62 here;
// errors of the channel pass through.
std::unique_ptr<SetReader> makeSetReader(ChannelTable& channels, int number);

// The reader of an OMM file of the kind told, over its bytes from the first
// after any byte-order mark. A kind other than the four OMM formats, and an
// XML document with a DOCTYPE, raise 62: the file is malformed as a whole.
std::unique_ptr<OmmReader> makeOmmReader(ElementFileKind kind, ByteSource& source);

}  // namespace tleconv
