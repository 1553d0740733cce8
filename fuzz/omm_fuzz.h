// What every OMM fuzz target checks: entries read from arbitrary bytes turn
// into sets whose every text has the width a line gives it and whose record
// is whole; the only error is 62, a file malformed as a whole.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "convert/record_writer.h"
#include "elements/byte_source.h"
#include "elements/omm_element_set.h"

namespace tleconv::fuzzing {

// The bytes in pieces of a size the input chooses (its first byte), as a
// channel's blocks might come.
class PiecesOf : public ByteSource {
 public:
  PiecesOf(std::string_view bytes, std::size_t size) : bytes_(bytes), size_(size == 0 ? 1 : size) {}
  std::string_view nextBytes() override {
    const std::string_view piece = bytes_.substr(0, size_);
    bytes_.remove_prefix(piece.size());
    return piece;
  }

 private:
  std::string_view bytes_;
  std::size_t size_;
};

inline void check(bool holds) {
  if (!holds) std::abort();
}

inline void checkSet(SetKind kind, const ElementSet& set) {
  check(set.nameLine.size() <= kMaxNameLineLength);
  if (kind != SetKind::kAccepted) return;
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

// Reads every set of an OMM file of the kind; 62 is the only error.
inline void readAll(ElementFileKind kind, ByteSource& source) {
  resetFloatState();
  try {
    OmmSetReader reader(kind, source);
    ElementSet set;
    for (int sets = 0;; ++sets) {
      const SetKind result = reader.nextElementSet(set);
      if (result == SetKind::kEndOfInput) break;
      checkSet(result, set);
    }
  } catch (const RaisedError& error) {
    check(error.number() == kInputPastEnd);
  }
  check(pendingFloatError() == 0);
  resetFloatState();
}

// The input's first byte chooses the piece size; the rest is the file.
inline void readAll(ElementFileKind kind, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  PiecesOf source(bytes, data[0]);
  readAll(kind, source);
}

}  // namespace tleconv::fuzzing
