#include "convert/set_makers.h"

#include <algorithm>

#include "base/errors.h"
#include "base/thread_signals.h"
#include "base/x87_precision.h"
#include "convert/conversion_pass.h"
#include "convert/record_writer.h"

namespace tleconv {
namespace {

// The most makers a pass starts. With the reading thread and the
// converting thread, a pass keeps to four processors; the two makers are
// then what a two-line file waits for, and about as busy as the reading
// thread of an OMM file.
constexpr unsigned kMostMakers = 2;

}  // namespace

unsigned setMakerCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors <= 1) return 0;
  return std::min(kMostMakers, processors - 1);
}

struct SetMakers::Batch {
  Batch(std::size_t firstPlace, std::size_t sets)
      : firstPlace(firstPlace),
        kinds(sets),
        checksumOk(sets),
        names(sets),
        recordBegins(sets),
        recordEnds(sets),
        // Records are put one after the other; each takes at most
        // kMaxRecordBytes, so a batch's records always fit. Only the bytes
        // used are ever touched.
        bytes(new char[sets * kMaxRecordBytes]),
        faultAt(sets) {}

  const std::size_t firstPlace;  // the reader's place of the batch's first set
  std::size_t count = 0;         // sets read into the batch
  // What the converting thread takes of each set, side by side: the sets
  // themselves are made on each thread's own set, which stays in that
  // thread's cache, and only a rejected set's or a marked set's name is
  // kept (a set accepted with matching check digits needs none).
  std::vector<SetKind> kinds;  // as read (kRejected or kPending), then as made
  std::vector<char> checksumOk;
  std::vector<Text> names;
  std::vector<std::size_t> recordBegins;
  std::vector<std::size_t> recordEnds;
  std::unique_ptr<char[]> bytes;

  // The first fault of making a set (none: the batch's size), and the
  // place it counts at.
  std::size_t faultAt;
  std::exception_ptr fault;
  int faultPlace = 0;
  // A fault of reading, after the batch's sets.
  std::exception_ptr readFault;

  bool made = false;  // under the lock
};

SetMakers::SetMakers(SetReader& reader, unsigned makers)
    : reader_(reader), batchSets_(std::max<std::size_t>(reader.setsPerBatch(), 1)) {
  makers = std::max(makers, 1U);
  // The sets under way are those of a batch of kSetsPerBatch for each
  // maker, one for the reading thread to read or make, one read ahead, one
  // for the converting thread to take back and one for it to make while it
  // waits. A reader with smaller batches has more of them in the ring, in
  // the same room: a thread that makes a batch in another's stead then holds
  // up the batches after it for less time.
  const std::size_t ring = std::max<std::size_t>((makers + 4) * SetReader::kSetsPerBatch / batchSets_, makers + 4);
  reader_.keepPlaces(ring * batchSets_);
  for (std::size_t i = 0; i < ring; ++i) batches_.push_back(std::make_unique<Batch>(i * batchSets_, batchSets_));
  for (unsigned i = 0; i < makers + 2; ++i) makings_.push_back(reader_.newMaking());
  makers_.reserve(makers);
  try {
    for (unsigned i = 0; i < makers; ++i) {
      SetMaking* const making = makings_[i + 1].get();
      startWithoutSignals([this, making] { makers_.emplace_back([this, making] { make(making); }); });
    }
    startWithoutSignals([this] { reading_ = std::thread([this] { read(); }); });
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
  freed_.notify_all();
  handedOver_.notify_all();
  if (reading_.joinable()) reading_.join();
  for (std::thread& maker : makers_) {
    if (maker.joinable()) maker.join();
  }
  makers_.clear();
}

namespace {

// Raises a fault of another thread here, counting at the place given.
[[noreturn]] void raiseAt(const std::exception_ptr& fault, int place) {
  setErrorPlace(place);
  try {
    std::rethrow_exception(fault);
  } catch (const RaisedError& error) {
    throw error.atPlace(place);
  }
}

}  // namespace

MadeSet SetMakers::next() {
  const std::size_t ring = batches_.size();
  for (;;) {
    Batch& batch = *batches_[takenCount_ % ring];
    if (inHand_ == 0) {
      std::unique_lock<std::mutex> hold(lock_);
      while (!batch.made && !(inputDone_ && takenCount_ == readCount_)) {
        if (stopping_ || nextMade_ == readCount_) {
          made_.wait(hold);
          continue;
        }
        // The batch is still being made, and a later one waits for a maker:
        // this thread makes that one meanwhile.
        hold.unlock();
        makeWaitingBatch(converting_, makings_.back().get());
        hold.lock();
      }
      if (!batch.made) return {};
    }
    if (inHand_ < batch.count) {
      const std::size_t i = inHand_++;
      if (i == batch.faultAt) raiseAt(batch.fault, batch.faultPlace);
      MadeSet made{batch.kinds[i], true, i + 1 == batch.count, {}, {}};
      if (made.kind == SetKind::kAccepted) {
        made.checksumOk = batch.checksumOk[i] != 0;
        made.record =
            std::string_view(batch.bytes.get() + batch.recordBegins[i], batch.recordEnds[i] - batch.recordBegins[i]);
      }
      if (!made.checksumOk || made.kind == SetKind::kRejected) made.nameLine = batch.names[i];
      return made;
    }
    // The batch is used up: the fault that ended the reading, if any, comes
    // after its sets, at the reading's place.
    if (batch.readFault) raiseAt(batch.readFault, kPlaceReadSet);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      batch.made = false;
      ++takenCount_;
    }
    freed_.notify_one();
    inHand_ = 0;
  }
}

void SetMakers::read() {
  useExtendedPrecision();
  const std::size_t ring = batches_.size();
  ElementSet set;                                  // a rejected set's name, on its way to the batch
  ElementSet making;                               // each set of a batch this thread makes
  SetMaking* const ownMaking = makings_[0].get();  // what this thread keeps
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      // The batch read into was taken back and freed: the converting thread
      // is done with it. Until one is, this thread makes a batch that waits
      // for a maker, if one does.
      freed_.wait(hold, [&] { return stopping_ || readCount_ - takenCount_ < ring || nextMade_ < readCount_; });
      if (stopping_) return;
      if (readCount_ - takenCount_ == ring) {
        hold.unlock();
        makeWaitingBatch(making, ownMaking);
        continue;
      }
      batch = batches_[readCount_ % ring].get();
    }
    const bool ended = readBatch(*batch, set);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      ++readCount_;
      inputDone_ = ended;
    }
    handedOver_.notify_one();
    if (ended) {
      made_.notify_all();  // a converting thread waiting past the last batch sees the end
      // The batches read and not yet taken by a maker are made here too.
      while (makeWaitingBatch(making, ownMaking)) {
      }
      return;
    }
  }
}

bool SetMakers::makeWaitingBatch(ElementSet& set, SetMaking* making) {
  Batch* batch = nullptr;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (stopping_ || nextMade_ == readCount_) return false;
    batch = takeHandedOver();
  }
  makeTaken(*batch, set, making);
  return true;
}

SetMakers::Batch* SetMakers::takeHandedOver() {
  Batch* const batch = batches_[nextMade_ % batches_.size()].get();
  ++nextMade_;
  return batch;
}

void SetMakers::makeTaken(Batch& batch, ElementSet& set, SetMaking* making) {
  makeBatch(batch, set, making);
  {
    const std::lock_guard<std::mutex> hold(lock_);
    batch.made = true;
  }
  made_.notify_all();
}

bool SetMakers::readBatch(Batch& batch, ElementSet& set) {
  batch.count = 0;
  batch.faultAt = batchSets_;
  batch.fault = nullptr;
  batch.readFault = nullptr;
  for (std::size_t i = 0; i < batchSets_; ++i) {
    SetKind kind;
    try {
      kind = reader_.readPending(batch.firstPlace + i, set);
    } catch (...) {
      batch.readFault = std::current_exception();
      resetFloatState();
      return true;
    }
    if (kind == SetKind::kEndOfInput) return true;
    if (kind == SetKind::kRejected) batch.names[i] = set.nameLine;
    batch.kinds[i] = kind;
    ++batch.count;
  }
  return false;
}

void SetMakers::make(SetMaking* making) {
  useExtendedPrecision();
  ElementSet set;  // each set of a batch in turn
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      handedOver_.wait(hold, [&] { return stopping_ || nextMade_ < readCount_; });
      if (stopping_) return;
      batch = takeHandedOver();
    }
    makeTaken(*batch, set, making);
  }
}

void SetMakers::makeBatch(Batch& batch, ElementSet& set, SetMaking* making) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < batch.count; ++i) {
    if (batch.kinds[i] != SetKind::kPending) continue;
    int place = kPlaceReadSet;
    try {
      const SetKind kind = reader_.makePending(batch.firstPlace + i, set, making);
      batch.kinds[i] = kind;
      if (kind == SetKind::kAccepted) {
        place = kPlaceWriteRecord;
        char* const begin = batch.bytes.get() + used;
        const char* const end = putRecord(begin, set);
        batch.recordBegins[i] = used;
        used += static_cast<std::size_t>(end - begin);
        batch.recordEnds[i] = used;
        batch.checksumOk[i] = set.checksumOk;
        if (set.checksumOk) continue;
      }
      batch.names[i] = set.nameLine;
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
