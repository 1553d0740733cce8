// One entry of a JSON OMM file read from its own bytes (an object, from its
// opening brace to its closing one) by simdjson's on-demand parser: its
// structural pass indexes the entry, which also checks the UTF-8 and that no
// string holds a control character unescaped; then every value is walked.
//
// Every value is walked, even those of keys the entry ignores: on-demand
// parsing checks only what it is asked for, and a broken value anywhere makes
// the file malformed. Numbers keep the text the file spells them with; they
// are never read through a binary double here.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <string_view>

#include "omm/json/json_key_cache.h"
#include "omm/omm_entry.h"

namespace tleconv {

// A document that is not JSON (or not the JSON of an OMM file) is malformed:
// 62. The parser's lack of memory is the program's: 7.
[[noreturn]] void raiseForJsonError(simdjson::error_code error);

// The bytes an entry's reading may look at past the entry's end: the
// parser's padding.
inline constexpr std::size_t kJsonEntryPadding = simdjson::SIMDJSON_PADDING;

// Reads entries, one at a time, each with the parser's buffers and the
// cache of keys it keeps from entry to entry. One thread uses one reader.
class JsonEntryReader {
 public:
  // Fills `entry` (cleared first) from the `size` bytes of one entry at
  // `bytes`, which may be read up to `readable` bytes (at least size +
  // kJsonEntryPadding). A key given twice keeps its last value, as
  // JavaScript's JSON.parse does; null and "" make a value missing. A key
  // the entry needs whose value is true, false, an object or an array gets
  // that value's JSON text, which is no number (the entry is then rejected
  // for it, or named by that text). The texts stay in the bytes (or the
  // parser's buffer of unescaped strings) until the next entry is read, so
  // the entry refers to them instead of copying them. A malformed entry
  // raises 62.
  void read(const char* bytes, std::size_t size, std::size_t readable, OmmEntry& entry);

 private:
  using Value = simdjson::ondemand::value;
  using Field = simdjson::ondemand::field;

  void readMembers(simdjson::ondemand::object object, OmmEntry& entry);
  const char* walk(Value value, int depth);
  std::string_view stringText(Value value);
  std::string_view keyText(Field& field, Value& value);

  simdjson::ondemand::parser parser_;
  JsonKeyCache keys_;
  bool mayHoldEscapes_ = true;  // the entry being read holds a backslash
};

}  // namespace tleconv
