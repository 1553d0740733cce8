// A plain field that lies whole in the block is found by the shared byte scan
// and handed on as a view of the block; a quoted one, or one that runs over
// the block's end, is gathered into the caller's room.
#include "omm/csv_scanner.h"

#include <algorithm>

namespace tleconv {
namespace {

// Appends what still fits of `part` to the field.
void keepPart(std::string& field, std::string_view part, std::size_t keep, bool& cut) {
  const std::size_t room = keep - std::min(keep, field.size());
  if (part.size() > room) cut = true;
  field.append(part.substr(0, room));
}

}  // namespace

bool CsvScanner::atEnd() { return !view_.more(); }

std::string_view CsvScanner::takePlainRecord(std::size_t most) {
  if (!view_.more()) return {};
  const std::string_view bytes = view_.bytes();
  const char* const data = bytes.data();
  const char* const end = findFirst<AnyOf<'\r', '\n', '"'>>(data, data + std::min(bytes.size(), most + 1));
  const auto length = static_cast<std::size_t>(end - data);
  if (length == bytes.size() || length > most || *end == '"') return {};
  // CR LF is one line end. (The LF of a CR at the block's end is in the
  // next block, where it reads as an empty line, which holds no entry.)
  const std::size_t lineEnd = *end == '\r' && length + 1 < bytes.size() && end[1] == '\n' ? 2 : 1;
  const std::string_view record = bytes.substr(0, length);
  if (record.find(',') == std::string_view::npos) return {};
  view_.skip(length + lineEnd);
  return record;
}

CsvScanner::End CsvScanner::nextField(std::string& field, std::size_t keep, bool& cut) {
  std::string_view text;
  const End end = nextField(text, field, keep, cut);
  if (text.data() != field.data()) field.assign(text);
  return end;
}

// The field after a new block, a line's last field, a quoted one and one that
// runs over the block's end.
CsvScanner::End CsvScanner::otherField(std::string_view& field, std::string& room, std::size_t keep, bool& cut) {
  cut = false;
  if (view_.more() && view_.front() != '"') {
    const std::string_view bytes = view_.bytes();
    const std::size_t length = plainFieldEnd(bytes);
    if (length < bytes.size()) {
      field = bytes.substr(0, std::min(length, keep));
      cut = length > keep;
      const char delimiter = bytes[length];
      view_.skip(length + 1);
      if (delimiter == ',') return End::kComma;
      // CR LF is one line end; so are a lone LF and a lone CR. The LF of a
      // CR at the block's end is in the next block, which ends this view.
      if (delimiter == '\r') {
        if (view_.bytes().empty()) {
          room.assign(field);
          field = room;
        }
        if (view_.more() && view_.front() == '\n') view_.skip(1);
      }
      return End::kLine;
    }
  }
  const End end = gatherField(room, keep, cut);
  field = room;
  return end;
}

// Reads the next field into `field` as nextField does, byte run by byte run.
CsvScanner::End CsvScanner::gatherField(std::string& field, std::size_t keep, bool& cut) {
  field.clear();
  cut = false;
  if (!view_.more()) return End::kData;

  if (view_.front() == '"') {
    // A quoted field runs to the quote that is not doubled; everything up to
    // it, commas and line ends included, is the field's.
    view_.skip(1);
    for (;;) {
      if (!view_.more()) return End::kUnclosedQuote;
      const std::string_view bytes = view_.bytes();
      const std::size_t quote =
          static_cast<std::size_t>(findQuote(bytes.data(), bytes.data() + bytes.size()) - bytes.data());
      keepPart(field, bytes.substr(0, quote), keep, cut);
      if (quote == bytes.size()) {
        view_.skipAll();
        continue;
      }
      view_.skip(quote + 1);
      if (!view_.more() || view_.front() != '"') break;
      keepPart(field, "\"", keep, cut);  // "" stands for one quote
      view_.skip(1);
    }
    // Bytes between the closing quote and the delimiter, which a well-formed
    // file does not have, are kept as part of the field.
  }

  for (;;) {
    if (!view_.more()) return End::kData;
    const std::string_view bytes = view_.bytes();
    const std::size_t length = plainFieldEnd(bytes);
    keepPart(field, bytes.substr(0, length), keep, cut);
    if (length == bytes.size()) {
      view_.skipAll();
      continue;
    }
    const char delimiter = bytes[length];
    view_.skip(length + 1);
    if (delimiter == ',') return End::kComma;
    if (delimiter == '\r' && view_.more() && view_.front() == '\n') view_.skip(1);
    return End::kLine;
  }
}

}  // namespace tleconv
