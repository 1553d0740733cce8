// The XML reader of OMM files on arbitrary bytes (see omm_fuzz.h).
#include "omm_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tleconv::fuzzing::checkReader(tleconv::makeXmlOmmReader, data, size, tleconv::kKeptValueLength);
}
