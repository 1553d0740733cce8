// What every reader of OMM files gives, whatever its format: bytes pulled
// from a ByteSource, one entry at a time. Each format's reader is made in its
// own folder (omm/csv, omm/json, omm/kvn, omm/xml).
#pragma once

#include "omm/byte_source.h"
#include "omm/omm_entry.h"

namespace tleconv {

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
};

}  // namespace tleconv
