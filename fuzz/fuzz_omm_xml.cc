// The XML reader of OMM files on arbitrary bytes (see omm_reader_fuzz.h); no
// value it gives is longer than the reader keeps.
#include "omm_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tleconv::fuzzing::checkReader(tleconv::makeXmlOmmReader, data, size, 64 * 1024);
}
