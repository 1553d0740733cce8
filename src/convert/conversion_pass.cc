#include "convert/conversion_pass.h"

#include <memory>

#include "base/errors.h"
#include "base/extended.h"
#include "convert/dialogue_texts.h"
#include "convert/record_block.h"
#include "convert/record_writer.h"
#include "convert/set_reader_factory.h"
#include "elements/element_set.h"

namespace tleconv {
namespace {

// A red message of three items, then an empty line.
void showFaultySet(Console& console, std::string_view opening, std::string_view nameLine,
                   std::string_view closing) {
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

  // Every set of the input: the sets of a two-line file, or the entries of an
  // OMM file, each as the set its lines would give. A rejected one gets its
  // red message only; an accepted one is counted (with a red message when a
  // check digit is wrong) and written as a record.
  setErrorPlace(kPlaceReadSet);
  const std::unique_ptr<SetReader> reader = makeSetReader(channels, kInputChannel);
  ElementSet set;
  try {
    for (;;) {
      setErrorPlace(kPlaceReadSet);
      const SetKind kind = reader->nextElementSet(set);
      if (kind == SetKind::kEndOfInput) break;
      setErrorPlace(kPlaceSetMessage);
      if (kind == SetKind::kRejected) {
        showFaultySet(console, kRejectedSetOpening, set.nameLine, kRejectedSetClosing);
        continue;
      }
      count = storeSingle(static_cast<Extended>(count) + 1);
      checkFloat();
      if (!set.checksumOk) showFaultySet(console, kMarkedSetOpening, set.nameLine, kMarkedSetClosing);

      setErrorPlace(kPlaceWriteRecord);
      writeRecord(records, set);

      setErrorPlace(kPlaceRedrawCount);
      console.writeNumberAt(countRow, countColumn, count);
    }
  } catch (...) {
    // A fault in the input (or on the screen) keeps the records before it.
    records.flush();
    throw;
  }

  // The end of the input: the records held written, a new line below the
  // last message, and both files closed.
  setErrorPlace(kPlaceWriteRecord);
  records.flush();
  setErrorPlace(kPlaceEndOfInput);
  console.newLine();
  channels.closeAll();
}

}  // namespace tleconv
