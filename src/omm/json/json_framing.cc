// The framing scans each byte once. Inside an entry it reads 64 bytes at a
// time as bits (the shared byte scans); between entries it reads byte by
// byte: only blanks, a comma or a bracket may stand there.
#include "omm/json/json_framing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/byte_scans.h"
#include "base/errors.h"
#include "omm/json/json_text.h"

namespace tleconv {
namespace {

// Bytes the scan may load past the data held (one block of 64), kept
// readable.
constexpr std::size_t kScanOverrun = 64;

// The bytes of a block of up to 64 that matter to the framing, one bit per
// byte (bit 0 the block's first): quotes, backslashes, opening and closing
// braces or brackets. With 0x20 set in every byte, '[' becomes '{' and ']'
// '}', and no other byte becomes either; the few brackets are told apart
// by their bytes.
struct SpecialBytes {
  std::uint64_t quotes = 0;
  std::uint64_t backslashes = 0;
  std::uint64_t brackets = 0;
};

SpecialBytes specialBytes(const char* data) {
  const auto [quotes, backslashes, brackets] =
      marks64<AnyOf<'"'>, AnyOf<'\\'>, AnyOfWith0x20Set<'{', '}'>>(data);
  return {quotes, backslashes, brackets};
}

// Each bit set when an odd number of the bits at or below it are set in
// `quotes`: the bytes inside a string, its opening quote counted in and its
// closing one out.
std::uint64_t insideStrings(std::uint64_t quotes) {
  quotes ^= quotes << 1;
  quotes ^= quotes << 2;
  quotes ^= quotes << 4;
  quotes ^= quotes << 8;
  quotes ^= quotes << 16;
  quotes ^= quotes << 32;
  return quotes;
}

}  // namespace

void JsonWindow::keepEntries(std::size_t count) {
  faultAfter = true;
  entryEnds.resize(count);
  if (count == 0) {
    size = 0;
    return;
  }
  size = entryEnds.back() + 1;
  bytes[entryEnds.back()] = ']';
}

JsonFraming::~JsonFraming() { std::free(data_); }

bool JsonFraming::nextWindow(JsonWindow& window) {
  if (patched_) {
    data_[patchedAt_] = patchedByte_;
    patched_ = false;
  }
  window.bytes = nullptr;
  window.size = 0;
  window.entryEnds.clear();
  window.faultAfter = false;
  if (state_ == State::kFinished) return false;
  dropUsedBytes();
  bool last = false;
  for (;;) {
    scanHeld();
    if (faulty_) {
      last = true;
      break;
    }
    if (windowFull()) break;
    if (state_ == State::kInEntry && size_ - entryStart_ > kMaxJsonEntryBytes) {
      fault();
      last = true;
      break;
    }
    if (sourceEnded_) {
      if (state_ != State::kAfterDocument) fault();
      last = true;
      break;
    }
    if (ends_.empty()) dropUsedBytes();
    const std::string_view block = source_.nextBytes();
    if (block.empty()) {
      sourceEnded_ = true;
    } else {
      append(block.data(), block.size());
    }
  }
  if (last) state_ = State::kFinished;
  window.faultAfter = faulty_;
  if (ends_.empty()) return faulty_;
  // The window's brackets stand on the byte before its first entry, which
  // has been scanned and is needed no more, and on the byte after its last,
  // which is given back on the next call.
  const std::size_t base = firstStart_ - 1;
  const std::size_t close = ends_.back();
  patchedAt_ = close;
  patchedByte_ = data_[close];
  patched_ = true;
  data_[base] = '[';
  data_[close] = ']';
  window.bytes = data_ + base;
  window.size = close - base + 1;
  for (const std::size_t end : ends_) window.entryEnds.push_back(end - base);
  return true;
}

// Follows the array's syntax over the bytes held and not yet scanned; stops
// early when the window is full or at a fault.
void JsonFraming::scanHeld() {
  while (!faulty_ && scan_ < size_) {
    if (state_ == State::kInEntry) {
      if (!scanEntry()) return;
      endEntry();
      if (windowFull()) return;
      continue;
    }
    const char c = data_[scan_];
    if (isJsonBlank(c)) {
      ++scan_;
      continue;
    }
    const auto beginEntry = [&] {
      entryStart_ = scan_++;
      depth_ = 1;
      inString_ = false;
      state_ = State::kInEntry;
    };
    switch (state_) {
      case State::kStart:
        if (c == '[') {
          state_ = State::kArrayOpen;
          ++scan_;
        } else if (c == '{') {
          singleObject_ = true;
          beginEntry();
        } else {
          fault();
        }
        break;
      case State::kArrayOpen:
        if (c == ']') {
          state_ = State::kAfterDocument;
          ++scan_;
        } else if (c == '{') {
          beginEntry();
        } else {
          fault();
        }
        break;
      case State::kAfterEntry:
        if (c == ',' || c == ']') {
          state_ = c == ',' ? State::kBeforeEntry : State::kAfterDocument;
          ++scan_;
        } else {
          fault();
        }
        break;
      case State::kBeforeEntry:
        if (c == '{') {
          beginEntry();
        } else {
          fault();
        }
        break;
      case State::kInEntry:
      case State::kAfterDocument:
      case State::kFinished:
        fault();
        break;
    }
  }
}

// Scans the entry's held bytes; true when its closing brace (or bracket:
// which of the two closes what is the parser's to check) has been passed.
// Blocks without a backslash go by their bits: the quotes tell which bytes
// lie inside strings, and only the braces and brackets outside them are
// looked at one by one. A block with a backslash goes byte by byte; a
// backslash outside a string is a fault (false, with `faulty_`).
bool JsonFraming::scanEntry() {
  const char* data = data_;
  const std::size_t end = size_;
  std::size_t at = scan_;
  int depth = depth_;
  bool inString = inString_;
  while (at < end) {
    const std::size_t count = std::min<std::size_t>(64, end - at);
    const std::uint64_t held = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    const SpecialBytes found = specialBytes(data + at);
    if ((found.backslashes & held) != 0) {
      const std::size_t blockEnd = at + count;
      while (at < blockEnd) {
        const char c = data[at++];
        if (inString) {
          if (c == '"') {
            inString = false;
          } else if (c == '\\') {
            ++at;  // the escaped byte ends no string (it may lie past the block, or the data held)
          }
        } else if (c == '"') {
          inString = true;
        } else if (c == '\\') {
          // No JSON has a backslash outside a string, and the parser would
          // take the byte after it for escaped, a quote included, so that
          // its strings would no longer be the framing's: the entry is
          // malformed here.
          fault();
          return false;
        } else if (c == '{' || c == '[') {
          ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
          scan_ = at;
          depth_ = 0;
          return true;
        }
      }
      continue;
    }
    const std::uint64_t inside = insideStrings(found.quotes & held) ^ (inString ? ~std::uint64_t{0} : 0);
    for (std::uint64_t brackets = found.brackets & held & ~inside; brackets != 0; brackets &= brackets - 1) {
      const int bit = std::countr_zero(brackets);
      if ((data[at + static_cast<std::size_t>(bit)] | 0x20) == '{') {
        ++depth;
      } else if (--depth == 0) {
        scan_ = at + static_cast<std::size_t>(bit) + 1;
        depth_ = 0;
        return true;
      }
    }
    inString = ((inside >> (count - 1)) & 1) != 0;
    at += count;
  }
  scan_ = at;
  depth_ = depth;
  inString_ = inString;
  return false;
}

void JsonFraming::endEntry() {
  if (scan_ - entryStart_ > kMaxJsonEntryBytes) {
    fault();
    return;
  }
  if (ends_.empty()) firstStart_ = entryStart_;
  ends_.push_back(scan_);
  state_ = singleObject_ ? State::kAfterDocument : State::kAfterEntry;
}

void JsonFraming::fault() { faulty_ = true; }

bool JsonFraming::windowFull() const { return !ends_.empty() && scan_ - firstStart_ >= kJsonWindowBytes; }

// Forgets the whole entries held and every byte scanned outside an entry:
// only an entry still being framed stays, moved to the front.
void JsonFraming::dropUsedBytes() {
  ends_.clear();
  const std::size_t keep = state_ == State::kInEntry ? entryStart_ : std::min(scan_, size_);
  if (keep <= 1) return;
  const std::size_t shift = keep - 1;
  std::memmove(data_ + 1, data_ + keep, size_ - keep);
  size_ -= shift;
  scan_ -= shift;
  if (state_ == State::kInEntry) entryStart_ -= shift;
}

void JsonFraming::append(const char* bytes, std::size_t count) {
  constexpr std::size_t kTail = kJsonWindowPadding + kScanOverrun;
  if (data_ == nullptr || count > room_ - kTail - size_) {
    if (count > SIZE_MAX / 2 - kTail - size_) raiseError(kOutOfMemory);
    const std::size_t needed = size_ + count + kTail;
    const std::size_t room = std::max({needed, room_ + room_ / 2, std::size_t{65536}});
    void* grown = std::realloc(data_, room);
    if (grown == nullptr) raiseError(kOutOfMemory);
    if (data_ == nullptr) static_cast<char*>(grown)[0] = ' ';
    data_ = static_cast<char*>(grown);
    room_ = room;
  }
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
  std::memset(data_ + size_, ' ', kTail);
}

}  // namespace tleconv
