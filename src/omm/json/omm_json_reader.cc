// The JSON reader of OMM files: an array of objects (or one object), each
// object one entry, its members the entry's keys.
//
// The file comes in windows of whole entries (json_framing.h), each parsed
// by simdjson's on-demand parser: its structural pass indexes the window
// (json_fault_search.h), then the values are walked as they are asked for,
// one entry at a time, so the entries before a fault are given before it is
// reported.
//
// Every value is walked, even those of keys the entry ignores: on-demand
// parsing checks only what it is asked for, and a broken value anywhere makes
// the file malformed. Numbers keep the text the file spells them with; they
// are never read through a binary double here.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <simdjson.h>

#include "base/errors.h"
#include "omm/json/json_fault_search.h"
#include "omm/json/json_framing.h"
#include "omm/json/json_key_cache.h"
#include "omm/json/json_text.h"
#include "omm/json/omm_json_reader.h"

namespace tleconv {
namespace {

namespace od = simdjson::ondemand;

// Nesting deeper than this is not an OMM file; the walk that checks the
// values recurses once per level, so the depth is bounded here, below the
// parser's own bound of 1024 levels (which counts the array and the entry's
// object too).
constexpr int kMaxDepth = 1000;

void check(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) raiseForJsonError(error);
}

class JsonOmmReader final : public OmmReader {
 public:
  explicit JsonOmmReader(ByteSource& source) : framing_(source) {}

  bool nextEntry(OmmEntry& entry) override;

 private:
  enum class State { kBetweenWindows, kInWindow, kDone, kFailed };

  bool nextWindow();
  void finishWindow();
  void readEntry(od::object object, OmmEntry& entry);

  const char* walk(od::value value, int depth);
  std::string_view stringText(od::value value);
  std::string_view keyText(od::field& field, od::value& value);

  JsonFraming framing_;
  JsonWindow window_;
  od::parser parser_;
  od::document document_;
  od::array_iterator next_;
  od::array_iterator end_;
  State state_ = State::kBetweenWindows;
  JsonKeyCache keys_;
};

bool JsonOmmReader::nextEntry(OmmEntry& entry) {
  entry.clear();
  try {
    for (;;) {
      switch (state_) {
        case State::kBetweenWindows:
          if (!nextWindow()) {
            state_ = State::kDone;
            return false;
          }
          state_ = State::kInWindow;
          continue;
        case State::kInWindow:
          break;
        case State::kDone:
          return false;
        case State::kFailed:
          raiseError(kInputPastEnd);
      }
      if (!(next_ != end_)) {
        finishWindow();
        state_ = State::kBetweenWindows;
        continue;
      }
      od::value element;
      check((*next_).get(element));
      od::object object;
      // The framing passes only entries that open with a brace.
      check(element.get_object().get(object));
      readEntry(object, entry);
      ++next_;
      return true;
    }
  } catch (...) {
    state_ = State::kFailed;
    entry.clear();
    throw;
  }
}

// Readies the next window's entries to walk; false at the file's end.
bool JsonOmmReader::nextWindow() {
  if (!framing_.nextWindow(window_)) return false;
  if (window_.entryEnds.empty()) raiseError(kInputPastEnd);
  indexJsonWindow(parser_, window_, document_);
  od::array array;
  check(document_.get_array().get(array));
  check(array.begin().get(next_));
  check(array.end().get(end_));
  return true;
}

// The end of a window's array: nothing may follow it, and a window cut at a
// fault ends with the fault.
void JsonOmmReader::finishWindow() {
  const bool atEnd = document_.current_location().error() == simdjson::OUT_OF_BOUNDS;
  if (!atEnd || window_.faultAfter) raiseError(kInputPastEnd);
}

// Fills the entry from the members of one object. A key given twice keeps
// its last value, as JavaScript's JSON.parse does; null and "" make a value
// missing. A key the entry needs whose value is true, false, an object or an
// array gets that value's JSON text, which is no number (the entry is then
// rejected for it, or named by that text). The texts stay in the window (or
// the parser's buffer of unescaped strings) until the next entry is asked
// for, so the entry refers to them instead of copying them.
void JsonOmmReader::readEntry(od::object object, OmmEntry& entry) {
  std::size_t place = 0;
  for (auto member : object) {
    od::field field;
    check(std::move(member).get(field));
    od::value value = field.value();
    const std::optional<OmmField> wanted = keys_.fieldNamed(place++, keyText(field, value));
    if (!wanted) {
      walk(value, 1);
      continue;
    }
    od::json_type type;
    check(value.type().get(type));
    switch (type) {
      case od::json_type::string:
        entry.refer(*wanted, stringText(value));
        break;
      case od::json_type::number: {
        // A number is its own token, checked as walk() checks it.
        const std::string_view number = withoutTrailingBlanks(value.raw_json_token());
        if (!isJsonNumber(number)) raiseError(kInputPastEnd);
        entry.refer(*wanted, number);
        break;
      }
      case od::json_type::null:
        walk(value, 1);
        entry.set(*wanted, std::string_view());
        break;
      default: {
        const char* begin = value.raw_json_token().data();
        const char* end = walk(value, 1);
        entry.refer(*wanted, std::string_view(begin, static_cast<std::size_t>(end - begin)));
        break;
      }
    }
  }
}

// Checks a value and everything inside it; returns the end of its text.
const char* JsonOmmReader::walk(od::value value, int depth) {
  if (depth > kMaxDepth) raiseError(kInputPastEnd);
  const std::string_view token = value.raw_json_token();
  od::json_type type;
  check(value.type().get(type));
  switch (type) {
    case od::json_type::number: {
      const std::string_view number = withoutTrailingBlanks(token);
      if (!isJsonNumber(number)) raiseError(kInputPastEnd);
      return number.data() + number.size();
    }
    case od::json_type::string: {
      stringText(value);
      const std::string_view text = withoutTrailingBlanks(token);
      return text.data() + text.size();
    }
    case od::json_type::boolean: {
      bool truth;
      check(value.get_bool().get(truth));
      return token.data() + (truth ? 4 : 5);
    }
    case od::json_type::null: {
      bool null;
      check(value.is_null().get(null));
      if (!null) raiseError(kInputPastEnd);
      return token.data() + 4;
    }
    case od::json_type::array: {
      od::array array;
      check(value.get_array().get(array));
      const char* last = token.data() + 1;
      for (auto element : array) {
        od::value inner;
        check(std::move(element).get(inner));
        last = walk(inner, depth + 1);
      }
      while (isJsonBlank(*last)) ++last;
      return last + 1;  // past the closing bracket
    }
    case od::json_type::object: {
      od::object object;
      check(value.get_object().get(object));
      const char* last = token.data() + 1;
      for (auto member : object) {
        od::field field;
        check(std::move(member).get(field));
        od::value inner = field.value();
        keyText(field, inner);
        last = walk(inner, depth + 1);
      }
      while (isJsonBlank(*last)) ++last;
      return last + 1;  // past the closing brace
    }
  }
  raiseError(kInputPastEnd);
}

// A string value's characters, unescaped. The structural pass has checked
// the UTF-8 and that no control character stands unescaped; a string without
// a backslash is then its own text, and one with escapes is unescaped (and
// its escapes checked) by the parser.
inline std::string_view JsonOmmReader::stringText(od::value value) {
  const std::string_view token = withoutTrailingBlanks(value.raw_json_token());
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (!window_.mayHoldEscapes || inner.find('\\') == std::string_view::npos) {
    // Consumes the value without copying it.
    od::raw_json_string raw;
    check(value.get_raw_json_string().get(raw));
    return inner;
  }
  std::string_view text;
  check(value.get_string().get(text));
  return text;
}

// A member's key, unescaped as for strings. It ends at its closing quote,
// the last one before the colon in front of its value: only blanks may stand
// between the three.
inline std::string_view JsonOmmReader::keyText(od::field& field, od::value& value) {
  const char* start = field.key().raw();
  const char* end = value.raw_json_token().data() - 1;
  while (*end != ':') --end;
  while (*end != '"') --end;
  const std::string_view raw(start, static_cast<std::size_t>(end - start));
  if (!window_.mayHoldEscapes || raw.find('\\') == std::string_view::npos) return raw;
  std::string_view text;
  check(field.unescaped_key().get(text));
  return text;
}

}  // namespace

std::unique_ptr<OmmReader> makeJsonOmmReader(ByteSource& source) {
  return std::make_unique<JsonOmmReader>(source);
}

}  // namespace tleconv
