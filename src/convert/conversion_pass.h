// The conversion pass: one input file already open on channel 1 through the
// reader and the record writer into AMSAT.ITK, with the status line, the live
// count redrawn in place and a red message for each faulty set.
#pragma once

#include "files/channels.h"
#include "console/console.h"
#include "convert/channel_numbers.h"

namespace tleconv {

// The places of the pass's steps, between the driver's conversion step (900)
// and its summary (1000).
enum PassPlace : int {
  kPlaceStatusLine = 910,
  kPlaceOpenOutput = 920,
  kPlaceReadSet = 930,
  kPlaceSetMessage = 940,
  kPlaceWriteRecord = 950,
  kPlaceRedrawCount = 960,
  kPlaceEndOfInput = 970,
};
inline constexpr int kFirstPassPlace = kPlaceStatusLine;
inline constexpr int kLastPassPlace = kPlaceEndOfInput;

// Converts channel 1, counting the accepted sets in `count` (single precision,
// as the screen shows it), and leaves all channels closed. Errors pass to the
// caller's trap; the records already written stay.
void convertFile(Console& console, ChannelTable& channels, float& count);

}  // namespace tleconv
