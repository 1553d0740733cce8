// The framing of a JSON OMM file: its top-level array (or its one object)
// cut into windows of whole entries, so that the parser reads a few hundred
// KiB at a time, whatever the file's size, and memory stays flat.
//
// The framing looks only at what decides where an entry ends: the quotes and
// escapes of strings, and the braces and brackets outside them. Between the
// entries it checks the array's own syntax (blanks, one comma, the closing
// bracket, nothing but blanks after it); what an entry holds is the parser's
// to check, window by window.
#pragma once

#include <cstddef>
#include <vector>

#include "omm/byte_source.h"

namespace tleconv {

// The bytes any window may be read past its end: the parser's padding
// (simdjson::SIMDJSON_PADDING, checked where the parser reads a window).
inline constexpr std::size_t kJsonWindowPadding = 64;

// The most bytes of one entry, from its opening brace to its closing one,
// far beyond any real entry (about 500 bytes): a longer one makes the file
// malformed there.
inline constexpr std::size_t kMaxJsonEntryBytes = 4 * 1024 * 1024;

// About how many bytes of whole entries a window holds (one more entry may
// take it beyond).
inline constexpr std::size_t kJsonWindowBytes = 512 * 1024;

// Some whole entries of the file as one JSON array: '[', the entries with
// what separates them in the file, ']', then at least kJsonWindowPadding
// readable bytes. A single object at the file's root comes as an array of
// one entry.
struct JsonWindow {
  char* bytes = nullptr;
  std::size_t size = 0;  // through the ']'
  // Where each entry ends in `bytes`: the place after its closing brace.
  std::vector<std::size_t> entryEnds;
  // The file is malformed after these entries: its data end inside an entry
  // or the array, an entry is too long, or bytes stand where the array's
  // syntax allows none.
  bool faultAfter = false;

  // Keeps only the first `count` entries (fewer than the window has), and
  // marks the file malformed after them.
  void keepEntries(std::size_t count);
};

class JsonFraming {
 public:
  explicit JsonFraming(ByteSource& source) : source_(source) {}
  JsonFraming(const JsonFraming&) = delete;
  JsonFraming& operator=(const JsonFraming&) = delete;
  ~JsonFraming();

  // The next window, valid until the next call: false when the file has
  // ended well after the last window. A window without entries comes only
  // with `faultAfter`. After a window with `faultAfter`, false. Errors of the
  // source pass through; memory that cannot be had raises 7.
  bool nextWindow(JsonWindow& window);

  // The bytes held now: about one window, one entry and one block of the
  // source at most, whatever the file's size and whatever stands between its
  // entries.
  std::size_t heldBytes() const { return size_ - 1; }

 private:
  enum class State { kStart, kArrayOpen, kInEntry, kAfterEntry, kBeforeEntry, kAfterDocument, kFinished };

  void scanHeld();
  bool scanEntry();
  void endEntry();
  void fault();
  bool windowFull() const;
  void dropUsedBytes();
  void append(const char* bytes, std::size_t count);

  ByteSource& source_;
  char* data_ = nullptr;  // data_[0] stays free for a window's '['
  std::size_t size_ = 1;  // the bytes held, from data_
  std::size_t room_ = 0;
  std::size_t scan_ = 1;  // the next byte to look at (one past size_ after an escape that ends the data)
  State state_ = State::kStart;
  bool singleObject_ = false;
  bool sourceEnded_ = false;
  bool faulty_ = false;
  // The entry being framed: where it starts, how deep the scan is in it and
  // whether inside a string.
  std::size_t entryStart_ = 0;
  int depth_ = 0;
  bool inString_ = false;
  // The whole entries held: where the first starts, where each ends.
  std::size_t firstStart_ = 0;
  std::vector<std::size_t> ends_;
  // The byte that the last window's ']' stands on, given back on the next call.
  std::size_t patchedAt_ = 0;
  char patchedByte_ = 0;
  bool patched_ = false;
};

}  // namespace tleconv
