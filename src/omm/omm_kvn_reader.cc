// OMM in KVN: "KEY = value" lines, one message after another, each beginning
// with CCSDS_OMM_VERS. COMMENT lines and blank lines mean nothing; a unit in
// brackets after a value ("51.6416 [deg]") is dropped, but a name keeps its
// brackets ("NOAA 19 [+]"). A line without "=" makes the file malformed.
#include <string>
#include <utility>

#include "base/errors.h"
#include "omm/blanks.h"
#include "omm/omm_reader.h"

namespace tleconv {
namespace {

// The most bytes of a line kept: a value's and room for its key; the rest
// of a longer line is dropped and its value marked as cut.
constexpr std::size_t kKeptLineLength = kKeptValueLength + 64;

constexpr std::string_view kVersionKey = "CCSDS_OMM_VERS";
constexpr std::string_view kCommentKey = "COMMENT";

// The value without a unit in brackets at its end.
std::string_view withoutUnit(std::string_view value) {
  if (!value.ends_with(']')) return value;
  const std::size_t open = value.rfind('[');
  return open == std::string_view::npos ? value : trimBlanks(value.substr(0, open));
}

class KvnOmmReader : public OmmReader {
 public:
  explicit KvnOmmReader(ByteSource& source) : view_(source) {}

  bool nextEntry(OmmEntry& entry) override {
    entry.clear();
    bool inMessage = std::exchange(versionSeen_, false);
    bool cut = false;
    while (readLine(cut)) {
      const std::string_view line = trimBlanks(line_);
      if (line.empty()) continue;
      if (line.starts_with(kCommentKey) &&
          (line.size() == kCommentKey.size() || isBlank(line[kCommentKey.size()]))) {
        continue;
      }
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) raiseError(kInputPastEnd);
      const std::string_view key = trimBlanks(line.substr(0, equals));
      if (key == kVersionKey) {
        // The next message begins: this one is complete.
        if (inMessage) {
          versionSeen_ = true;
          return true;
        }
        inMessage = true;
        continue;
      }
      const std::optional<OmmField> field = ommFieldNamed(key);
      if (!field) continue;
      inMessage = true;
      const std::string_view value = trimBlanks(line.substr(equals + 1));
      entry.set(*field, *field == OmmField::kObjectName ? value : withoutUnit(value));
      if (cut) entry.markCut(*field);
    }
    return inMessage;
  }

 private:
  // Reads the next line without its line end (LF, CR LF or a lone CR) into
  // line_, at most kKeptLineLength bytes of it; false at the end of the data.
  bool readLine(bool& cut) {
    line_.clear();
    cut = false;
    if (!view_.more()) return false;
    for (;;) {
      const std::string_view bytes = view_.bytes();
      std::size_t end = 0;
      while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
      const std::size_t room = kKeptLineLength - line_.size();
      if (end > room) cut = true;
      line_.append(bytes.substr(0, std::min(end, room)));
      if (end == bytes.size()) {
        view_.skipAll();
        if (!view_.more()) return true;  // the last line, without a line end
        continue;
      }
      const char lineEnd = bytes[end];
      view_.skip(end + 1);
      if (lineEnd == '\r' && view_.more() && view_.front() == '\n') view_.skip(1);
      return true;
    }
  }

  BlockView view_;
  std::string line_;         // the line being read, keeping its room
  bool versionSeen_ = false;  // the last call stopped at the next message's first line
};

}  // namespace

std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource& source) { return std::make_unique<KvnOmmReader>(source); }

}  // namespace tleconv
