#include "convert/conversion_pass.h"

#include <memory>
#include <string_view>

#include "base/errors.h"
#include "base/extended.h"
#include "convert/dialogue_texts.h"
#include "convert/record_block.h"
#include "convert/record_writer.h"
#include "convert/set_makers.h"
#include "convert/set_reader_factory.h"
#include "elements/element_set.h"

namespace tleconv {
namespace {

// A red message of three items, then an empty line.
void showFaultySet(Console& console, std::string_view opening, std::string_view nameLine, std::string_view closing) {
  console.setBackground(kRed);
  console.writeText(opening);
  console.writeText(nameLine);
  console.writeText(closing);
  console.newLine();
  console.setBackground(kBlack);
  console.newLine();
}

}  // namespace

void convertFile(Console& console, ChannelTable& channels, float& count) {
  // The status line; the count is redrawn where it first stood.
  setErrorPlace(kPlaceStatusLine);
  console.newLine();
  console.writeText(kWorking);
  console.writeText(kCountLabel);
  console.writeNumber(count);
  const int countColumn = console.cursorColumn() - 3;
  const int countRow = console.cursorRow();

  // AMSAT.ITK takes the records after those of earlier files, a block at a
  // time.
  setErrorPlace(kPlaceOpenOutput);
  channels.openChannel(kOutputChannel, kOutputFileName, ChannelMode::Append);
  RecordBlock records(channels, kOutputChannel);

  // Before a stream's read waits for bytes to come, what its sets gave is
  // out: the records held are written and the screen shows the count.
  channels.callBeforeWait(kInputChannel, [&] {
    const int place = currentErrorPlace();
    setErrorPlace(kPlaceWriteRecord);
    records.flush();
    setErrorPlace(kPlaceRedrawCount);
    console.presentBeforeWait();
    setErrorPlace(place);
  });
  // The call goes with the records it writes, however the pass ends.
  struct CallRemoval {
    ChannelTable& channels;
    ~CallRemoval() {
      try {
        channels.callBeforeWait(kInputChannel, nullptr);
      } catch (...) {
      }
    }
  } callRemoval{channels};

  // Every set of the input: the sets of a two-line file, or the entries of an
  // OMM file, each as the set its lines would give. A rejected one gets its
  // red message only; an accepted one is counted (with a red message when a
  // check digit is wrong) and written as a record.
  setErrorPlace(kPlaceReadSet);
  const std::unique_ptr<SetReader> reader = makeSetReader(channels, kInputChannel);
  // A record from the makers is held where they put it, its batch's room,
  // which the records leave before the batch is given back; the stream's
  // is copied.
  //
  // Between two looks, only the count grows: it is placed in its cells when
  // anything may show the screen or change it, at a look, before a red
  // message, at the end of the input and when a fault ends the pass, so
  // the screen is always what placing it after every set would make it.
  // (The count shown is that of the records held: a set whose record fails
  // to be held is not counted on the screen.)
  float countHeld = count;
  bool countPlaced = true;
  const auto placeCount = [&] {
    if (countPlaced) return;
    console.placeNumberAt(countRow, countColumn, countHeld);
    countPlaced = true;
  };
  const auto convertSet = [&](const MadeSet& set, bool look, bool inPlace) {
    if (set.kind == SetKind::kRejected || !set.checksumOk) {
      setErrorPlace(kPlaceRedrawCount);
      placeCount();
    }
    setErrorPlace(kPlaceSetMessage);
    if (set.kind == SetKind::kRejected) {
      showFaultySet(console, kRejectedSetOpening, set.nameLine, kRejectedSetClosing);
      return;
    }
    count = storeSingle(static_cast<Extended>(count) + 1);
    checkFloat();
    if (!set.checksumOk) showFaultySet(console, kMarkedSetOpening, set.nameLine, kMarkedSetClosing);

    setErrorPlace(kPlaceWriteRecord);
    if (inPlace) {
      records.holdInPlace(set.record);
    } else {
      records.append(set.record);
    }
    countHeld = count;
    countPlaced = false;

    if (look) {
      setErrorPlace(kPlaceRedrawCount);
      console.writeNumberAt(countRow, countColumn, count);
      countPlaced = true;
    }
  };
  try {
    const unsigned makers = setMakerCount();
    if (makers > 0 && !channels.readsStream(kInputChannel)) {
      // A stored file: its sets are made on the makers' threads while the
      // next ones are read.
      SetMakers made(*reader, makers);
      // The sets of a batch come faster than anyone reads the count: the
      // display looks once every few sets (a look reads the clock), and at
      // the end of the input, a red message or a fault.
      constexpr unsigned kSetsPerLook = 32;
      try {
        for (unsigned sinceLook = 0;;) {
          setErrorPlace(kPlaceReadSet);
          const MadeSet set = made.next();
          if (set.kind == SetKind::kEndOfInput) break;
          sinceLook = (sinceLook + 1) % kSetsPerLook;
          convertSet(set, sinceLook == 0, /*inPlace=*/true);
          if (set.lastOfBatch) {
            setErrorPlace(kPlaceWriteRecord);
            records.flush();
          }
        }
      } catch (...) {
        // The records held lie in the makers' batches, which end with them.
        records.flush();
        throw;
      }
    } else {
      // A stream: each set is converted as soon as it has come, so that the
      // count keeps up with a slow producer.
      ElementSet set;
      char record[kMaxRecordBytes];
      for (;;) {
        setErrorPlace(kPlaceReadSet);
        const SetKind kind = reader->nextElementSet(set);
        if (kind == SetKind::kEndOfInput) break;
        MadeSet made{kind, set.checksumOk, false, set.nameLine, {}};
        if (kind == SetKind::kAccepted) {
          setErrorPlace(kPlaceWriteRecord);
          made.record = std::string_view(record, static_cast<std::size_t>(putRecord(record, set) - record));
        }
        convertSet(made, /*look=*/true, /*inPlace=*/false);
      }
    }
  } catch (...) {
    // A fault in the input (or on the screen) keeps the records before it,
    // and the count of them.
    placeCount();
    records.flush();
    throw;
  }

  // The end of the input: the count placed, the records held written, a new
  // line below the last message, and both files closed.
  setErrorPlace(kPlaceRedrawCount);
  placeCount();
  setErrorPlace(kPlaceWriteRecord);
  records.flush();
  setErrorPlace(kPlaceEndOfInput);
  console.newLine();
  channels.closeAll();
}

}  // namespace tleconv
