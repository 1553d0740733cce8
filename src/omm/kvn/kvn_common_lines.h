// The KVN reader's shortcut for the common lines: a message's "KEY = value"
// lines whose keys come in the first message's order, read straight from
// the block. The reader's general steps give the same entries without it
// (makeKvnOmmReaderInSteps); the tests read every file both ways.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/byte_scans.h"
#include "omm/blanks.h"
#include "omm/byte_source.h"
#include "omm/kvn/kvn_keys.h"
#include "omm/omm_entry.h"

namespace tleconv {

// What takeCommonLines took.
enum class CommonLines {
  kNothing,      // no line: the general steps read the next one
  kKeys,         // key lines (and empty ones), and the message goes on
  kNextMessage,  // then the next message's version line, which ends this one
};

// Takes the lines at the view's place while they are common ones: a line
// that lies whole in the block and begins with the key that the first
// message had next and " = " (compared at once, 32 bytes of the line
// against the key's), then a value without blanks at its ends, or any value
// at all when the entry does not keep that key; or an empty line, which
// means nothing. Stops with nothing read of a line of any other kind. A line
// taken so gives the entry and the keys what the general steps would give.
//
// The next message's "CCSDS_OMM_VERS = " line, in a message begun
// (`inMessage`, or a key line taken here), is taken too: it ends the
// message, as in the general steps.
//
// The view's bytes must not begin with the LF of a CR that ended the last
// block (the general steps take that).
//
// The reading's place is held in a local over the lines, which the entry's
// copies cannot change, and each line's end is looked for from its value on
// by the shared byte scan. Always inline in the reader's loop, which calls
// it for every run of common lines: a call would cost more than some runs.
[[gnu::always_inline]] inline CommonLines takeCommonLines(BlockView& view, FirstMessageKeys& keys, OmmEntry& entry,
                                                          bool inMessage) {
  const std::string_view bytes = view.bytes();
  if (bytes.empty()) return CommonLines::kNothing;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  CommonLines taken = CommonLines::kNothing;
  const FirstMessageKeys::LineHead* const heads = keys.lineHeads();
  std::size_t next = keys.nextKey();
  // Where the line whose value begins at `valueStart` ends; null when it
  // runs on into the next block or its CR ends the block (its LF may
  // begin the next): the general steps read it then.
  const auto lineEndAfter = [end](const char* valueStart) -> const char* {
    const char* lineEnd = findFirst<LineEndByte>(valueStart, end);
    return end - lineEnd < 2 && (lineEnd == end || *lineEnd == '\r') ? nullptr : lineEnd;
  };
  const auto past = [](const char* lineEnd) { return lineEnd + (*lineEnd == '\r' && lineEnd[1] == '\n' ? 2 : 1); };
  while (at != end) {
    const FirstMessageKeys::LineHead& head = heads[next];
    const std::size_t headSize = static_cast<std::size_t>(end - at) > FirstMessageKeys::kLineHeadRoom ? head.sizeAt(at) : 0;
    if (headSize == 0) {
      if (*at == '\n') {
        ++at;
        continue;
      }
      if (*at == '\r' && end - at >= 2 && at[1] == '\n') {
        at += 2;
        continue;
      }
      constexpr std::string_view kVersionLine = "CCSDS_OMM_VERS = ";
      if ((inMessage || taken != CommonLines::kNothing) && static_cast<std::size_t>(end - at) > kVersionLine.size() &&
          std::string_view(at, kVersionLine.size()) == kVersionLine) {
        if (const char* lineEnd = lineEndAfter(at + kVersionLine.size())) {
          at = past(lineEnd);
          taken = CommonLines::kNextMessage;
        }
      }
      break;
    }
    const char* const valueStart = at + headSize;
    const char* const lineEnd = lineEndAfter(valueStart);
    if (lineEnd == nullptr) break;
    // The value of a key the entry does not keep is not looked at: the
    // general steps would drop it whatever it holds.
    if (head.named) {
      const std::size_t length = static_cast<std::size_t>(lineEnd - valueStart);
      if (length == 0 || length > kKeptValueLength || isBlank(valueStart[0]) || isBlank(lineEnd[-1])) break;
      const std::string_view value(valueStart, length);
      const OmmField field = head.field;
      entry.set(field, field == OmmField::kObjectName || lineEnd[-1] != ']' ? value : withoutUnit(value));
    }
    ++next;
    taken = CommonLines::kKeys;
    at = past(lineEnd);
  }
  keys.takeRun(next);
  view.skip(static_cast<std::size_t>(at - bytes.data()));
  return taken;
}

}  // namespace tleconv
