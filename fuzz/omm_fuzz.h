// What every OMM fuzz target checks on arbitrary bytes: the reader ends,
// cleanly or with error 62 (7 only when memory runs out); the blocks the bytes
// come in change nothing; no value is longer than the reader keeps; and every
// entry turns into a set whose every text has the width a line gives it and
// whose record is whole.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/extended.h"
#include "convert/record_writer.h"
#include "omm/block_byte_source.h"
#include "omm/omm_element_set.h"
#include "omm/omm_reader.h"

namespace tleconv::fuzzing {

inline void check(bool holds) {
  if (!holds) std::abort();
}

inline void checkSet(bool accepted, const ElementSet& set) {
  check(set.nameLine.size() <= kMaxNameLineLength);
  if (!accepted) return;
  check(set.checksumOk);
  check(set.recordName.size() <= 14 && set.recordName == std::string_view(set.nameLine).substr(0, 14));
  check(set.catalogText.size() >= 5 && set.catalogText.size() <= 9);
  check(set.epochText.size() == 14 || set.epochText.size() == 15);
  check(set.decayText.size() == 10 && set.elementSetText.size() == 4 && set.inclinationText.size() == 8);
  check(set.nodeText.size() == 8 && set.eccentricityText.size() == 7 && set.perigeeText.size() == 8);
  check(set.anomalyText.size() == 8 && set.motionText.size() == 11 && set.revText.size() == 5);
  check(set.motion > 0 && set.motion < 100 && set.eccentricity >= 0 && set.eccentricity < 1);
  // Every value fits its picture: no line after the name has an overflow
  // mark.
  const Text record = recordText(set);
  check(record.find('%', record.find("\r\n")) == std::string::npos);
  std::size_t lineEnds = 0;
  for (std::size_t at = 0; (at = record.find("\r\n", at)) != std::string::npos; at += 2) ++lineEnds;
  check(lineEnds == 14 && record.ends_with("\r\n\r\n"));
}

struct Outcome {
  std::vector<testing::EntryTexts> entries;
  int error = 0;
};

// Every entry of the bytes given in blocks of `block` bytes, each made into
// a set and checked.
inline Outcome readAll(const testing::ReaderFactory& make, const std::string& bytes, std::size_t block,
                       std::size_t longestValue) {
  testing::BlockByteSource source(bytes, block);
  Outcome outcome;
  ElementSet set;
  resetFloatState();
  try {
    const auto reader = make(source);
    OmmEntry entry;
    while (reader->nextEntry(entry)) {
      outcome.entries.push_back(testing::textsOf(entry));
      for (const std::string& text : outcome.entries.back()) check(text.size() <= longestValue);
      try {
        checkSet(ommElementSet(entry, set), set);
      } catch (const RaisedError&) {
        std::abort();  // an entry is accepted or rejected, never raises
      }
    }
  } catch (const RaisedError& error) {
    outcome.error = error.number();
  }
  check(outcome.error == 0 || outcome.error == kInputPastEnd || outcome.error == kOutOfMemory);
  check(pendingFloatError() == 0);
  resetFloatState();
  return outcome;
}

// Reads the bytes in one block and in small ones (the first byte chooses
// their size), which must give the same entries and the same end; and in
// two steps, entries taken whole and read later as the set makers read
// them, which must give what reading them at once gives.
inline int checkReader(const testing::ReaderFactory& make, const std::uint8_t* data, std::size_t size,
                       std::size_t longestValue = SIZE_MAX) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = readAll(make, bytes, 65536, longestValue);
  const std::size_t block = size == 0 ? 1 : 1 + data[0] % 13;
  const Outcome small = readAll(make, bytes, block, longestValue);
  check(whole.error == small.error && whole.entries == small.entries);
  constexpr int kMostEntries = 1 << 30;
  for (const std::size_t blockSize : {std::size_t{65536}, block}) {
    const std::string read = testing::entriesOf(make, bytes, blockSize, kMostEntries);
    check(testing::takenEntriesOf(make, bytes, blockSize, 1 + size % 5, kMostEntries).shown == read);
  }
  return 0;
}

}  // namespace tleconv::fuzzing
