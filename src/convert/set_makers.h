// The set makers: threads that make the sets a reader keeps pending and put
// their records, while the thread that converts reads on and writes.
//
// The converting thread reads the sets in batches, in the file's order, and
// hands each batch to a maker; it takes the made sets back in the same
// order. Every read, every screen and every file write stays on the
// converting thread; a maker only computes (it cuts a set, stores its values
// and puts its record's bytes), so whatever the makers do, the records reach
// the file in the file's order, as whole records, and a fault comes out at
// its own set, after every set before it.
//
// Thread contract: the makers take no signal (the program's signals are
// handled on the main thread), compute with a 64-bit significand, and touch
// only the batch they were handed and the reader's places of that batch
// (SetReader::makePending). The converting thread touches a batch only
// before handing it over and after taking it back; the hand-over is under
// one lock. The makers stop and are joined when the SetMakers ends, also
// when an error leaves the pass: a maker never waits for anything but the
// lock, so the join is prompt.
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

// How many makers a pass of this machine starts: 0 (the sets are made one by
// one on the converting thread) when it has a single processor.
unsigned setMakerCount();

class SetMakers {
 public:
  // Sets read at a time: few enough that a batch is quickly made, enough
  // that handing it over costs little per set.
  static constexpr std::size_t kBatchSets = 256;

  // Starts `makers` threads (at least 1) for the reader, which must not have
  // been read yet.
  SetMakers(SetReader& reader, unsigned makers);
  ~SetMakers();
  SetMakers(const SetMakers&) = delete;
  SetMakers& operator=(const SetMakers&) = delete;

  // The next set in the file's order: kEndOfInput, kRejected (`set` has its
  // name) or kAccepted (`set` is the whole set and `record` its record's
  // bytes). Both stay valid until the next call. An error that reading or
  // making the set raised comes out here, with the place it was raised at;
  // once one has, no further call may be made.
  SetKind next(const ElementSet*& set, std::string_view& record);

 private:
  struct Batch;

  // Stops the makers and waits for them to end.
  void stop() noexcept;
  // Reads the next batch from the reader and hands it over.
  void readBatch(Batch& batch);
  // A maker: takes the batches handed over, in order, until stopped.
  void make();
  void makeBatch(Batch& batch);

  SetReader& reader_;
  std::vector<std::unique_ptr<Batch>> batches_;  // a ring, used in turn
  std::size_t nextRead_ = 0;                     // the batch read next
  std::size_t nextTaken_ = 0;                    // the batch taken back next
  std::size_t inHand_ = 0;                       // sets of the taken batch already given
  bool inputDone_ = false;                       // the end of the input or a read fault met

  std::mutex lock_;
  std::condition_variable handedOver_;  // a batch waits for a maker, or the makers stop
  std::condition_variable made_;        // a batch is made
  std::size_t nextMade_ = 0;            // the batch a maker takes next
  std::size_t readCount_ = 0;           // batches handed over so far
  bool stopping_ = false;
  std::vector<std::thread> makers_;
};

}  // namespace tleconv
