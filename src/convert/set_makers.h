// The set makers: threads that read a file's sets and make them (cut them,
// store their values, put their records' bytes) while the thread that
// converts writes the records and redraws the screen.
//
// A reading thread reads the sets in batches, in the file's order, and hands
// each batch to a maker; the converting thread takes the made sets back in
// the same order. Every screen and every write of AMSAT.ITK stays on the
// converting thread, and a maker only computes, so whatever the threads do,
// the records reach the file in the file's order, as whole records, and a
// fault comes out at its own set, after every set before it.
//
// Thread contract: the reading thread alone reads the input (the reader's
// readPending, and whatever the reader starts); a maker touches only the
// batch it was handed and the reader's places of that batch
// (SetReader::makePending), and so does the reading thread while it makes a
// batch in a maker's stead, and the converting thread while it waits for a
// batch still being made; the converting thread touches a made batch only
// after it is made, until it gives it back to be read into again. A batch
// changes hands under one lock. None of these threads but the converting
// one takes a signal (the program's signals are handled on the main thread,
// which converts; a batch it makes holds no record the ending flush could
// see), and each computes with a 64-bit significand. The threads stop and
// are joined when the SetMakers ends, also when an error leaves the pass:
// the reading thread ends the read it is in (a stored file's, which never
// waits for a producer), a maker the batch it makes, so the join is prompt.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "elements/element_set.h"
#include "elements/set_reader.h"

namespace tleconv {

// How many makers a pass of this machine starts: 0 (the sets are read and
// made one by one on the converting thread) when it has a single processor.
unsigned setMakerCount();

// A set as the converting thread takes it: what its message and its count
// need, and its record's bytes.
struct MadeSet {
  SetKind kind = SetKind::kEndOfInput;
  bool checksumOk = true;     // kAccepted: whether both check digits match
  bool lastOfBatch = false;   // the last set of its batch (see SetMakers::next)
  std::string_view nameLine;  // the name the set goes by, for its red message:
                              // kRejected, or !checksumOk
  std::string_view record;    // kAccepted: the record's bytes
};

class SetMakers {
 public:
  // Starts the reading thread and `makers` makers (at least 1) for the
  // reader, which must not have been read yet.
  SetMakers(SetReader& reader, unsigned makers);
  ~SetMakers();
  SetMakers(const SetMakers&) = delete;
  SetMakers& operator=(const SetMakers&) = delete;

  // The next set in the file's order: kEndOfInput, kRejected (with its
  // name) or kAccepted (whether its check digits match, its name when they
  // do not, and its record). The records of a batch's sets lie one after
  // the other, and they and the names stay where they are until the call
  // after the batch's last set, which gives the batch back to be read
  // into. An error that reading or making the set raised comes out here,
  // with the place it was raised at; once one has, no further call may be
  // made. While the batch of the next set is still being made, the calling
  // thread makes a batch that waits for a maker, if one does, as a maker
  // would.
  MadeSet next();

 private:
  struct Batch;

  // Stops the threads and waits for them to end.
  void stop() noexcept;
  // The reading thread: reads batch after batch into the ring as it frees,
  // until the end of the input, a read fault or a stop; while the ring is
  // full, and after the end, it makes the batches that wait for a maker.
  void read();
  // Reads a batch from the reader; true when the input ended in it (its end
  // or a read fault).
  bool readBatch(Batch& batch, ElementSet& set);
  // A maker: takes the batches handed over, in order, until stopped, making
  // them with what it keeps (`making`, its own).
  void make(SetMaking* making);
  // Takes the next batch handed over and makes it, as a maker would; false
  // when none waits (or the threads stop).
  bool makeWaitingBatch(ElementSet& set, SetMaking* making);
  // The next batch handed over, taken to be made; with the lock held, when
  // one waits.
  Batch* takeHandedOver();
  // Makes a taken batch and tells the converting thread it is made.
  void makeTaken(Batch& batch, ElementSet& set, SetMaking* making);
  void makeBatch(Batch& batch, ElementSet& set, SetMaking* making);

  SetReader& reader_;
  const std::size_t batchSets_;                  // the reader's sets per batch
  std::vector<std::unique_ptr<Batch>> batches_;  // a ring, used in turn
  // What each thread that makes keeps for the reader: the reading thread's
  // first, then each maker's, then the converting thread's.
  std::vector<std::unique_ptr<SetMaking>> makings_;
  ElementSet converting_;   // each set of a batch the converting thread makes
  std::size_t inHand_ = 0;  // sets of the batch being taken already given

  std::mutex lock_;
  std::condition_variable freed_;       // a batch is free to be read into, or the threads stop
  std::condition_variable handedOver_;  // a batch waits for a maker, or the threads stop
  std::condition_variable made_;        // a batch is made, or the input ended
  std::size_t readCount_ = 0;           // batches read so far
  std::size_t nextMade_ = 0;            // the batch a maker takes next
  std::size_t takenCount_ = 0;          // batches taken back and freed so far
  bool inputDone_ = false;              // the end of the input or a read fault met
  bool stopping_ = false;
  std::thread reading_;
  std::vector<std::thread> makers_;
};

}  // namespace tleconv
