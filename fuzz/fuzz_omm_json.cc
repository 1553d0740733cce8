// The JSON reader of OMM files on arbitrary bytes (see omm_fuzz.h); it holds
// the whole document, so its values keep their length.
#include "omm_fuzz.h"

#include "omm/json/omm_json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tleconv::fuzzing::checkReader(tleconv::makeJsonOmmReader, data, size);
}
