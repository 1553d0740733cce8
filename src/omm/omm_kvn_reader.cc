// OMM in KVN: "KEY = value" lines, one message after another, each beginning
// with CCSDS_OMM_VERS. COMMENT lines and blank lines mean nothing; a unit in
// brackets after a value ("51.6416 [deg]") is dropped, but a name keeps its
// brackets ("NOAA 19 [+]"). A line without "=" makes the file malformed.
#include <string>
#include <utility>

#include "base/errors.h"
#include "omm/omm_reader.h"

namespace tleconv {
namespace {

// The most bytes of a line kept: a value's and room for its key; the rest
// of a longer line is dropped and its value marked as cut.
constexpr std::size_t kKeptLineLength = kKeptValueLength + 64;

constexpr std::string_view kVersionKey = "CCSDS_OMM_VERS";
constexpr std::string_view kCommentKey = "COMMENT";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The value without a unit in brackets at its end.
std::string_view withoutUnit(std::string_view value) {
  if (!value.ends_with(']')) return value;
  const std::size_t open = value.rfind('[');
  return open == std::string_view::npos ? value : trimBlanks(value.substr(0, open));
}

class KvnOmmReader : public OmmReader {
 public:
  explicit KvnOmmReader(ByteSource& source) : source_(source) {}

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
    if (!more()) return false;
    for (;;) {
      std::size_t end = 0;
      while (end < view_.size() && view_[end] != '\n' && view_[end] != '\r') ++end;
      const std::size_t room = kKeptLineLength - line_.size();
      if (end > room) cut = true;
      line_.append(view_.substr(0, std::min(end, room)));
      if (end == view_.size()) {
        view_ = {};
        if (!more()) return true;  // the last line, without a line end
        continue;
      }
      const char lineEnd = view_[end];
      view_.remove_prefix(end + 1);
      if (lineEnd == '\r' && more() && view_.front() == '\n') view_.remove_prefix(1);
      return true;
    }
  }

  bool more() {
    while (view_.empty()) {
      view_ = source_.nextBytes();
      if (view_.empty()) return false;
    }
    return true;
  }

  ByteSource& source_;
  std::string_view view_;    // the unread bytes of the source's current block
  std::string line_;         // the line being read, keeping its room
  bool versionSeen_ = false;  // the last call stopped at the next message's first line
};

}  // namespace

std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource& source) { return std::make_unique<KvnOmmReader>(source); }

}  // namespace tleconv
