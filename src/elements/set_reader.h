// What every reader of an element file gives: one set at a time, whatever the
// file's format (two-line sets, or the same elements as OMM).
#pragma once

namespace tleconv {

struct ElementSet;

enum class SetKind {
  kEndOfInput,  // no further set
  kRejected,    // the set cannot be converted; only nameLine is set (and, for a two-line set, catalogText)
  kAccepted,    // every field is set; checksumOk tells about the check digits
};

// The sets of one input, one call at a time.
class SetReader {
 public:
  virtual ~SetReader() = default;
  // Reads the next set into `set`. An error raised on the way abandons the
  // set in progress; the sets given before it stay given.
  virtual SetKind nextElementSet(ElementSet& set) = 0;
};

}  // namespace tleconv
