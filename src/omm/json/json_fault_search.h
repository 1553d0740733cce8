// The parser's first look at a window of a JSON OMM file: its structural
// pass, which also checks the UTF-8 and that no string holds a control
// character unescaped. When it refuses the window, the search below finds
// the entries before the fault, so that they are still given.
#pragma once

#include <simdjson.h>

#include "omm/json/json_framing.h"

namespace tleconv {

// A document that is not JSON (or not the JSON of an OMM file) is malformed:
// 62. The parser's lack of memory is the program's: 7.
[[noreturn]] void raiseForJsonError(simdjson::error_code error);

// Indexes the window into `document`, ready to walk. When the structural
// pass refuses it, the fault lies in one of its entries: the window is cut
// after the longest run of leading entries that the pass accepts (found by
// halving, each step indexing up to an entry's end, so that the search costs
// a few passes over one window, never over the file) and marked malformed
// after them. Raises 62 when not even the first entry is accepted.
void indexJsonWindow(simdjson::ondemand::parser& parser, JsonWindow& window,
                     simdjson::ondemand::document& document);

}  // namespace tleconv
