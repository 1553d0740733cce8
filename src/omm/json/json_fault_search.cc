#include "omm/json/json_fault_search.h"

#include <cstddef>

#include "base/errors.h"

namespace tleconv {
namespace {

namespace od = simdjson::ondemand;

static_assert(kJsonWindowPadding >= simdjson::SIMDJSON_PADDING, "a window must hold the parser's padding");

// Indexes the window's first `count` entries (at least one): its ']' stands
// for a moment after the last of them. True when the structural pass
// accepts them.
bool acceptsEntries(od::parser& parser, JsonWindow& window, std::size_t count) {
  const std::size_t close = window.entryEnds[count - 1];
  const char saved = window.bytes[close];
  window.bytes[close] = ']';
  od::document document;
  const simdjson::error_code error =
      parser.iterate(window.bytes, close + 1, close + 1 + kJsonWindowPadding).get(document);
  window.bytes[close] = saved;
  if (error == simdjson::MEMALLOC || error == simdjson::CAPACITY) raiseForJsonError(error);
  return error == simdjson::SUCCESS;
}

}  // namespace

void raiseForJsonError(simdjson::error_code error) {
  if (error == simdjson::MEMALLOC || error == simdjson::CAPACITY) raiseError(kOutOfMemory);
  raiseError(kInputPastEnd);
}

void indexJsonWindow(od::parser& parser, JsonWindow& window, od::document& document) {
  simdjson::error_code error =
      parser.iterate(window.bytes, window.size, window.size + kJsonWindowPadding).get(document);
  if (error == simdjson::SUCCESS) return;
  if (error == simdjson::MEMALLOC || error == simdjson::CAPACITY) raiseForJsonError(error);
  // Every run of leading entries shorter than an accepted one is accepted,
  // and every longer one than a refused one refused.
  std::size_t accepted = 0;
  std::size_t refused = window.entryEnds.size();
  while (refused - accepted > 1) {
    const std::size_t middle = accepted + (refused - accepted) / 2;
    (acceptsEntries(parser, window, middle) ? accepted : refused) = middle;
  }
  if (accepted == 0) raiseError(kInputPastEnd);
  window.keepEntries(accepted);
  error = parser.iterate(window.bytes, window.size, window.size + kJsonWindowPadding).get(document);
  if (error != simdjson::SUCCESS) raiseForJsonError(error);
}

}  // namespace tleconv
