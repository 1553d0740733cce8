// The reader of OMM files in XML.
#pragma once

#include <cstddef>
#include <memory>

#include "omm/byte_source.h"
#include "omm/omm_reader.h"

namespace tleconv {

// Given the source positioned at the file's first byte after any UTF-8
// byte-order mark.
std::unique_ptr<OmmReader> makeXmlOmmReader(ByteSource& source);
// The XML reader cuts its document into pieces of about this many bytes,
// parsed side by side; the tests cut smaller ones to try every cut.
std::unique_ptr<OmmReader> makeXmlOmmReaderInPieces(ByteSource& source, std::size_t pieceBytes);

}  // namespace tleconv
