// The KVN reader of OMM files on arbitrary bytes (see omm_fuzz.h).
#include "omm_fuzz.h"

#include "omm/kvn/omm_kvn_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tleconv::fuzzing::checkReader(tleconv::makeKvnOmmReader, data, size, tleconv::kKeptValueLength + 64);
}
