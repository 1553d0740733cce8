// The readers of OMM files, one per format, each pulling bytes from a
// ByteSource and giving one entry at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "omm/byte_source.h"
#include "omm/omm_entry.h"

namespace tleconv {

class OmmReader {
 public:
  virtual ~OmmReader() = default;
  // Reads the next entry into `entry` (cleared first); false at the end of
  // the file. A file malformed as a whole raises 62 (its data end inside a
  // piece) at the entry where the fault is found: the entries before it have
  // been given already. Errors of the source pass through.
  virtual bool nextEntry(OmmEntry& entry) = 0;
};

// Each reader is given the source positioned at the file's first byte after
// any UTF-8 byte-order mark.
std::unique_ptr<OmmReader> makeCsvOmmReader(ByteSource& source);
std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource& source);
std::unique_ptr<OmmReader> makeJsonOmmReader(ByteSource& source);
std::unique_ptr<OmmReader> makeXmlOmmReader(ByteSource& source);
// The XML reader cuts its document into pieces of about this many bytes,
// parsed side by side; the tests cut smaller ones to try every cut.
std::unique_ptr<OmmReader> makeXmlOmmReaderInPieces(ByteSource& source, std::size_t pieceBytes);

}  // namespace tleconv
