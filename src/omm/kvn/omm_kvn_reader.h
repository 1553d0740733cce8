// The reader of OMM files in KVN.
#pragma once

#include <memory>

#include "omm/byte_source.h"
#include "omm/omm_reader.h"

namespace tleconv {

// Given the source positioned at the file's first byte after any UTF-8
// byte-order mark.
std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource& source);

// The same reader with the common lines' shortcut off: every line by the
// general steps, which give the same entries.
std::unique_ptr<OmmReader> makeKvnOmmReaderInSteps(ByteSource& source);

}  // namespace tleconv
