// The KVN reader of OMM files on arbitrary bytes (see omm_fuzz.h), and the
// same reader by its general steps alone, which must give the same entries
// and the same end.
#include "omm_fuzz.h"

#include "omm/kvn/omm_kvn_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tleconv;
  constexpr std::size_t kLongest = kKeptValueLength + 64;
  fuzzing::checkReader(makeKvnOmmReader, data, size, kLongest);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t block = size == 0 ? 1 : 1 + data[0] % 97;
  const fuzzing::Outcome shortcut = fuzzing::readAll(makeKvnOmmReader, bytes, block, kLongest);
  const fuzzing::Outcome steps = fuzzing::readAll(makeKvnOmmReaderInSteps, bytes, block, kLongest);
  fuzzing::check(shortcut.error == steps.error && shortcut.entries == steps.entries);
  return 0;
}
