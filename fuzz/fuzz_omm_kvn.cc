// An OMM KVN file of arbitrary bytes, in pieces, through the reader and the
// entry's set.
#include "omm_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tleconv::fuzzing::readAll(tleconv::ElementFileKind::kKvn, data, size);
  return 0;
}
