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

// What a reader gives from a file when its entries are read in two steps
// (OmmReader::takeEntry, then readTaken), as the set makers read them: up to
// `lag` entries wait, taken or read, before the oldest is read, each with
// one of two makings in turn. A fault that takeEntry raises comes only after
// the entries before it have been read (and have not raised one of their
// own). `taken` counts the entries taken whole.
struct TakenReadResult {
  ReadResult read;
  std::size_t taken = 0;
};

inline TakenReadResult readAllEntriesTaken(const ReaderFactory& make, std::string bytes, std::size_t lag,
                                           std::size_t block = 65536) {
  BlockByteSource source(std::move(bytes), block);
  TakenReadResult result;
  try {
    std::unique_ptr<OmmReader> reader = make(source);
    const std::unique_ptr<SetMaking> makings[2] = {reader->newMaking(), reader->newMaking()};
    struct Place {
      OmmEntry entry;
      TakenEntry taken;
      bool isTaken = false;
    };
    std::vector<Place> places(lag);
    std::size_t read = 0;  // entries taken or read
    std::size_t made = 0;  // of them, entries given
    const auto giveOldest = [&] {
      Place& oldest = places[made % lag];
      if (oldest.isTaken) reader->readTaken(oldest.taken, makings[made % 2].get(), oldest.entry);
      result.read.entries.push_back(textsOf(oldest.entry));
      ++made;
    };
    int readError = 0;
    for (;; ++read) {
      if (read - made == lag) giveOldest();
      Place& place = places[read % lag];
      OmmReader::Taking taking;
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
      if (read > 100000) break;  // a reader that never ends fails its test
    }
    while (made < read) giveOldest();
    result.read.error = readError;
  } catch (const RaisedError& error) {
    result.read.error = error.number();
  }
  return result;
}

// Every entry (at most `most`) as "KEY=value;..." (fields in their order,
// "*" after a cut one, "~" at the end of an incomplete entry), one a line,
// then "$" at the end or "!" and the number raised.
inline std::string entriesOf(const ReaderFactory& make, std::string_view text, std::size_t block, int most) {
  BlockByteSource source(std::string(text), block);
  std::string shown;
  const int raised = raisedNumber([&] {
    const std::unique_ptr<OmmReader> reader = make(source);
    OmmEntry entry;
    for (int entries = 0; entries < most && reader->nextEntry(entry); ++entries) {
      for (std::size_t i = 0; i < kOmmFieldCount; ++i) {
        const auto field = static_cast<OmmField>(i);
        if (!entry.has(field)) continue;
        shown += std::string(ommFieldName(field)) + "=" + std::string(entry.get(field)) +
                 (entry.isCut(field) ? "*" : "") + ";";
      }
      shown += entry.isComplete() ? "\n" : "~\n";
    }
  });
  return shown + (raised ? "!" + std::to_string(raised) : "$");
}

inline std::string field(const EntryTexts& texts, OmmField which) {
  return texts[static_cast<std::size_t>(which)];
}

}  // namespace tleconv::testing
