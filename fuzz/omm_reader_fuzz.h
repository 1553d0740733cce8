// What every OMM reader must hold to on arbitrary bytes: it ends, cleanly or
// with error 62 (7 only when memory runs out); the blocks the bytes come in
// change nothing; every entry it gives can be made into a set without
// raising anything.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/errors.h"
#include "elements/block_byte_source.h"
#include "elements/element_set.h"
#include "elements/omm_element_set.h"
#include "elements/omm_reader.h"

namespace tleconv::fuzzing {

struct Outcome {
  std::vector<testing::EntryTexts> entries;
  int error = 0;
};

inline Outcome readAll(const testing::ReaderFactory& make, const std::string& bytes, std::size_t block,
                       std::size_t longestValue) {
  testing::BlockByteSource source(bytes, block);
  Outcome outcome;
  LineWindow window;
  ElementSet set;
  try {
    const auto reader = make(source);
    OmmEntry entry;
    while (reader->nextEntry(entry)) {
      outcome.entries.push_back(testing::textsOf(entry));
      for (const std::string& text : outcome.entries.back()) {
        if (text.size() > longestValue) std::abort();
      }
      try {
        ommElementSet(entry, window, set);
      } catch (const RaisedError&) {
        std::abort();
      }
    }
  } catch (const RaisedError& error) {
    outcome.error = error.number();
  }
  if (outcome.error != 0 && outcome.error != kInputPastEnd && outcome.error != kOutOfMemory) std::abort();
  return outcome;
}

// Reads the bytes in one block and in small ones (the first byte chooses
// their size); no value may be longer than `longestValue`.
inline int checkReader(const testing::ReaderFactory& make, const std::uint8_t* data, std::size_t size,
                       std::size_t longestValue = SIZE_MAX) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = readAll(make, bytes, 65536, longestValue);
  const std::size_t block = size == 0 ? 1 : 1 + data[0] % 13;
  const Outcome small = readAll(make, bytes, block, longestValue);
  if (whole.error != small.error || whole.entries != small.entries) std::abort();
  return 0;
}

}  // namespace tleconv::fuzzing
