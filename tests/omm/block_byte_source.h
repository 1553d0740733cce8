// A file's bytes handed out in blocks of a chosen size, and the entries an
// OMM reader gives from them, for the readers' tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "omm/byte_source.h"
#include "omm/omm_entry.h"
#include "omm/omm_reader.h"
#include "support/test_support.h"

namespace tleconv::testing {

class BlockByteSource : public ByteSource {
 public:
  BlockByteSource(std::string bytes, std::size_t block) : bytes_(std::move(bytes)), block_(block) {}
  std::string_view nextBytes() override {
    const std::size_t size = std::min(block_, bytes_.size() - at_);
    // Each block in a copy of its own, so that a reader that keeps a view
    // past the next call reads freed memory (which the sanitizers see).
    current_ = std::make_unique<char[]>(size + 1);
    std::copy_n(bytes_.data() + at_, size, current_.get());
    at_ += size;
    return std::string_view(current_.get(), size);
  }

 private:
  std::string bytes_;
  std::size_t block_;
  std::size_t at_ = 0;
  std::unique_ptr<char[]> current_;
};

// One entry as plain texts: "" for a missing field.
using EntryTexts = std::array<std::string, kOmmFieldCount>;

inline EntryTexts textsOf(const OmmEntry& entry) {
  EntryTexts texts;
  for (std::size_t i = 0; i < kOmmFieldCount; ++i) texts[i] = std::string(entry.get(static_cast<OmmField>(i)));
  return texts;
}

// What a reader gives from a file: its entries, and the error number that
// ended it (0 when it ended cleanly).
struct ReadResult {
  std::vector<EntryTexts> entries;
  int error = 0;
};

using ReaderFactory = std::function<std::unique_ptr<OmmReader>(ByteSource&)>;

inline ReadResult readAllEntries(const ReaderFactory& make, std::string bytes, std::size_t block = 65536) {
  BlockByteSource source(std::move(bytes), block);
  ReadResult result;
  try {
    std::unique_ptr<OmmReader> reader = make(source);
    OmmEntry entry;
    while (reader->nextEntry(entry)) {
      result.entries.push_back(textsOf(entry));
      if (result.entries.size() > 100000) break;  // a reader that never ends fails its test
    }
  } catch (const RaisedError& error) {
    result.error = error.number();
  }
  return result;
}

// An entry as "KEY=value;..." (fields in their order, "*" after a cut one,
// "~" at the end of an incomplete entry) and a line end.
inline std::string shownEntry(const OmmEntry& entry) {
  std::string shown;
  for (std::size_t i = 0; i < kOmmFieldCount; ++i) {
    const auto field = static_cast<OmmField>(i);
    if (!entry.has(field)) continue;
    shown +=
        std::string(ommFieldName(field)) + "=" + std::string(entry.get(field)) + (entry.isCut(field) ? "*" : "") + ";";
  }
  return shown + (entry.isComplete() ? "\n" : "~\n");
}

// Every entry (at most `most`) as shownEntry gives it, then "$" at the end
// or "!" and the number raised.
inline std::string entriesOf(const ReaderFactory& make, std::string_view text, std::size_t block, int most) {
  BlockByteSource source(std::string(text), block);
  std::string shown;
  int raised = 0;
  try {
    const std::unique_ptr<OmmReader> reader = make(source);
    OmmEntry entry;
    for (int entries = 0; entries < most && reader->nextEntry(entry); ++entries) shown += shownEntry(entry);
  } catch (const RaisedError& error) {
    raised = error.number();
  }
  return shown + (raised ? "!" + std::to_string(raised) : "$");
}

// The entries as entriesOf shows them, read in two steps as the set makers
// read them (OmmReader::takeEntry, then readTaken): up to `lag` entries
// wait, taken or read, before the oldest is shown, each taken one read with
// one of two makings in turn. A fault that takeEntry raises comes only after
// the entries before it (unless one of them raises its own). `taken` counts
// the entries taken whole.
struct TakenEntries {
  std::string shown;
  std::size_t taken = 0;
};

inline TakenEntries takenEntriesOf(const ReaderFactory& make, std::string_view text, std::size_t block, std::size_t lag,
                                   int most) {
  BlockByteSource source(std::string(text), block);
  TakenEntries result;
  int readError = 0;
  int raised = 0;
  try {
    const std::unique_ptr<OmmReader> reader = make(source);
    const std::unique_ptr<SetMaking> makings[2] = {reader->newMaking(), reader->newMaking()};
    struct Place {
      OmmEntry entry;
      TakenEntry taken;
      bool isTaken = false;
    };
    std::vector<Place> places(lag);
    std::size_t read = 0;   // entries taken or read
    std::size_t shown = 0;  // of them, entries shown
    const auto showOldest = [&] {
      Place& oldest = places[shown % lag];
      if (oldest.isTaken) reader->readTaken(oldest.taken, makings[shown % 2].get(), oldest.entry);
      result.shown += shownEntry(oldest.entry);
      ++shown;
    };
    for (; read < static_cast<std::size_t>(most); ++read) {
      if (read - shown == lag) showOldest();
      Place& place = places[read % lag];
      OmmReader::Taking taking = OmmReader::Taking::kEnd;
      try {
        taking = reader->takeEntry(place.entry, place.taken);
      } catch (const RaisedError& error) {
        readError = error.number();
        break;
      }
      if (taking == OmmReader::Taking::kEnd) break;
      place.isTaken = taking == OmmReader::Taking::kTaken;
      if (place.isTaken) {
        ++result.taken;
      } else {
        place.entry.keepOwnTexts();
      }
    }
    while (shown < read) showOldest();
  } catch (const RaisedError& error) {
    raised = error.number();
  }
  const int error = raised != 0 ? raised : readError;
  result.shown += error != 0 ? "!" + std::to_string(error) : "$";
  return result;
}

inline std::string field(const EntryTexts& texts, OmmField which) {
  return texts[static_cast<std::size_t>(which)];
}

}  // namespace tleconv::testing
