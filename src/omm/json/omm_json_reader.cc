// The JSON reader of OMM files: an array of objects (or one object), each
// object one entry, its members the entry's keys.
//
// The file comes in windows of whole entries (json_framing.h); each entry is
// then read from its own bytes (json_entry_reader.h), so the entries before
// a fault are given before it is reported. An entry of usual size may be
// taken whole instead, and read on the thread that makes its set.
#include "omm/json/omm_json_reader.h"

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/errors.h"
#include "omm/json/json_entry_reader.h"
#include "omm/json/json_framing.h"

namespace tleconv {
namespace {

static_assert(kJsonWindowPadding >= kJsonEntryPadding, "a window must hold the parser's padding");

// The most bytes of an entry that is taken whole: far beyond a usual entry
// (about 500 bytes; 1,300 with every key OMM has), so that nearly every
// entry is read on the threads that make the sets, and few enough that the
// entries held waiting stay small. A longer one is read at once.
constexpr std::size_t kMostTakenBytes = 2048;

// What a thread that reads taken entries keeps: its own parser and keys.
struct JsonMaking final : SetMaking {
  JsonEntryReader entries;
};

class JsonOmmReader final : public OmmReader {
 public:
  explicit JsonOmmReader(ByteSource& source) : framing_(source) {}

  bool nextEntry(OmmEntry& entry) override;
  Taking takeEntry(OmmEntry& entry, TakenEntry& taken) override;
  std::unique_ptr<SetMaking> newMaking() const override { return std::make_unique<JsonMaking>(); }
  void readTaken(const TakenEntry& taken, SetMaking* making, OmmEntry& entry) const override;

 private:
  enum class State { kBetweenWindows, kInWindow, kDone, kFailed };

  // The next entry's bytes, in the window, readable up to the window's
  // padding; false at the end of the file.
  bool nextEntryBytes(std::string_view& bytes);
  // Reads an entry of the window at once.
  void readAtOnce(std::string_view bytes, OmmEntry& entry);

  JsonFraming framing_;
  JsonWindow window_;
  std::size_t next_ = 0;   // the window's next entry
  std::size_t after_ = 0;  // where the window's entry before it ends (1, past the '[', for the first)
  State state_ = State::kBetweenWindows;
  JsonEntryReader entries_;
};

bool JsonOmmReader::nextEntryBytes(std::string_view& bytes) {
  try {
    for (;;) {
      switch (state_) {
        case State::kBetweenWindows:
          if (!framing_.nextWindow(window_)) {
            state_ = State::kDone;
            return false;
          }
          if (window_.entryEnds.empty()) raiseError(kInputPastEnd);
          next_ = 0;
          after_ = 1;
          state_ = State::kInWindow;
          continue;
        case State::kInWindow:
          break;
        case State::kDone:
          return false;
        case State::kFailed:
          raiseError(kInputPastEnd);
      }
      if (next_ == window_.entryEnds.size()) {
        // A window cut at a fault ends with the fault.
        if (window_.faultAfter) raiseError(kInputPastEnd);
        state_ = State::kBetweenWindows;
        continue;
      }
      // Only blanks and a comma stand between two entries (or the '[' and
      // the first), and every entry opens with a brace.
      std::size_t start = after_;
      while (window_.bytes[start] != '{') ++start;
      after_ = window_.entryEnds[next_++];
      bytes = std::string_view(window_.bytes + start, after_ - start);
      return true;
    }
  } catch (...) {
    state_ = State::kFailed;
    throw;
  }
}

void JsonOmmReader::readAtOnce(std::string_view bytes, OmmEntry& entry) {
  const std::size_t readable =
      window_.size + kJsonWindowPadding - static_cast<std::size_t>(bytes.data() - window_.bytes);
  try {
    entries_.read(bytes.data(), bytes.size(), readable, entry);
  } catch (...) {
    state_ = State::kFailed;
    entry.clear();
    throw;
  }
}

bool JsonOmmReader::nextEntry(OmmEntry& entry) {
  entry.clear();
  std::string_view bytes;
  if (!nextEntryBytes(bytes)) return false;
  readAtOnce(bytes, entry);
  return true;
}

OmmReader::Taking JsonOmmReader::takeEntry(OmmEntry& entry, TakenEntry& taken) {
  entry.clear();
  std::string_view bytes;
  if (!nextEntryBytes(bytes)) return Taking::kEnd;
  if (bytes.size() > kMostTakenBytes) {
    readAtOnce(bytes, entry);
    return Taking::kRead;
  }
  taken.keep(bytes, kJsonEntryPadding);
  return Taking::kTaken;
}

void JsonOmmReader::readTaken(const TakenEntry& taken, SetMaking* making, OmmEntry& entry) const {
  static_cast<JsonMaking*>(making)->entries.read(taken.room.data(), taken.size, taken.room.size(), entry);
}

}  // namespace

std::unique_ptr<OmmReader> makeJsonOmmReader(ByteSource& source) {
  return std::make_unique<JsonOmmReader>(source);
}

}  // namespace tleconv
