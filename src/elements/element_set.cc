/*
 * Derives a record's name from the set's name line and check result.
 */
#include "elements/element_set.h"

#include "elements/line_format.h"

namespace tleconv {

void recordNameFor(std::string_view nameLine, bool checksumOk, Text& recordName) {
  if (checksumOk) {
    // A shorter or empty name line is taken whole, unpadded.
    recordName.assign(nameLine.substr(0, kRecordNameLength));
  } else {
    recordName = joinTexts(joinTexts(nameLine, "         "), kChecksumMark);
  }
}

}  // namespace tleconv
