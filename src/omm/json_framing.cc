// The framing scans each byte once. Inside an entry it skips, sixteen bytes
// at a time, everything that is none of the six bytes that matter (" \ { }
// [ ]); those it meets one by one. Between entries it reads byte by byte:
// only blanks, a comma or a bracket may stand there.
#include "omm/json_framing.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/errors.h"
#include "omm/json_text.h"

namespace tleconv {
namespace {

// Bytes the scan may load past the data held (one block of sixteen), kept
// readable and blank.
constexpr std::size_t kScanOverrun = 16;

// The first byte at or after `at`, and before `end`, that is a quote, a
// backslash, a brace or a bracket (or a few bytes taken for one: a control
// byte 0x02 and '|', which the caller passes over); `end` when there is none.
// With 0x20 set in every byte, '[' becomes '{', ']' '}' and '\' '|', so four
// comparisons find the six bytes.
std::size_t nextSpecialByte(const char* data, std::size_t at, std::size_t end) {
  const __m128i lower = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('|');
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  for (; at < end; at += 16) {
    const __m128i bytes = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), lower);
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return std::min(at + static_cast<std::size_t>(std::countr_zero(mask)), end);
  }
  return end;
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
  // The window's brackets stand on bytes already scanned: the one before its
  // first entry, and the one after its last (given back on the next call).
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
bool JsonFraming::scanEntry() {
  const char* data = data_;
  const std::size_t end = size_;
  std::size_t at = scan_;
  int depth = depth_;
  bool inString = inString_;
  while (at < end) {
    at = nextSpecialByte(data, at, end);
    if (at == end) break;
    const char c = data[at++];
    if (inString) {
      if (c == '"') {
        inString = false;
      } else if (c == '\\') {
        ++at;  // the escaped byte ends no string (it may lie past the data held)
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      scan_ = at;
      depth_ = 0;
      return true;
    }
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
