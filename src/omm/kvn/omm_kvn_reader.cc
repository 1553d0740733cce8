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
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "omm/blanks.h"
#include "omm/kvn/omm_kvn_reader.h"

namespace tleconv {
namespace {

// The most bytes of a line kept when it runs over blocks: a value's and room
// for its key; the rest of a longer line is dropped and its value marked as
// cut. A value longer than kKeptValueLength is cut too.
constexpr std::size_t kKeyRoom = 64;
constexpr std::size_t kKeptLineLength = kKeptValueLength + kKeyRoom;

constexpr std::string_view kVersionKey = "CCSDS_OMM_VERS";
constexpr std::string_view kCommentKey = "COMMENT";

// The value without a unit in brackets at its end.
std::string_view withoutUnit(std::string_view value) {
  if (!value.ends_with(']')) return value;
  const std::size_t open = value.rfind('[');
  return open == std::string_view::npos ? value : trimBlanks(value.substr(0, open));
}

// The keys of a file's first message, which every later message must have
// too, each with the field it names. Messages of one file almost always
// list their keys in the same order, so each key is first looked for where
// the last one was found: that one comparison also names its field.
class FirstMessageKeys {
 public:
  // Keys beyond these bounds are not asked of later messages: they bound the
  // memory and the time a strange first message can take.
  static constexpr std::size_t kMostKeys = 256;
  static constexpr std::size_t kLongestKey = kKeyRoom;

  // A new message begins.
  void beginMessage() {
    ++message_;
    seenCount_ = 0;
    next_ = 0;
  }

  // Notes a key of the message; the field it names, if any. The key after
  // the last one found is tried first, inline; any other is looked for below.
  std::optional<OmmField> see(std::string_view key) {
    if (!recording_ && next_ < keys_.size() && keys_[next_].is(key)) return found(next_);
    return seeElsewhere(key);
  }

  // Whether `line` (without blanks at its start) begins with the key after
  // the last one found, then blanks and "="; if so, notes the key and gives
  // the field it names and where its value begins. Such a key holds no "=",
  // so this "=" is the line's first. The version key is never taken so: it
  // ends a message.
  bool predicts(std::string_view line, std::optional<OmmField>& field, std::size_t& valueStart) {
    if (recording_ || next_ >= keys_.size()) return false;
    const Key& key = keys_[next_];
    const std::size_t size = key.name.size();
    if (key.version || line.size() <= size || !key.is(line.substr(0, size))) return false;
    std::size_t at = size;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size() || line[at] != '=') return false;
    valueStart = at + 1;
    field = found(next_);
    return true;
  }

  // How many bytes the line at `at` begins with when they are the key after
  // the last one found and " = "; 0 when they are not, when that key is the
  // version key or too long to be compared so, when no key is after it, or
  // before the first message's keys are known. At least kLineHeadRoom bytes
  // must lie at `at`. When not 0, predictedField() is the field that key
  // names and takePredicted() notes it as found.
  static constexpr std::size_t kLineHeadRoom = 32;
  std::size_t predictedLineHead(const char* at) const {
    const LineHead& head = lineHeads_[next_];
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    const __m128i headFirst = _mm_load_si128(reinterpret_cast<const __m128i*>(head.bytes.data()));
    const __m128i headSecond = _mm_load_si128(reinterpret_cast<const __m128i*>(head.bytes.data() + 16));
    const std::uint32_t same =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, headFirst))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, headSecond))) << 16;
    return (same & head.bits) == head.bits ? head.size : 0;
  }
  std::optional<OmmField> predictedField() const { return lineHeads_[next_].field; }
  void takePredicted() { found(next_); }

  // Whether the message has every key of the first one; true for the first.
  bool allSeen() const { return recording_ || seenCount_ == keys_.size(); }

  // The message ends; the first one's keys are kept from now on.
  void endMessage() {
    if (recording_) {
      lineHeads_.clear();
      for (const Key& key : keys_) lineHeads_.emplace_back(key.name, key.field, key.version);
      lineHeads_.emplace_back();
    }
    recording_ = false;
  }

 private:
  struct Key {
    Key(std::string_view key, std::optional<OmmField> named)
        : name(key), field(named), version(key == kVersionKey) {
      if (name.size() >= 8) {
        std::memcpy(&head, name.data(), 8);
        std::memcpy(&tail, name.data() + name.size() - 8, 8);
      }
    }
    // Whether `key` is this one. A key of 8 to 16 bytes is two comparisons
    // of its first and its last 8 bytes, which may overlap.
    bool is(std::string_view key) const {
      if (key.size() != name.size()) return false;
      if (key.size() < 8) return std::memcmp(key.data(), name.data(), key.size()) == 0;
      std::uint64_t keyHead = 0;
      std::uint64_t keyTail = 0;
      std::memcpy(&keyHead, key.data(), 8);
      std::memcpy(&keyTail, key.data() + key.size() - 8, 8);
      if (keyHead != head || keyTail != tail) return false;
      return key.size() <= 16 || std::memcmp(key.data() + 8, name.data() + 8, key.size() - 16) == 0;
    }
    std::string name;
    std::optional<OmmField> field;
    bool version;  // CCSDS_OMM_VERS
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::uint64_t seenIn = 0;  // the last message that had it
  };

  // The key at `at` is in this message; the field it names.
  std::optional<OmmField> found(std::size_t at) {
    next_ = at + 1;
    if (keys_[at].seenIn != message_) {
      keys_[at].seenIn = message_;
      ++seenCount_;
    }
    return keys_[at].field;
  }

  [[gnu::noinline]] std::optional<OmmField> seeElsewhere(std::string_view key) {
    if (recording_) {
      if (keys_.size() < kMostKeys && key.size() <= kLongestKey &&
          std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.is(key); }) == keys_.end()) {
        keys_.emplace_back(key, ommFieldNamed(key));
      }
      return ommFieldNamed(key);
    }
    const auto at = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.is(key); });
    if (at == keys_.end()) return ommFieldNamed(key);
    return found(static_cast<std::size_t>(at - keys_.begin()));
  }

  // A key of the first message and " = ", as a common line begins, with one
  // bit for each of its bytes and the field it names; none (no bits, no
  // size) for the version key or a key too long for the room. One more, with
  // none, stands after the last key, and the only one while the first
  // message is read: next_ is never past it.
  struct LineHead {
    LineHead() = default;
    LineHead(std::string_view key, std::optional<OmmField> named, bool version) : field(named) {
      constexpr std::string_view kEquals = " = ";
      if (version || key.size() + kEquals.size() > kLineHeadRoom) return;
      std::memcpy(bytes.data(), key.data(), key.size());
      std::memcpy(bytes.data() + key.size(), kEquals.data(), kEquals.size());
      size = static_cast<std::uint32_t>(key.size() + kEquals.size());
      bits = size == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << size) - 1;
    }
    // Aligned for the loads that compare it (the vector's allocator keeps
    // the alignment).
    alignas(16) std::array<char, kLineHeadRoom> bytes{};
    std::uint32_t bits = 0;
    std::uint32_t size = 0;
    std::optional<OmmField> field;
  };

  std::vector<Key> keys_;
  std::vector<LineHead> lineHeads_ = std::vector<LineHead>(1);
  std::uint64_t message_ = 0;
  std::size_t seenCount_ = 0;
  std::size_t next_ = 0;
  bool recording_ = true;
};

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
        return static_cast<std::size_t>(next - data) + bytewise(next, data + bytes.size());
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
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn));
      bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ends))) << (16 * part);
    }
    base_ = at;
    bits_ = bits;
    return true;
  }

  static std::size_t bytewise(const char* data, const char* end) {
    const char* at = data;
    while (at < end && *at != '\n' && *at != '\r') ++at;
    return static_cast<std::size_t>(at - data);
  }

  const char* base_ = nullptr;  // the 64 bytes whose line ends are known; none when unknown
  std::uint64_t bits_ = 0;
};

// The first CR or LF from `at` on, looked for 16 bytes at a time; `end` when
// none lies before it.
const char* findLineEnd(const char* at, const char* end) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const unsigned ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn))));
    if (ends != 0) return at + std::countr_zero(ends);
  }
  while (at < end && *at != '\n' && *at != '\r') ++at;
  return at;
}

class KvnOmmReader : public OmmReader {
 public:
  explicit KvnOmmReader(ByteSource& source) : view_(source) {}

  bool nextEntry(OmmEntry& entry) override {
    if (faultAhead_) raiseError(kInputPastEnd);
    entry.clear();
    keys_.beginMessage();
    bool inMessage = std::exchange(versionSeen_, false);
    if (inMessage) keys_.see(kVersionKey);
    std::string_view line;
    bool cut = false;
    for (;;) {
      const Taken taken = takeCommonLines(entry, inMessage);
      if (taken != Taken::kNothing) inMessage = true;
      if (taken == Taken::kNextMessage) {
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

  // Takes the lines that follow while they are common ones, without the
  // general steps below: a line that lies whole in the block and begins with
  // the key that the first message had next and " = " (compared at once, 32
  // bytes of the line against the key's), then a value without blanks at its
  // ends, or any value at all when the entry does not keep that key; or an
  // empty line, which means nothing. Stops with nothing read of a line of any
  // other kind; tells whether it took a key's line. A line taken so gives
  // what the general steps would give. The reading's place is held in a
  // local over the lines, which the entry's copies cannot change; each
  // line's end is looked for from its value on, 16 bytes at a time.
  //
  // The next message's "CCSDS_OMM_VERS = " line, in a message begun, is
  // taken too: it ends the message, as in the general steps.
  enum class Taken { kNothing, kKeys, kNextMessage };
  Taken takeCommonLines(OmmEntry& entry, bool inMessage) {
    const std::string_view bytes = view_.bytes();
    if (bytes.empty() || lineFeedAhead_) return Taken::kNothing;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    Taken taken = Taken::kNothing;
    // Where the line whose value begins at `valueStart` ends; null when it
    // runs on into the next block or its CR ends the block (its LF may
    // begin the next): the general steps read it then.
    const auto lineEndAfter = [end](const char* valueStart) -> const char* {
      const char* lineEnd = findLineEnd(valueStart, end);
      return end - lineEnd < 2 && (lineEnd == end || *lineEnd == '\r') ? nullptr : lineEnd;
    };
    const auto past = [](const char* lineEnd) { return lineEnd + (*lineEnd == '\r' && lineEnd[1] == '\n' ? 2 : 1); };
    while (at != end) {
      const std::size_t headSize =
          static_cast<std::size_t>(end - at) > FirstMessageKeys::kLineHeadRoom ? keys_.predictedLineHead(at) : 0;
      if (headSize == 0) {
        if (*at == '\n') {
          ++at;
          continue;
        }
        if (*at == '\r' && end - at >= 2 && at[1] == '\n') {
          at += 2;
          continue;
        }
        constexpr std::string_view kVersionLine = "CCSDS_OMM_VERS = ";
        if ((inMessage || taken != Taken::kNothing) && static_cast<std::size_t>(end - at) > kVersionLine.size() &&
            std::string_view(at, kVersionLine.size()) == kVersionLine) {
          if (const char* lineEnd = lineEndAfter(at + kVersionLine.size())) {
            at = past(lineEnd);
            taken = Taken::kNextMessage;
          }
        }
        break;
      }
      const char* const valueStart = at + headSize;
      const char* const lineEnd = lineEndAfter(valueStart);
      if (lineEnd == nullptr) break;
      // The value of a key the entry does not keep is not looked at: the
      // general steps would drop it whatever it holds.
      if (const std::optional<OmmField> field = keys_.predictedField()) {
        const std::size_t length = static_cast<std::size_t>(lineEnd - valueStart);
        if (length == 0 || length > kKeptValueLength || isBlank(valueStart[0]) || isBlank(lineEnd[-1])) break;
        const std::string_view value(valueStart, length);
        entry.set(*field, *field == OmmField::kObjectName || lineEnd[-1] != ']' ? value : withoutUnit(value));
      }
      keys_.takePredicted();
      taken = Taken::kKeys;
      at = past(lineEnd);
    }
    view_.skip(static_cast<std::size_t>(at - bytes.data()));
    return taken;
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
};

}  // namespace

std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource& source) { return std::make_unique<KvnOmmReader>(source); }

}  // namespace tleconv
