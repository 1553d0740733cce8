// The JSON reader of OMM files: an array of objects (or one object), each
// object one entry, its members the entry's keys.
//
// The parser (simdjson's on-demand API) needs the whole document in memory,
// followed by a few bytes of padding it may read past the end. It indexes the
// document's structure in one pass first (and checks the UTF-8 and the
// strings' characters there), then walks the values as they are asked for,
// so the array is read one element at a time and the entries before a fault
// are given before it is reported.
//
// Every value is walked, even those of keys the entry ignores: on-demand
// parsing checks only what it is asked for, and a broken value anywhere makes
// the file malformed. Numbers keep the text the file spells them with; they
// are never read through a binary double here.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "base/errors.h"
#include "omm/omm_reader.h"

namespace tleconv {
namespace {

namespace od = simdjson::ondemand;

// Nesting deeper than this is not an OMM file; the walk that checks the
// values recurses once per level, so the depth is bounded here, below the
// parser's own bound of 1024 levels (which counts the array and the entry's
// object too).
constexpr int kMaxDepth = 1000;

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && isJsonBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number token as JSON spells it: -? (0 | [1-9][0-9]*) (. [0-9]+)?
// ([eE] [+-]? [0-9]+)?. The parser's structural pass only delimits tokens,
// and its number parsing goes through a double (and refuses values beyond
// one), so the spelling is checked here and the text kept as it is.
bool isJsonNumber(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i > start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// A document that is not JSON (or not the JSON of an OMM file) is malformed;
// the parser's lack of memory is the program's.
[[noreturn]] void raiseFor(simdjson::error_code error) {
  if (error == simdjson::MEMALLOC || error == simdjson::CAPACITY) raiseError(kOutOfMemory);
  raiseError(kInputPastEnd);
}

void check(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) raiseFor(error);
}

// Room kept after the document: the parser's padding, two closing quotes and
// a closing bracket (see JsonOmmReader::indexes and start).
constexpr std::size_t kSlack = simdjson::SIMDJSON_PADDING + 3;

// The whole document, in one block with room after it. Grown with realloc,
// which moves large blocks by remapping their pages rather than copying them,
// so reading costs about the file's size.
class PaddedBytes {
 public:
  PaddedBytes() = default;
  PaddedBytes(const PaddedBytes&) = delete;
  PaddedBytes& operator=(const PaddedBytes&) = delete;
  ~PaddedBytes() { std::free(data_); }

  void append(std::string_view bytes) {
    if (data_ == nullptr || bytes.size() > room_ - kSlack - size_) grow(bytes.size());
    if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::size_t room() const { return room_; }

 private:
  void grow(std::size_t more) {
    // Documents past the parser's limit (4 GiB) cannot be read at all.
    if (more > simdjson::SIMDJSON_MAXSIZE_BYTES - size_) raiseError(kOutOfMemory);
    std::size_t room = room_ < 65536 ? 65536 : room_ + room_ / 2;
    const std::size_t needed = size_ + more + kSlack;
    if (room < needed) room = needed;
    void* grown = std::realloc(data_, room);
    if (grown == nullptr) raiseError(kOutOfMemory);
    data_ = static_cast<char*>(grown);
    room_ = room;
  }

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

class JsonOmmReader final : public OmmReader {
 public:
  explicit JsonOmmReader(ByteSource& source) : source_(source) {}

  bool nextEntry(OmmEntry& entry) override;

 private:
  enum class State { kUnread, kInArray, kSingleObject, kAfterObject, kDone, kFailed };

  void start();
  void index();
  void closeArray();
  bool indexes(std::size_t length, bool keep);
  bool nextArrayEntry(OmmEntry& entry);
  void readEntry(od::object object, OmmEntry& entry);
  void finish();

  const char* walk(od::value value, int depth);
  std::string_view stringText(od::value value);
  std::string_view keyText(od::field& field);
  std::optional<OmmField> fieldNamed(std::size_t index, std::string_view key);

  ByteSource& source_;
  PaddedBytes bytes_;
  std::size_t length_ = 0;      // the bytes the parser indexed
  bool cutAtFault_ = false;     // the document was indexed only up to a fault
  od::parser parser_;
  od::document document_;
  od::array_iterator next_;
  od::array_iterator end_;
  State state_ = State::kUnread;
  // The keys of the last entry by their place, and the fields they name:
  // the entries of a file mostly spell the same keys in the same order.
  std::vector<std::pair<std::string, std::optional<OmmField>>> keys_;
};

bool JsonOmmReader::nextEntry(OmmEntry& entry) {
  entry.clear();
  try {
    if (state_ == State::kUnread) start();
    switch (state_) {
      case State::kInArray:
        return nextArrayEntry(entry);
      case State::kSingleObject: {
        od::object object;
        // A brace after the data would close an object cut short: an object
        // at the root whose document does not end with its brace is lost.
        check(document_.get_object().get(object));
        readEntry(object, entry);
        state_ = State::kAfterObject;
        return true;
      }
      case State::kAfterObject:
        finish();
        return false;
      case State::kDone:
        return false;
      case State::kUnread:
      case State::kFailed:
        break;
    }
    raiseError(kInputPastEnd);
  } catch (...) {
    state_ = State::kFailed;
    entry.clear();
    throw;
  }
}

void JsonOmmReader::start() {
  bytes_.append(std::string_view());
  for (std::string_view block; !(block = source_.nextBytes()).empty();) bytes_.append(block);
  index();
  od::json_type type;
  check(document_.type().get(type));
  if (type == od::json_type::object) {
    state_ = State::kSingleObject;
    return;
  }
  if (type != od::json_type::array) raiseError(kInputPastEnd);
  od::array array;
  simdjson::error_code error = document_.get_array().get(array);
  if (error == simdjson::INCOMPLETE_ARRAY_OR_OBJECT) {
    closeArray();
    error = document_.get_array().get(array);
  }
  check(error);
  check(array.begin().get(next_));
  check(array.end().get(end_));
  state_ = State::kInArray;
}

// The parser walks an array at the root only when the document's last token
// closes it (so that a broken one cannot lead it past the end). A bracket
// after the data makes it so; it closes no object, so no entry cut short is
// ever completed by it: the entries before the fault can be given, and the
// walk stops at the fault (or at the end, which is then reported as one).
void JsonOmmReader::closeArray() {
  char* data = bytes_.data();
  data[length_] = ']';
  ++length_;
  cutAtFault_ = true;
  check(parser_.iterate(data, length_, length_ + simdjson::SIMDJSON_PADDING).get(document_));
}

// Indexes the document. When the structural pass finds a fault (bytes that
// are not UTF-8, a control character in a string, a string left open at the
// end), the document is indexed up to the fault instead, so the entries
// before it can still be given; the fault itself is reported where the walk
// reaches it, or at the end.
void JsonOmmReader::index() {
  const std::size_t size = bytes_.size();
  std::memset(bytes_.data() + size, ' ', kSlack);
  if (indexes(size, true)) return;
  // The longest clean beginning: every shorter beginning is clean too, and
  // every longer one holds the fault.
  std::size_t clean = 0;
  std::size_t faulty = size;
  while (faulty - clean > 1) {
    const std::size_t middle = clean + (faulty - clean) / 2;
    (indexes(middle, false) ? clean : faulty) = middle;
  }
  if (!indexes(clean, true)) raiseError(kInputPastEnd);
  cutAtFault_ = true;
}

// Indexes the first `length` bytes (moved back to the start of a UTF-8
// character). A string still open there is closed with a quote, or with two
// when its last character escapes the first one or the cut lies outside any
// string (an empty string then stands there); blanks follow. True when the
// structural pass accepts it. With `keep`, the document then stands ready to
// walk; otherwise the bytes are restored.
bool JsonOmmReader::indexes(std::size_t length, bool keep) {
  char* data = bytes_.data();
  const std::size_t size = bytes_.size();
  while (length > 0 && length < size && (static_cast<unsigned char>(data[length]) & 0xC0) == 0x80) {
    --length;
  }
  char saved[kSlack];
  std::memcpy(saved, data + length, kSlack);
  static constexpr std::string_view kClosings[] = {"", "\"", "\"\""};
  bool accepted = false;
  for (std::string_view closing : kClosings) {
    std::memcpy(data + length, closing.data(), closing.size());
    std::memset(data + length + closing.size(), ' ', kSlack - closing.size());
    const std::size_t total = length + closing.size();
    const simdjson::error_code error = parser_.iterate(data, total, total + simdjson::SIMDJSON_PADDING).get(document_);
    if (error == simdjson::SUCCESS) {
      accepted = true;
      if (keep) {
        length_ = total;
        if (total != size) cutAtFault_ = true;
        return true;
      }
      break;
    }
    if (error == simdjson::MEMALLOC || error == simdjson::CAPACITY) raiseFor(error);
    if (error != simdjson::UNCLOSED_STRING) break;
  }
  std::memcpy(data + length, saved, kSlack);
  return accepted;
}

bool JsonOmmReader::nextArrayEntry(OmmEntry& entry) {
  if (!(next_ != end_)) {
    finish();
    return false;
  }
  od::value element;
  check((*next_).get(element));
  od::json_type type;
  check(element.type().get(type));
  // An element that is not an object is not an entry: the file is not an
  // array of OMM entries.
  if (type != od::json_type::object) raiseError(kInputPastEnd);
  od::object object;
  check(element.get_object().get(object));
  readEntry(object, entry);
  ++next_;
  return true;
}

// The end of the document: nothing but blanks may follow, and a document
// indexed only up to a fault ends with it.
void JsonOmmReader::finish() {
  const bool atEnd = document_.current_location().error() == simdjson::OUT_OF_BOUNDS;
  if (!atEnd || cutAtFault_) raiseError(kInputPastEnd);
  state_ = State::kDone;
}

// Fills the entry from the members of one object. A key given twice keeps
// its last value, as JavaScript's JSON.parse does; null and "" make a value
// missing. A key the entry needs whose value is true, false, an object or an
// array gets that value's JSON text, which is no number (the entry is then
// rejected for it, or named by that text).
void JsonOmmReader::readEntry(od::object object, OmmEntry& entry) {
  std::size_t index = 0;
  for (auto member : object) {
    od::field field;
    check(std::move(member).get(field));
    const std::optional<OmmField> wanted = fieldNamed(index++, keyText(field));
    od::value value = field.value();
    if (!wanted) {
      walk(value, 1);
      continue;
    }
    od::json_type type;
    check(value.type().get(type));
    switch (type) {
      case od::json_type::string:
        entry.set(*wanted, stringText(value));
        break;
      case od::json_type::null:
        walk(value, 1);
        entry.set(*wanted, std::string_view());
        break;
      default: {
        const char* begin = value.raw_json_token().data();
        const char* end = walk(value, 1);
        entry.set(*wanted, std::string_view(begin, static_cast<std::size_t>(end - begin)));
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
      return withoutTrailingBlanks(token).data() + withoutTrailingBlanks(token).size();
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
        keyText(field);
        last = walk(field.value(), depth + 1);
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
std::string_view JsonOmmReader::stringText(od::value value) {
  const std::string_view token = withoutTrailingBlanks(value.raw_json_token());
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (inner.find('\\') == std::string_view::npos) {
    // Consumes the value without copying it.
    od::raw_json_string raw;
    check(value.get_raw_json_string().get(raw));
    return inner;
  }
  std::string_view text;
  check(value.get_string().get(text));
  return text;
}

std::optional<OmmField> JsonOmmReader::fieldNamed(std::size_t index, std::string_view key) {
  if (index >= keys_.size()) keys_.resize(index + 1);
  auto& [known, field] = keys_[index];
  if (known != key) {
    known.assign(key);
    field = ommFieldNamed(key);
  }
  return field;
}

// A member's key, unescaped as for strings.
std::string_view JsonOmmReader::keyText(od::field& field) {
  const char* start = field.key().raw();
  const char* end = bytes_.data() + length_;
  const char* quote = static_cast<const char*>(std::memchr(start, '"', static_cast<std::size_t>(end - start)));
  if (quote == nullptr) raiseError(kInputPastEnd);
  const std::string_view raw(start, static_cast<std::size_t>(quote - start));
  if (raw.find('\\') == std::string_view::npos) return raw;
  std::string_view text;
  check(field.unescaped_key().get(text));
  return text;
}

}  // namespace

std::unique_ptr<OmmReader> makeJsonOmmReader(ByteSource& source) {
  return std::make_unique<JsonOmmReader>(source);
}

}  // namespace tleconv
