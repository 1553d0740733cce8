#include "convert/record_block.h"

#include <algorithm>
#include <cstring>

namespace tleconv {

RecordBlock::RecordBlock(ChannelTable& channels, int channel)
    : channels_(channels),
      channel_(channel),
      file_(channels.outputFileOf(channel)),
      bytes_(std::make_unique_for_overwrite<char[]>(kBlockBytes)),
      data_(bytes_.get()) {
  const std::optional<std::uint64_t> at = file_.files.position(file_.handle);
  fileOffset_.store(at.value_or(0));
  offsetKnown_.store(at.has_value());
  registerEndingFlush(this);
}

RecordBlock::~RecordBlock() { registerEndingFlush(nullptr); }

void RecordBlock::makeRoom(std::size_t size, bool follows) {
  if (held_.load() + size > kBlockBytes || records_.load() == kMaxRecords || !follows) flush();
}

void RecordBlock::countRecord(std::size_t held) {
  // The ending flush sees the record only once it is whole. It runs on this
  // thread (a signal handler) or under the hold's lock, so the stores need
  // only stay in their order: each is a release, a plain store on x86-64,
  // where the default order would lock the bus twice for every record.
  EndingFlushHold hold;
  const std::size_t records = records_.load(std::memory_order_relaxed);
  ends_[records] = static_cast<std::uint32_t>(held);
  records_.store(records + 1, std::memory_order_release);
  held_.store(held, std::memory_order_release);
}

void RecordBlock::append(std::string_view record) {
  makeRoom(record.size(), data_.load() == bytes_.get());
  // (Where the records lie changes only while none is held, which the
  // ending flush looks at first.)
  data_.store(bytes_.get());
  const std::size_t held = held_.load();
  std::memcpy(bytes_.get() + held, record.data(), record.size());
  countRecord(held + record.size());
}

void RecordBlock::holdInPlace(std::string_view record) {
  makeRoom(record.size(), held_.load() == 0 || data_.load() + held_.load() == record.data());
  const std::size_t held = held_.load();
  if (held == 0) data_.store(record.data());
  countRecord(held + record.size());
}

void RecordBlock::flush() {
  const std::size_t held = held_.load();
  if (held == 0) return;
  // Where the ending flush runs on a thread of its own, it waits for the
  // write to end and then finds nothing left to write.
  EndingFlushHold hold;
  writing_.store(true);
  try {
    channels_.writeTo(channel_, std::string_view(data_.load(), held));
  } catch (...) {
    cutBack();
    throw;
  }
  held_.store(0);
  records_.store(0);
  fileOffset_.store(fileOffset_.load() + held);
  writing_.store(false);
}

std::size_t RecordBlock::wholeRecordsIn(std::size_t stored) const {
  std::size_t whole = 0;
  const std::size_t records = records_.load();
  for (std::size_t i = 0; i < records && ends_[i] <= stored; ++i) whole = ends_[i];
  return whole;
}

void RecordBlock::cutBack() noexcept {
  const std::uint64_t start = fileOffset_.load();
  const std::optional<std::uint64_t> at = file_.files.position(file_.handle);
  std::uint64_t end = start;
  if (offsetKnown_.load() && at && *at >= start) {
    end = start + wholeRecordsIn(static_cast<std::size_t>(std::min<std::uint64_t>(*at - start, held_.load())));
    if (*at != end) file_.files.truncate(file_.handle, end);
  }
  held_.store(0);
  records_.store(0);
  fileOffset_.store(end);
  writing_.store(false);
}

// Runs in a signal handler: the file's position tells how much of the block
// an interrupted write already stored; the rest of the whole records follow
// it. A pipe has no position: a block that was being written when the signal
// came is left as it is, since part of it may be out.
void RecordBlock::flushBeforeEnd() noexcept {
  const std::size_t held = held_.load();
  if (held == 0) return;
  const std::uint64_t start = fileOffset_.load();
  std::size_t done = 0;
  if (offsetKnown_.load()) {
    const std::optional<std::uint64_t> at = file_.files.position(file_.handle);
    if (!at || *at < start || *at - start > held) return;  // not a state this block left
    done = static_cast<std::size_t>(*at - start);
  } else if (writing_.load()) {
    return;
  }
  const std::size_t stored = done + file_.files.writeWithoutRaising(file_.handle, data_.load() + done, held - done);
  if (stored < held && offsetKnown_.load()) file_.files.truncate(file_.handle, start + wholeRecordsIn(stored));
}

}  // namespace tleconv
