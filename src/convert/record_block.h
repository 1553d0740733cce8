// The records of a file on their way to AMSAT.ITK, held in a block of up to
// 256 KiB and handed to the output channel in one write when the block is
// full, when the file's conversion ends (flush) and before a signal ends the
// program (the ending flush, base/ending_flush.h). The block holds records
// either as copies in its own bytes, or where they already lie, one after
// the other in the caller's room, which then stays as it is until the block
// is written.
//
// AMSAT.ITK holds whole records only. A write that fails or stores only part
// of the block cuts the file back to the end of the last whole record it
// stored, and then raises its error. The ending flush writes the held records
// that the file does not hold yet, as its position shows, so a flush that a
// signal interrupted is never written twice.
//
// Only one block may live at a time: it is the flush the ending signals run.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ending_flush.h"
#include "files/channels.h"

namespace tleconv {

class RecordBlock final : private EndingFlush {
 public:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  // The channel must be open for Output or Append (54 otherwise), and stay
  // open while the block lives.
  RecordBlock(ChannelTable& channels, int channel);
  // What is still held is dropped: call flush first.
  ~RecordBlock();
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;

  // Holds one whole record (at most kBlockBytes), writing the block first when
  // the record does not fit in it.
  void append(std::string_view record);
  // The same, for a record that stays where it lies until the block is
  // written: the records held so far are written first unless they lie just
  // before it in the same room. The caller flushes before the room changes.
  void holdInPlace(std::string_view record);
  // Writes every held record; a failure cuts the file back as above and
  // raises the write's error, the records that did not fit being dropped.
  void flush();

  std::size_t heldBytes() const { return held_.load(); }

 private:
  // The most records one block holds; a block with this many is written even
  // when it has room (no record is shorter than 256 bytes).
  static constexpr std::size_t kMaxRecords = kBlockBytes / 256;

  void flushBeforeEnd() noexcept override;
  // Writes the held records when a record of `size` bytes does not fit after
  // them, or when it does not follow them where they lie.
  void makeRoom(std::size_t size, bool follows);
  // Counts a record whose bytes are in place, ending `held` bytes into the
  // block.
  void countRecord(std::size_t held);
  // The end of the last whole record among the block's first `stored` bytes.
  std::size_t wholeRecordsIn(std::size_t stored) const;
  // After a failed write, with the ending flush's lock held: the file cut
  // back to its last whole record, and the block emptied.
  void cutBack() noexcept;

  ChannelTable& channels_;
  int channel_;
  ChannelTable::OpenFile file_;
  std::unique_ptr<char[]> bytes_;
  // Where the held records lie: bytes_, or the caller's room.
  std::atomic<const char*> data_{nullptr};

  // Read by the ending flush, which may interrupt any step: a record's bytes
  // and its end are in place before `held_` counts them, and `held_` drops to
  // 0 before `fileOffset_` moves past a written block.
  std::array<std::uint32_t, kMaxRecords> ends_{};  // each record's end in the block
  std::atomic<std::size_t> records_{0};            // records held
  std::atomic<std::size_t> held_{0};               // bytes of the records held
  std::atomic<std::uint64_t> fileOffset_{0};       // where the block's first byte goes
  std::atomic<bool> offsetKnown_{false};           // the file has a position (not a pipe)
  std::atomic<bool> writing_{false};               // a write of the block is under way
  static_assert(std::atomic<std::size_t>::is_always_lock_free);
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
  static_assert(std::atomic<const char*>::is_always_lock_free);
};

}  // namespace tleconv
