// What every reader of an element file gives: one set at a time, whatever the
// file's format (two-line sets, or the same elements as OMM).
#pragma once

#include <cstddef>
#include <memory>

namespace tleconv {

struct ElementSet;

enum class SetKind {
  kEndOfInput,  // no further set
  kRejected,    // the set cannot be converted; only nameLine is set (and, for a two-line set, catalogText)
  kAccepted,    // every field is set; checksumOk tells about the check digits
  kPending,     // read and kept by the reader, waiting to be made (readPending only)
};

// What one thread that makes sets keeps from set to set for its reader (a
// parser and its buffers): made by the reader for each such thread, and used
// by that thread alone.
class SetMaking {
 public:
  virtual ~SetMaking() = default;
};

// The sets of one input. A reader gives them one call at a time, or in two
// steps, so that the sets read in order on one thread can be made (cut,
// checked, their values stored) on others: readPending keeps the next set as
// read in one of the reader's places, and makePending makes the set of a
// place. Reading never waits for making, and sets of different places may be
// made at once, on different threads, while other places are read.
class SetReader {
 public:
  virtual ~SetReader() = default;

  // Sets read at a time by the threads that make sets (one batch): few
  // enough that a batch is quickly made, enough that handing it over costs
  // little per set. A reader whose sets cost more to make reads fewer at a
  // time (setsPerBatch).
  static constexpr std::size_t kSetsPerBatch = 512;
  virtual std::size_t setsPerBatch() const { return kSetsPerBatch; }

  // Reads the next set and makes it into `set`. An error raised on the way
  // abandons the set in progress; the sets given before it stay given.
  SetKind nextElementSet(ElementSet& set);

  // Keeps `count` places for pending sets, numbered from 0; before the first
  // read only.
  virtual void keepPlaces(std::size_t count) = 0;
  // Reads the next set into the place, in the file's order, on the thread
  // that reads: kEndOfInput; kRejected when the reading alone rejects it (as
  // for nextElementSet, `set` then has its name); kPending when the set
  // waits in the place to be made. Errors of the reading (the input's, a
  // file malformed from here on) are raised here.
  virtual SetKind readPending(std::size_t place, ElementSet& set) = 0;
  // What a thread that makes sets keeps for makePending; null when the
  // reader needs nothing kept.
  virtual std::unique_ptr<SetMaking> newMaking() { return nullptr; }
  // Makes the set pending in the place into `set`: kAccepted or kRejected,
  // as nextElementSet gives them, with what this thread keeps (newMaking's).
  // Errors of making it (a value too large for its precision, for some
  // readers a malformed file) are raised here, on the making thread. The
  // place is free for the next read once this returns.
  virtual SetKind makePending(std::size_t place, ElementSet& set, SetMaking* making) = 0;

 private:
  bool placeKept_ = false;
  std::unique_ptr<SetMaking> making_;  // nextElementSet's
};

}  // namespace tleconv
