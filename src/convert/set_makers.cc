#include "convert/set_makers.h"

#include <algorithm>

#include "base/errors.h"
#include "base/thread_signals.h"
#include "base/x87_precision.h"
#include "convert/conversion_pass.h"
#include "convert/record_writer.h"

namespace tleconv {
namespace {

// The most makers a pass starts. The converting thread reads, writes and
// redraws the count for every set, which takes it about a fifth of what
// making the set and its record takes, so two makers keep it busy on
// two-line files and more would mostly wait for it.
constexpr unsigned kMostMakers = 2;

constexpr std::size_t kNoFault = SetMakers::kBatchSets;

}  // namespace

unsigned setMakerCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors <= 1) return 0;
  return std::min(kMostMakers, processors - 1);
}

struct SetMakers::Batch {
  explicit Batch(std::size_t firstPlace)
      : firstPlace(firstPlace),
        kinds(kBatchSets),
        sets(kBatchSets),
        recordBegins(kBatchSets),
        recordEnds(kBatchSets),
        // Records are put one after the other; each takes at most
        // kMaxRecordBytes, so a batch's records always fit. Only the bytes
        // used are ever touched.
        bytes(new char[kBatchSets * kMaxRecordBytes]) {}

  const std::size_t firstPlace;  // the reader's place of the batch's first set
  std::size_t count = 0;         // sets read into the batch
  std::vector<SetKind> kinds;    // as read (kRejected or kPending), then as made
  std::vector<ElementSet> sets;
  std::vector<std::size_t> recordBegins;
  std::vector<std::size_t> recordEnds;
  std::unique_ptr<char[]> bytes;

  // The first fault of making a set, and the place it counts at.
  std::size_t faultAt = kNoFault;
  std::exception_ptr fault;
  int faultPlace = 0;
  // A fault of reading, after the batch's sets.
  std::exception_ptr readFault;

  bool made = false;  // under the lock
};

SetMakers::SetMakers(SetReader& reader, unsigned makers) : reader_(reader) {
  makers = std::max(makers, 1U);
  // One batch more than there are makers: the converting thread reads one
  // while each maker makes one, and the batch taken back is the oldest.
  const std::size_t ring = makers + 1;
  reader_.keepPlaces(ring * kBatchSets);
  for (std::size_t i = 0; i < ring; ++i) batches_.push_back(std::make_unique<Batch>(i * kBatchSets));
  makers_.reserve(makers);
  try {
    for (unsigned i = 0; i < makers; ++i) {
      startWithoutSignals([this] { makers_.emplace_back([this] { make(); }); });
    }
  } catch (...) {
    stop();
    throw;
  }
}

SetMakers::~SetMakers() { stop(); }

void SetMakers::stop() noexcept {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  handedOver_.notify_all();
  for (std::thread& maker : makers_) {
    if (maker.joinable()) maker.join();
  }
  makers_.clear();
}

SetKind SetMakers::next(const ElementSet*& set, std::string_view& record) {
  const std::size_t ring = batches_.size();
  for (;;) {
    // Read ahead into every batch that is free.
    while (!inputDone_ && nextRead_ - nextTaken_ < ring) readBatch(*batches_[nextRead_ % ring]);
    if (nextTaken_ == nextRead_) return SetKind::kEndOfInput;

    Batch& batch = *batches_[nextTaken_ % ring];
    if (inHand_ == 0) {
      std::unique_lock<std::mutex> hold(lock_);
      made_.wait(hold, [&] { return batch.made; });
    }
    if (inHand_ < batch.count) {
      const std::size_t i = inHand_++;
      if (i == batch.faultAt) {
        setErrorPlace(batch.faultPlace);
        try {
          std::rethrow_exception(batch.fault);
        } catch (const RaisedError& error) {
          throw RaisedError(error.number(), batch.faultPlace);
        }
      }
      set = &batch.sets[i];
      if (batch.kinds[i] == SetKind::kAccepted) {
        record = std::string_view(batch.bytes.get() + batch.recordBegins[i], batch.recordEnds[i] - batch.recordBegins[i]);
      }
      return batch.kinds[i];
    }
    // The batch is used up: the fault that ended the reading, if any, comes
    // after its sets.
    if (batch.readFault) std::rethrow_exception(batch.readFault);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      batch.made = false;
    }
    ++nextTaken_;
    inHand_ = 0;
  }
}

void SetMakers::readBatch(Batch& batch) {
  batch.count = 0;
  batch.faultAt = kNoFault;
  batch.fault = nullptr;
  batch.readFault = nullptr;
  for (std::size_t i = 0; i < kBatchSets; ++i) {
    SetKind kind;
    try {
      kind = reader_.readPending(batch.firstPlace + i, batch.sets[i]);
    } catch (...) {
      batch.readFault = std::current_exception();
      inputDone_ = true;
      break;
    }
    if (kind == SetKind::kEndOfInput) {
      inputDone_ = true;
      break;
    }
    batch.kinds[i] = kind;
    ++batch.count;
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ++readCount_;
  }
  handedOver_.notify_one();
  ++nextRead_;
}

void SetMakers::make() {
  useExtendedPrecision();
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      handedOver_.wait(hold, [&] { return stopping_ || nextMade_ < readCount_; });
      if (stopping_) return;
      batch = batches_[nextMade_ % batches_.size()].get();
      ++nextMade_;
    }
    makeBatch(*batch);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      batch->made = true;
    }
    made_.notify_all();
  }
}

void SetMakers::makeBatch(Batch& batch) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < batch.count; ++i) {
    if (batch.kinds[i] != SetKind::kPending) continue;
    int place = kPlaceReadSet;
    try {
      batch.kinds[i] = reader_.makePending(batch.firstPlace + i, batch.sets[i]);
      if (batch.kinds[i] != SetKind::kAccepted) continue;
      place = kPlaceWriteRecord;
      char* const begin = batch.bytes.get() + used;
      const char* const end = putRecord(begin, batch.sets[i]);
      batch.recordBegins[i] = used;
      used += static_cast<std::size_t>(end - begin);
      batch.recordEnds[i] = used;
    } catch (...) {
      // The sets after a fault are never given: the pass ends at it.
      batch.faultAt = i;
      batch.fault = std::current_exception();
      batch.faultPlace = place;
      resetFloatState();
      return;
    }
  }
}

}  // namespace tleconv
