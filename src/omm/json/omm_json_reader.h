// The reader of OMM files in JSON.
#pragma once

#include <memory>

#include "omm/byte_source.h"
#include "omm/omm_reader.h"

namespace tleconv {

// Given the source positioned at the file's first byte after any UTF-8
// byte-order mark.
std::unique_ptr<OmmReader> makeJsonOmmReader(ByteSource& source);

}  // namespace tleconv
