#include "convert/record_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ending_flush.h"
#include "base/errors.h"
#include "convert/channel_numbers.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::MemoryFileSystem;

// Records of 300 to 700 bytes, each one telling its number, so that a record
// written twice or torn shows.
std::vector<std::string> someRecords(int count) {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    std::string record = "Satellite: " + std::to_string(i) + "\r\n";
    record.append(static_cast<std::size_t>(300 + (i * 37) % 400), 'x');
    records.push_back(record + "\r\n\r\n");
  }
  return records;
}

std::string joined(const std::vector<std::string>& records, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += records[i];
  return bytes;
}

// How a test's records are held: copied into the block; in place, one
// after the other in a room of their own, as the set makers lay them out;
// or in turn, three in place and one copied, so that every change of room
// is met.
enum class Holding { kCopied, kInPlace, kInTurn };
constexpr Holding kHoldings[] = {Holding::kCopied, Holding::kInPlace, Holding::kInTurn};
// The two that hold every record in one block until it is full.
constexpr Holding kOneBlockHoldings[] = {Holding::kCopied, Holding::kInPlace};

const char* nameOf(Holding way) {
  switch (way) {
    case Holding::kCopied:
      return "copied";
    case Holding::kInPlace:
      return "in place";
    case Holding::kInTurn:
      return "in turn";
  }
  return "";
}

// The records laid out in a room that lives as long as the holder.
class Holder {
 public:
  Holder(const std::vector<std::string>& records, Holding way)
      : records_(records), way_(way), room_(joined(records, records.size())) {
    for (std::size_t i = 0, at = 0; i < records.size(); at += records[i].size(), ++i) starts_.push_back(at);
  }
  void hold(RecordBlock& block, std::size_t i) const {
    if (way_ == Holding::kCopied || (way_ == Holding::kInTurn && i % 4 == 3)) {
      block.append(records_[i]);
    } else {
      block.holdInPlace(std::string_view(room_).substr(starts_[i], records_[i].size()));
    }
  }
  void holdAll(RecordBlock& block) const {
    for (std::size_t i = 0; i < records_.size(); ++i) hold(block, i);
  }

 private:
  const std::vector<std::string>& records_;
  Holding way_;
  const std::string room_;
  std::vector<std::size_t> starts_;
};

struct Output {
  MemoryFileSystem files;
  ChannelTable channels{files};
  explicit Output(std::string earlier = "earlier\r\n") {
    files.files[kOutputFileName] = std::move(earlier);
    channels.openChannel(kOutputChannel, kOutputFileName, ChannelMode::Append);
    files.writes = 0;
  }
  const std::string& bytes() { return files.files[kOutputFileName]; }
};

TEST(RecordBlock, RecordsGoOutInBlocksOfWholeRecords) {
  const std::vector<std::string> records = someRecords(3000);  // about 1.5 MB
  for (const Holding way : kHoldings) {
    SCOPED_TRACE(nameOf(way));
    const Holder holder(records, way);
    Output out;
    RecordBlock block(out.channels, kOutputChannel);
    std::size_t lastWrites = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      holder.hold(block, i);
      if (static_cast<std::size_t>(out.files.writes) != lastWrites) {
        // A block went out: it ends with the record before this one, and the
        // file holds every record before it.
        lastWrites = static_cast<std::size_t>(out.files.writes);
        EXPECT_EQ(out.bytes(), "earlier\r\n" + joined(records, i)) << "at record " << i;
      }
    }
    block.flush();
    EXPECT_EQ(out.bytes(), "earlier\r\n" + joined(records, records.size()));
    const std::size_t total = joined(records, records.size()).size();
    if (way != Holding::kInTurn) {  // (in turn, each change of room sends the block)
      EXPECT_GE(out.files.writes, static_cast<int>(total / RecordBlock::kBlockBytes));
      EXPECT_LE(out.files.writes, static_cast<int>(total / RecordBlock::kBlockBytes) + 2);
    }
    block.flush();  // nothing held: no write
    EXPECT_EQ(out.files.writes, static_cast<int>(lastWrites) + 1);
  }
}

// A medium that fills up part way through a block: the file keeps the whole
// records that fit, and the write's error is raised.
TEST(RecordBlock, AWriteCutShortLeavesTheWholeRecordsThatFit) {
  const std::vector<std::string> records = someRecords(20);
  struct Case {
    const char* what;
    std::size_t room;
    std::size_t wholeRecords;
  };
  const std::size_t one = records[0].size();
  const std::size_t two = one + records[1].size();
  const Case kCases[] = {
      {"no room at all", 0, 0},
      {"part of the first record", one / 2, 0},
      {"one byte short of the first record", one - 1, 0},
      {"exactly the first record", one, 1},
      {"one record and a half", two - records[1].size() / 2, 1},
      {"two records and one byte", two + 1, 2},
  };
  for (const Holding way : kOneBlockHoldings) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + ", " + nameOf(way));
      Output out;
      out.files.spaceLeft = c.room;
      RecordBlock block(out.channels, kOutputChannel);
      const Holder holder(records, way);
      holder.holdAll(block);
      EXPECT_RAISES(kDiskFull, block.flush());
      EXPECT_EQ(out.bytes(), "earlier\r\n" + joined(records, c.wholeRecords));
      EXPECT_EQ(block.heldBytes(), 0u);
      // The channel writes on from the cut, as a later file's records would.
      out.files.spaceLeft = 1000;
      out.channels.writeTo(kOutputChannel, "next");
      EXPECT_TRUE(out.bytes().ends_with(joined(records, c.wholeRecords) + "next"));
    }
  }
}

// A block that fills while the medium is full fails at the append that needs
// the room, with the earlier blocks' records in the file.
TEST(RecordBlock, AFullMediumInALaterBlock) {
  const std::vector<std::string> records = someRecords(2000);  // about 1 MB
  for (const Holding way : kHoldings) {
    SCOPED_TRACE(nameOf(way));
    const Holder holder(records, way);
    Output out("");
    out.files.spaceLeft = RecordBlock::kBlockBytes + 1000;
    RecordBlock block(out.channels, kOutputChannel);
    std::size_t appended = 0;
    const int number = testing::raisedNumber([&] {
      for (std::size_t i = 0; i < records.size(); ++i) {
        holder.hold(block, i);
        ++appended;
      }
    });
    EXPECT_EQ(number, kDiskFull);
    const std::string& bytes = out.bytes();
    ASSERT_GT(bytes.size(), RecordBlock::kBlockBytes / 2);
    EXPECT_LE(bytes.size(), RecordBlock::kBlockBytes + 1000);
    std::size_t whole = 0;
    while (joined(records, whole + 1).size() <= bytes.size()) ++whole;
    EXPECT_EQ(bytes, joined(records, whole));
    EXPECT_LT(whole, appended);
  }
}

// The path that runs before a signal ends the program: the held records that
// the file does not hold yet, each once.
TEST(RecordBlock, TheEndingFlushWritesWhatTheFileLacks) {
  const std::vector<std::string> records = someRecords(10);
  const std::string all = joined(records, records.size());
  struct Case {
    const char* what;
    std::size_t alreadyOut;  // bytes of the block an interrupted write stored
  };
  const Case kCases[] = {
      {"no write under way", 0},
      {"a write stopped inside a record", records[0].size() + 17},
      {"a write stopped at a record's end", records[0].size()},
      {"a write that stored everything", all.size()},
  };
  for (const Holding way : kOneBlockHoldings) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + ", " + nameOf(way));
      Output out;
      RecordBlock block(out.channels, kOutputChannel);
      const Holder holder(records, way);
      holder.holdAll(block);
      const ChannelTable::OpenFile file = out.channels.outputFileOf(kOutputChannel);
      file.files.write(file.handle, all.data(), c.alreadyOut);
      runEndingFlush();
      EXPECT_EQ(out.bytes(), "earlier\r\n" + all);
      runEndingFlush();  // a second signal writes nothing more
      EXPECT_EQ(out.bytes(), "earlier\r\n" + all);
    }
  }
}

TEST(RecordBlock, TheEndingFlushOnAFullMediumKeepsWholeRecordsOnly) {
  const std::vector<std::string> records = someRecords(10);
  for (const Holding way : kOneBlockHoldings) {
    SCOPED_TRACE(nameOf(way));
    const Holder holder(records, way);
    Output out;
    out.files.spaceLeft = records[0].size() + records[1].size() + 5;
    RecordBlock block(out.channels, kOutputChannel);
    holder.holdAll(block);
    runEndingFlush();
    EXPECT_EQ(out.bytes(), "earlier\r\n" + joined(records, 2));
  }
}

TEST(RecordBlock, NoEndingFlushOnceTheBlockIsGone) {
  Output out;
  {
    RecordBlock block(out.channels, kOutputChannel);
    block.append("held, never flushed\r\n");
  }
  runEndingFlush();
  EXPECT_EQ(out.bytes(), "earlier\r\n");
}

// Where the ending flush runs on a thread of its own, a lock keeps it apart
// from the block's writes: every write to the file is made with the lock
// held, and never with it taken twice (a plain mutex would deadlock).
TEST(RecordBlock, EveryWriteHoldsTheEndingFlushLockOnce) {
  struct CountingLock : EndingFlushLock {
    int depth = 0;
    int deepest = 0;
    void lock() noexcept override { deepest = std::max(deepest, ++depth); }
    void unlock() noexcept override { --depth; }
  } lock;
  struct WatchedFiles : MemoryFileSystem {
    const CountingLock* lock = nullptr;
    std::vector<int> depthAtWrites;
    std::size_t write(Handle file, const char* data, std::size_t size) override {
      depthAtWrites.push_back(lock->depth);
      return MemoryFileSystem::write(file, data, size);
    }
  } files;
  files.lock = &lock;
  files.files[kOutputFileName] = "";
  ChannelTable channels(files);
  channels.openChannel(kOutputChannel, kOutputFileName, ChannelMode::Append);
  const std::vector<std::string> records = someRecords(300);
  setEndingFlushLock(&lock);
  {
    RecordBlock block(channels, kOutputChannel);
    Holder(records, Holding::kInTurn).holdAll(block);  // several blocks go out
    block.flush();
    block.append(records[0]);
    runEndingFlush();  // the ending flush's write
    files.spaceLeft = 10;
    block.append(records[1]);
    EXPECT_RAISES(kDiskFull, block.flush());  // a failed write and its cut back
  }
  setEndingFlushLock(nullptr);
  ASSERT_GE(files.depthAtWrites.size(), 4u);
  for (const int depth : files.depthAtWrites) EXPECT_EQ(depth, 1);
  EXPECT_EQ(lock.deepest, 1);
  EXPECT_EQ(lock.depth, 0);
  EXPECT_EQ(files.files[kOutputFileName], joined(records, records.size()) + records[0]);
}

}  // namespace
}  // namespace tleconv
