// The AMSAT verbose element record: thirteen labelled lines and an empty one,
// CR LF ends, with the record checksum summed over the set's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/channels.h"
#include "elements/element_set.h"
#include "base/text.h"
#include "convert/channel_numbers.h"
#include "convert/record_block.h"

namespace tleconv {

// Adds the characters of a text to the checksum: "-" adds 1, "+" adds 2, and
// any other character the value parseNumber gives it (the digits 1 to 9 their
// value, everything else nothing). The sum is a signed 16-bit integer.
void addToChecksum(std::int16_t& checksum, std::string_view text);

// The decay text of line 11: the general text of the single-precision decay,
// its first 7 and last 5 characters when it has 11 or more.
Text decayRateText(float decay);

// The record checksum of a set.
std::int16_t recordChecksum(const ElementSet& set);

// The most bytes a record takes: a marked name of 285 bytes and twelve lines
// of at most 50 bytes.
inline constexpr std::size_t kMaxRecordBytes = 2048;

// Puts the set's record at `out`, which has room for kMaxRecordBytes, and
// returns where it ends. Touches nothing else, so sets may be put on
// several threads at once.
char* putRecord(char* out, const ElementSet& set);

// The record's bytes, exactly as they go to the file.
Text recordText(const ElementSet& set);

// Appends the set's record to the block on its way to channel 2. A failing
// write of the block raises its error; the file then holds the whole records
// written before it.
void writeRecord(RecordBlock& records, const ElementSet& set);

}  // namespace tleconv
