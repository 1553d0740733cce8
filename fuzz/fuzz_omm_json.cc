// The JSON reader of OMM files on arbitrary bytes (see omm_reader_fuzz.h).
#include "omm_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tleconv::fuzzing::checkReader(tleconv::makeJsonOmmReader, data, size);
}
