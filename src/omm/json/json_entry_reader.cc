#include "omm/json/json_entry_reader.h"

#include <cstring>
#include <optional>
#include <utility>

#include "base/errors.h"
#include "omm/json/json_text.h"

namespace tleconv {
namespace {

namespace od = simdjson::ondemand;

// Nesting deeper than this is not an OMM file; the walk that checks the
// values recurses once per level, so the depth is bounded here, below the
// parser's own bound of 1024 levels.
constexpr int kMaxDepth = 1000;

void check(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) raiseForJsonError(error);
}

}  // namespace

void raiseForJsonError(simdjson::error_code error) {
  if (error == simdjson::MEMALLOC || error == simdjson::CAPACITY) raiseError(kOutOfMemory);
  raiseError(kInputPastEnd);
}

void JsonEntryReader::read(const char* bytes, std::size_t size, std::size_t readable, OmmEntry& entry) {
  entry.clear();
  mayHoldEscapes_ = std::memchr(bytes, '\\', size) != nullptr;
  od::document document;
  check(parser_.iterate(bytes, size, readable).get(document));
  od::object object;
  // The entries given are those that open with a brace.
  check(document.get_object().get(object));
  readMembers(object, entry);
  // Nothing may follow the entry's closing brace.
  if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) raiseError(kInputPastEnd);
}

void JsonEntryReader::readMembers(od::object object, OmmEntry& entry) {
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
const char* JsonEntryReader::walk(od::value value, int depth) {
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
inline std::string_view JsonEntryReader::stringText(od::value value) {
  const std::string_view token = withoutTrailingBlanks(value.raw_json_token());
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (!mayHoldEscapes_ || inner.find('\\') == std::string_view::npos) {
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
inline std::string_view JsonEntryReader::keyText(od::field& field, od::value& value) {
  const char* start = field.key().raw();
  const char* end = value.raw_json_token().data() - 1;
  while (*end != ':') --end;
  while (*end != '"') --end;
  const std::string_view raw(start, static_cast<std::size_t>(end - start));
  if (!mayHoldEscapes_ || raw.find('\\') == std::string_view::npos) return raw;
  std::string_view text;
  check(field.unescaped_key().get(text));
  return text;
}

}  // namespace tleconv
