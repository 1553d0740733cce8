// An OMM entry as the element set its three-line set would give: each field
// is made straight from the entry's rounded value, its text exactly as the
// two-line reader cuts it from the standard line 1 and line 2 and its value
// as that reader reads and stores it, so both kinds of file reach the same
// record.
#pragma once

#include <memory>
#include <vector>

#include "elements/element_set.h"
#include "elements/set_reader.h"
#include "omm/element_file_kind.h"
#include "omm/omm_entry.h"
#include "omm/omm_reader.h"

namespace tleconv {

// The longest name line; OBJECT_NAME is cut to it.
inline constexpr std::size_t kMaxNameLineLength = 255;

// Makes the set of an entry. True when the entry is accepted: every field of
// `set` is filled and checksumOk is true (an entry has no check digits to
// fail). False when it is rejected (a needed value missing, a value that is
// not a number or does not fit its columns once rounded): only set.nameLine
// is filled, with the name the red message shows. The name line is
// OBJECT_NAME in code page 437, or else the catalog number's text. The set's
// texts keep their room from entry to entry. Storing a value raises nothing:
// every accepted value fits.
bool ommElementSet(const OmmEntry& entry, ElementSet& set);

// The sets of an OMM file, as ElementSetReader gives the sets of a two-line
// file, read by the reader of the file's format. A pending set is its entry,
// read whole or taken whole as its bytes (OmmReader::takeEntry); making it
// reads a taken entry, then makes the entry's set. A 62 of the reader's
// own, which says nothing more, is raised again as the file of the kind
// being malformed (malformedText), for the line on standard error.
class OmmSetReader : public SetReader {
 public:
  OmmSetReader(ElementFileKind kind, std::unique_ptr<OmmReader> reader);
  void keepPlaces(std::size_t count) override;
  // The next entry, kept in the place, or the end of the input. A file
  // malformed from some point on raises 62 there; the entries before it
  // have been read.
  SetKind readPending(std::size_t place, ElementSet& set) override;
  std::unique_ptr<SetMaking> newMaking() override { return reader_->newMaking(); }
  // An entry costs two to three times what a two-line set costs to make:
  // half a batch of them takes about as long, and twice as many batches are
  // under way in the same sets (see SetMakers).
  std::size_t setsPerBatch() const override { return kSetsPerBatch / 2; }
  // The entry's set: accepted, or rejected (only nameLine is set). An entry
  // the reader marks incomplete is rejected. A taken entry's own fault
  // raises 62 here.
  SetKind makePending(std::size_t place, ElementSet& set, SetMaking* making) override;

 private:
  // A pending entry: read (its texts its own), or taken.
  struct Place {
    OmmEntry entry;  // its texts keep their room from entry to entry
    TakenEntry taken;
    bool isTaken = false;
  };

  ElementFileKind kind_;
  std::unique_ptr<OmmReader> reader_;
  std::vector<Place> places_;
};

}  // namespace tleconv
