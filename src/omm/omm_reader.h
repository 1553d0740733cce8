// What every reader of OMM files gives, whatever its format: bytes pulled
// from a ByteSource, one entry at a time. Each format's reader is made in its
// own folder (omm/csv, omm/json, omm/kvn, omm/xml).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "elements/set_reader.h"
#include "omm/byte_source.h"
#include "omm/omm_entry.h"

namespace tleconv {

// An entry's bytes as the file holds them, taken whole to be read later
// (OmmReader::takeEntry). The room keeps its size from entry to entry.
struct TakenEntry {
  std::string room;      // the entry's bytes, then any the reader needs past them
  std::size_t size = 0;  // the entry's bytes

  // Copies the entry's bytes into the room, with at least `past` bytes of
  // room after them.
  void keep(std::string_view bytes, std::size_t past = 0) {
    if (room.size() < bytes.size() + past) room.resize(bytes.size() + past);
    std::memcpy(room.data(), bytes.data(), bytes.size());
    size = bytes.size();
  }
};

class OmmReader {
 public:
  virtual ~OmmReader() = default;
  // Reads the next entry into `entry` (cleared first); false at the end of
  // the file. A file malformed as a whole raises 62 (its data end inside a
  // piece) at the entry where the fault is found: the entries before it have
  // been given already. Errors of the source pass through. The entry's
  // texts may be the reader's own bytes (OmmEntry::refer): they hold until
  // the next call.
  virtual bool nextEntry(OmmEntry& entry) = 0;

  // Reading in two steps, so that the costlier one runs on the threads that
  // make the sets: takeEntry, on the reading thread, gives the next entry
  // as nextEntry does, or takes its bytes whole into `taken` instead, to be
  // read by readTaken. It gives kEnd at the end of the file, and raises what
  // nextEntry raises where nextEntry raises it, save the faults that lie in
  // a taken entry's own bytes: readTaken raises those, as nextEntry would at
  // that entry. A reader that takes no entries reads each at once.
  enum class Taking { kEnd, kRead, kTaken };
  virtual Taking takeEntry(OmmEntry& entry, TakenEntry& /*taken*/) {
    return nextEntry(entry) ? Taking::kRead : Taking::kEnd;
  }
  // What a thread that reads taken entries keeps (a parser); null when
  // the reader takes none.
  virtual std::unique_ptr<SetMaking> newMaking() const { return nullptr; }
  // Reads a taken entry into `entry` (cleared first), with what this thread
  // keeps (newMaking's, of this reader). The entry's texts may be the taken
  // bytes or the making's own: they hold until the taken entry or the
  // making is used again. It touches nothing else of the reader, so
  // several threads may read taken entries at once.
  virtual void readTaken(const TakenEntry& /*taken*/, SetMaking* /*making*/, OmmEntry& entry) const { entry.clear(); }
};

}  // namespace tleconv
