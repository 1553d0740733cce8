#include "convert/set_makers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "convert/conversion_pass.h"
#include "convert/record_writer.h"
#include "support/element_fixtures.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::kIssName;
using ::tleconv::testing::patched;

// Pieces from a list; the piece at `failAt` raises `failure` instead.
class Pieces : public FieldSource {
 public:
  explicit Pieces(std::vector<std::string> pieces, std::size_t failAt = SIZE_MAX, int failure = 0)
      : pieces_(std::move(pieces)), failAt_(failAt), failure_(failure) {}
  void nextField(Text& piece) override {
    if (next_ == failAt_) raiseError(failure_);
    piece = pieces_.at(next_++);
  }
  bool exhausted() override { return next_ >= pieces_.size(); }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  std::size_t failAt_;
  int failure_;
};

// A file of `sets` sets, each its own (its element set and revolution
// numbers count up), with rejected sets, sets with a wrong check digit and
// text between sets scattered through it. The set at `overflowAt` holds an
// inclination too large for double precision.
std::vector<std::string> mixedSets(int sets, int overflowAt = -1) {
  std::vector<std::string> pieces;
  for (int i = 0; i < sets; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i % 10000);
    std::string line1 = patched(kIssLine1, 65, number);
    std::snprintf(number, sizeof number, "%05d", i % 100000);
    std::string line2 = patched(kIssLine2, 64, number);
    if (i == overflowAt) line2 = patched(line2, 9, "999E306_");
    if (i % 13 == 0) pieces.push_back("text between sets");
    if (i % 7 == 3 && i != overflowAt) line2 += "  ";           // rejected: 71 characters
    if (i % 11 == 5) line1[68] = line1[68] == '0' ? '1' : '0';  // a wrong check digit
    pieces.push_back(kIssName + " " + std::to_string(i));
    pieces.push_back(line1);
    pieces.push_back(line2);
  }
  return pieces;
}

// What the pass takes of a set: its name only where a red message shows it.
struct Taken {
  SetKind kind;
  std::string nameLine;
  bool checksumOk;
  std::string record;
  friend bool operator==(const Taken&, const Taken&) = default;
};

// The sets read and made one by one, on this thread, up to the first error.
std::vector<Taken> oneByOne(const std::vector<std::string>& pieces) {
  Pieces source(pieces);
  ElementSetReader reader(source);
  std::vector<Taken> taken;
  ElementSet set;
  try {
    for (SetKind kind; (kind = reader.nextElementSet(set)) != SetKind::kEndOfInput;) {
      const bool accepted = kind == SetKind::kAccepted;
      const bool named = !accepted || !set.checksumOk;
      taken.push_back({kind, named ? set.nameLine : "", accepted && set.checksumOk, accepted ? recordText(set) : ""});
    }
  } catch (const RaisedError&) {
    resetFloatState();
  }
  return taken;
}

// The sets through the makers, and the error that ended them (number and
// place), if any.
struct ThroughMakers {
  std::vector<Taken> taken;
  std::optional<RaisedError> error;
};

// The two-line reader, reading `batchSets` sets at a time for the makers.
class BatchedReader : public ElementSetReader {
 public:
  BatchedReader(FieldSource& source, std::size_t batchSets) : ElementSetReader(source), batchSets_(batchSets) {}
  std::size_t setsPerBatch() const override { return batchSets_; }

 private:
  std::size_t batchSets_;
};

// The sizes of batch the makers are tried with: the two-line reader's, the
// OMM readers', and one that makes a ring of hundreds of batches.
constexpr std::size_t kBatchSizes[] = {SetReader::kSetsPerBatch, SetReader::kSetsPerBatch / 2, 7};

ThroughMakers throughMakers(Pieces& source, unsigned makers, std::size_t stopAfter = SIZE_MAX,
                            std::size_t batchSets = SetReader::kSetsPerBatch) {
  BatchedReader reader(source, batchSets);
  ThroughMakers result;
  SetMakers made(reader, makers);
  try {
    while (result.taken.size() < stopAfter) {
      setErrorPlace(kPlaceReadSet);
      const MadeSet set = made.next();
      if (set.kind == SetKind::kEndOfInput) break;
      const bool accepted = set.kind == SetKind::kAccepted;
      result.taken.push_back(
          {set.kind, std::string(set.nameLine), accepted && set.checksumOk, std::string(set.record)});
    }
  } catch (const RaisedError& error) {
    result.error = error;
  }
  return result;
}

TEST(SetMakers, GiveEverySetInTheFilesOrderAsMadeOneByOne) {
  struct Case {
    int sets;
    unsigned makers;
  };
  // Within one batch, exactly at batch ends, and over more batches than the
  // ring holds.
  for (const std::size_t batchSets : kBatchSizes) {
    SCOPED_TRACE(std::to_string(batchSets) + " sets a batch");
    const int kBatch = static_cast<int>(batchSets);
    const Case kCases[] = {{0, 1},
                           {1, 1},
                           {kBatch - 1, 2},
                           {kBatch, 2},
                           {kBatch + 1, 2},
                           {2 * kBatch, 1},
                           {3 * kBatch + 17, 1},
                           {3 * kBatch + 17, 2},
                           {6 * kBatch - 36, 3},
                           {8 * kBatch + 1, 4}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(c.sets) + " sets, " + std::to_string(c.makers) + " makers");
      const std::vector<std::string> pieces = mixedSets(c.sets);
      const std::vector<Taken> expected = oneByOne(pieces);
      Pieces source(pieces);
      const ThroughMakers made = throughMakers(source, c.makers, SIZE_MAX, batchSets);
      EXPECT_FALSE(made.error.has_value());
      ASSERT_EQ(made.taken.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(made.taken[i], expected[i]) << "set " << i;
      }
    }
  }
  // The mix holds each kind.
  const std::vector<Taken> sample = oneByOne(mixedSets(40));
  EXPECT_EQ(sample.size(), 40u);
  EXPECT_EQ(sample[3].kind, SetKind::kRejected);
  EXPECT_FALSE(sample[5].checksumOk);
  EXPECT_TRUE(sample[6].checksumOk);
}

TEST(SetMakers, AFaultComesAtItsOwnSetAfterEverySetBeforeIt) {
  for (const std::size_t batchSets : kBatchSizes) {
    SCOPED_TRACE(std::to_string(batchSets) + " sets a batch");
    const int kBatch = static_cast<int>(batchSets);
    const int kSets = 3 * kBatch + 2 * 188;
    struct Case {
      const char* name;
      int overflowAt;            // a set whose making raises 6
      std::size_t failingPiece;  // a piece whose reading raises 62
      int setsBefore;            // the sets given before the error
      int number;
    };
    // The pieces of set i start at 3 i plus one piece of text for every
    // thirteenth set up to i (sets 0, 13, 26, ...).
    const auto firstPiece = [](int set) { return static_cast<std::size_t>(3 * set + set / 13 + 1); };
    const Case kCases[] = {
        {"making the first set", 0, SIZE_MAX, 0, kOverflow},
        {"making the last set of a batch", kBatch - 1, SIZE_MAX, kBatch - 1, kOverflow},
        {"making the first set of the next batch", kBatch, SIZE_MAX, kBatch, kOverflow},
        {"making a set batches later", 2 * kBatch + 188, SIZE_MAX, 2 * kBatch + 188, kOverflow},
        {"reading the first set", -1, 0, 0, kInputPastEnd},
        {"reading the name of the first set of the second batch", -1, firstPiece(kBatch), kBatch, kInputPastEnd},
        {"reading a line of a set batches later", -1, firstPiece(2 * kBatch + 88) + 2, 2 * kBatch + 88, kInputPastEnd},
        {"making a set and reading the next", kBatch + 44, firstPiece(kBatch + 45), kBatch + 44, kOverflow},
        {"reading a set and making the next", kBatch + 45, firstPiece(kBatch + 44), kBatch + 44, kInputPastEnd},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::vector<std::string> pieces = mixedSets(kSets, c.overflowAt);
      // One by one, the same sets come before the fault.
      std::vector<Taken> expected = oneByOne(pieces);
      if (c.overflowAt >= 0) {
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.overflowAt));
      }
      expected.resize(static_cast<std::size_t>(c.setsBefore));
      for (const unsigned makers : {1U, 2U, 3U}) {
        SCOPED_TRACE(std::to_string(makers) + " makers");
        Pieces source(pieces, c.failingPiece, kInputPastEnd);
        const ThroughMakers made = throughMakers(source, makers, SIZE_MAX, batchSets);
        ASSERT_TRUE(made.error.has_value());
        EXPECT_EQ(made.error->number(), c.number);
        EXPECT_EQ(made.error->place(), kPlaceReadSet);
        EXPECT_EQ(pendingFloatError(), 0);
        EXPECT_EQ(made.taken, expected);
      }
    }
  }
}

TEST(SetMakers, StopPromptlyWhenThePassEndsEarly) {
  // A pass that fails writing leaves the makers with batches read ahead;
  // they end without making the rest.
  constexpr std::size_t kBatch = SetReader::kSetsPerBatch;
  const std::vector<std::string> pieces = mixedSets(12 * kBatch);
  for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, kBatch + 44, 8 * kBatch}) {
    Pieces source(pieces);
    const ThroughMakers made = throughMakers(source, 2, taken);
    EXPECT_EQ(made.taken.size(), taken);
  }
}

// What a thread keeps for the reader below: the reader that made it, and
// the thread that used it first.
struct ThreadMaking : SetMaking {
  explicit ThreadMaking(const SetReader* reader) : reader(reader) {}
  const SetReader* reader;
  std::optional<std::thread::id> user;
};

// The two-line reader, with a making for each thread that makes its sets:
// it counts the makings it made, and the sets made with a making it did not
// make (or none) or with one that another thread used before.
class KeepingReader : public SetReader {
 public:
  explicit KeepingReader(FieldSource& source) : reader_(source) {}
  void keepPlaces(std::size_t count) override { reader_.keepPlaces(count); }
  SetKind readPending(std::size_t place, ElementSet& set) override { return reader_.readPending(place, set); }
  std::unique_ptr<SetMaking> newMaking() override {
    const std::lock_guard<std::mutex> hold(lock_);
    ++made_;
    return std::make_unique<ThreadMaking>(this);
  }
  SetKind makePending(std::size_t place, ElementSet& set, SetMaking* making) override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      auto* const own = dynamic_cast<ThreadMaking*>(making);
      if (own == nullptr || own->reader != this) {
        ++strangers_;
      } else if (!own->user) {
        own->user = std::this_thread::get_id();
      } else if (*own->user != std::this_thread::get_id()) {
        ++shared_;
      }
    }
    return reader_.makePending(place, set, nullptr);
  }

  int made() const { return made_; }
  int strangers() const { return strangers_; }
  int shared() const { return shared_; }

 private:
  ElementSetReader reader_;
  std::mutex lock_;
  int made_ = 0;
  int strangers_ = 0;
  int shared_ = 0;
};

// Every thread that makes sets makes them with a making of its own, which
// the reader made for it: the reading thread, each maker and the converting
// thread.
TEST(SetMakers, EachThreadThatMakesKeepsItsOwnMaking) {
  const std::vector<std::string> pieces = mixedSets(40 * SetReader::kSetsPerBatch);
  const std::vector<Taken> expected = oneByOne(pieces);
  for (const unsigned makers : {1U, 2U, 3U}) {
    SCOPED_TRACE(std::to_string(makers) + " makers");
    Pieces source(pieces);
    KeepingReader reader(source);
    std::vector<Taken> taken;
    {
      SetMakers made(reader, makers);
      for (MadeSet set; (set = made.next()).kind != SetKind::kEndOfInput;) {
        const bool accepted = set.kind == SetKind::kAccepted;
        taken.push_back({set.kind, std::string(set.nameLine), accepted && set.checksumOk, std::string(set.record)});
      }
    }
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(reader.made(), static_cast<int>(makers) + 2);
    EXPECT_EQ(reader.strangers(), 0);
    EXPECT_EQ(reader.shared(), 0);
  }
}

}  // namespace
}  // namespace tleconv
