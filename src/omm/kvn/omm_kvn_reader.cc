// OMM in KVN: "KEY = value" lines, one message after another, each beginning
// with CCSDS_OMM_VERS. COMMENT lines and blank lines mean nothing; a unit in
// brackets after a value ("51.6416 [deg]") is dropped, but a name keeps its
// brackets ("NOAA 19 [+]").
//
// A KVN file has no end mark, and the writability probe's CR LF makes a cut
// last line look whole. So a message that lacks ELEMENT_SET_NO, REV_AT_EPOCH
// or MEAN_MOTION_DOT (every provider writes them) is marked incomplete, and
// so is the file's last message when it lacks any key that the first one
// has: the file may have been cut inside it. A message that the next one's
// CCSDS_OMM_VERS line follows was not cut, whatever keys it has. A line
// without "=" makes the file malformed from there on; a complete message
// before it is still given, and the fault is raised at the next call.
#include "omm/kvn/omm_kvn_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/byte_scans.h"
#include "base/errors.h"
#include "omm/blanks.h"
#include "omm/kvn/kvn_common_lines.h"
#include "omm/kvn/kvn_keys.h"

namespace tleconv {
namespace {

// The line ends (CR and LF) of a block, found 64 bytes at a time: one bit
// per byte of the 64 looked at last. The bits of the line ends that the
// reading has passed are cleared as they are met; all are forgotten when a
// new block comes.
class LineEnds {
 public:
  void forget() {
    base_ = nullptr;
    bits_ = 0;
  }

  // Where the first CR or LF of `bytes`, the unread rest of the block, stands;
  // its size when none does.
  std::size_t find(std::string_view bytes) {
    const char* const data = bytes.data();
    for (;;) {
      for (; bits_ != 0; bits_ &= bits_ - 1) {
        const char* found = base_ + std::countr_zero(bits_);
        if (found >= data) return static_cast<std::size_t>(found - data);
      }
      const char* next = base_ == nullptr || base_ + 64 < data ? data : base_ + 64;
      if (!load(next, data + bytes.size())) {
        return static_cast<std::size_t>(findFirstScalar<LineEndByte>(next, data + bytes.size()) - data);
      }
    }
  }

 private:
  // Looks at the 64 bytes at `at`; false (and nothing known) when fewer lie
  // before `end`.
  bool load(const char* at, const char* end) {
    if (end - at < 64) {
      forget();
      return false;
    }
    base_ = at;
    bits_ = marks64<LineEndByte>(at)[0];
    return true;
  }

  const char* base_ = nullptr;  // the 64 bytes whose line ends are known; none when unknown
  std::uint64_t bits_ = 0;
};

class KvnOmmReader : public OmmReader {
 public:
  // `commonLines`: whether the common lines take the shortcut of
  // kvn_common_lines.h; without it, every line takes the general steps.
  KvnOmmReader(ByteSource& source, bool commonLines) : view_(source), commonLines_(commonLines) {}

  bool nextEntry(OmmEntry& entry) override {
    if (faultAhead_) raiseError(kInputPastEnd);
    entry.clear();
    keys_.beginMessage();
    bool inMessage = std::exchange(versionSeen_, false);
    if (inMessage) keys_.see(kVersionKey);
    std::string_view line;
    bool cut = false;
    for (;;) {
      const CommonLines taken = commonLines_ && !lineFeedAhead_ ? takeCommonLines(view_, keys_, entry, inMessage)
                                                                 : CommonLines::kNothing;
      if (taken != CommonLines::kNothing) inMessage = true;
      if (taken == CommonLines::kNextMessage) {
        versionSeen_ = true;
        return endMessage(entry, /*last=*/false);
      }
      if (!readLine(line, cut)) break;
      // Blanks at the line's end are dropped with the value's or the key's.
      std::size_t start = 0;
      while (start < line.size() && isBlank(line[start])) ++start;
      if (start == line.size()) continue;
      line.remove_prefix(start);
      if (line.front() == 'C' && line.starts_with(kCommentKey) &&
          (line.size() == kCommentKey.size() || isBlank(line[kCommentKey.size()]))) {
        continue;
      }
      std::size_t valueStart = 0;
      std::optional<OmmField> field;
      if (!keys_.predicts(line, field, valueStart)) {
        const void* equalsSign = std::memchr(line.data(), '=', line.size());
        if (!equalsSign) {
          if (!inMessage || !isComplete(entry, /*last=*/true)) raiseError(kInputPastEnd);
          faultAhead_ = true;
          return endMessage(entry, /*last=*/true);
        }
        const std::size_t equals = static_cast<std::size_t>(static_cast<const char*>(equalsSign) - line.data());
        const std::string_view key = trimBlanks(line.substr(0, equals));
        if (key == kVersionKey) {
          // The next message begins: this one has ended.
          if (inMessage) {
            versionSeen_ = true;
            return endMessage(entry, /*last=*/false);
          }
          inMessage = true;
          keys_.see(key);
          continue;
        }
        field = keys_.see(key);
        valueStart = equals + 1;
      }
      inMessage = true;
      if (!field) continue;
      std::string_view value = trimBlanks(line.substr(valueStart));
      const bool valueCut = cut || value.size() > kKeptValueLength;
      value = value.substr(0, kKeptValueLength);
      entry.set(*field, *field == OmmField::kObjectName ? value : withoutUnit(value));
      if (valueCut) entry.markCut(*field);
    }
    return inMessage && endMessage(entry, /*last=*/true);
  }

 private:
  // Whether the message has the three keys every provider writes and, when
  // it is the last one the file gives (`last`), every key of the first.
  bool isComplete(const OmmEntry& entry, bool last) const {
    return entry.has(OmmField::kElementSetNo) && entry.has(OmmField::kRevAtEpoch) &&
           entry.has(OmmField::kMeanMotionDot) && (!last || keys_.allSeen());
  }

  // Marks the message that has ended when it is incomplete; true.
  bool endMessage(OmmEntry& entry, bool last) {
    if (!isComplete(entry, last)) entry.markIncomplete();
    keys_.endMessage();
    return true;
  }

  // Reads the next line without its line end (LF, CR LF or a lone CR); false
  // at the end of the data. A line that lies in one block is a view of it,
  // valid until the next call; one that runs over blocks is gathered in
  // line_, at most kKeptLineLength bytes of it (`cut` tells of the rest).
  bool readLine(std::string_view& line, bool& cut) {
    cut = false;
    if (view_.bytes().empty()) lineEnds_.forget();  // a new block comes
    if (!view_.more()) return false;
    // The LF of a CR LF whose CR ended the last block.
    if (lineFeedAhead_) {
      lineFeedAhead_ = false;
      if (view_.front() == '\n') {
        view_.skip(1);
        if (!view_.more()) return false;
      }
    }
    bool gathering = false;
    for (;;) {
      const std::string_view bytes = view_.bytes();
      const std::size_t end = lineEnd(bytes);
      const std::string_view part = bytes.substr(0, end);
      if (end < bytes.size()) {
        if (gathering) {
          keepPart(part, cut);
          line = line_;
        } else {
          line = part;
        }
        const bool carriageReturn = bytes[end] == '\r';
        view_.skip(end + 1);
        if (carriageReturn) {
          if (view_.bytes().empty()) {
            lineFeedAhead_ = true;  // the next block may begin with its LF
          } else if (view_.front() == '\n') {
            view_.skip(1);
          }
        }
        return true;
      }
      // The line runs on into the next block.
      if (!gathering) line_.clear();
      gathering = true;
      keepPart(part, cut);
      view_.skipAll();
      lineEnds_.forget();
      if (!view_.more()) {  // the last line, without a line end
        line = line_;
        return true;
      }
    }
  }

  // Where the first line end (CR or LF) of `bytes`, the unread rest of the
  // block, is; its size when none.
  std::size_t lineEnd(std::string_view bytes) { return lineEnds_.find(bytes); }

  void keepPart(std::string_view part, bool& cut) {
    const std::size_t room = kKeptLineLength - line_.size();
    if (part.size() > room) cut = true;
    line_.append(part.substr(0, room));
  }

  BlockView view_;
  FirstMessageKeys keys_;
  std::string line_;            // a line that runs over blocks, keeping its room
  LineEnds lineEnds_;
  bool versionSeen_ = false;    // the last call stopped at the next message's first line
  bool lineFeedAhead_ = false;  // the last line ended with a CR at a block's end
  bool faultAhead_ = false;     // the last call stopped at a line without "="
  bool commonLines_;            // the common lines take their shortcut
};

}  // namespace

std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource& source) {
  return std::make_unique<KvnOmmReader>(source, /*commonLines=*/true);
}

std::unique_ptr<OmmReader> makeKvnOmmReaderInSteps(ByteSource& source) {
  return std::make_unique<KvnOmmReader>(source, /*commonLines=*/false);
}

}  // namespace tleconv
