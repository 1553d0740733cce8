// The fields of a CSV file (RFC 4180), one at a time, straight from a byte
// source: a field in double quotes may hold commas, line ends and doubled
// quotes; CR LF, LF or a lone CR ends a record. Memory stays flat whatever
// the length of a field or of the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/byte_scans.h"
#include "omm/byte_source.h"

namespace tleconv {

// The bytes of one view, then the end: a byte source over text already in
// memory (the first block of a file while its kind is told, a test's text).
class ViewBytes : public ByteSource {
 public:
  explicit ViewBytes(std::string_view bytes) : bytes_(bytes) {}
  std::string_view nextBytes() override { return std::exchange(bytes_, std::string_view()); }

 private:
  std::string_view bytes_;
};

class CsvScanner {
 public:
  explicit CsvScanner(ByteSource& source) : view_(source) {}

  // What ended a field.
  enum class End {
    kComma,          // another field of the same record follows
    kLine,           // a line end: the record is complete
    kData,           // the end of the data (also the record's end)
    kUnclosedQuote,  // the data ended inside a quoted field
  };

  // Reads the next field into `field`, quotes removed and doubled quotes
  // made single. At most `keep` bytes are kept; `cut` tells whether the field
  // held more. At the end of the data the field is empty and kData comes.
  End nextField(std::string& field, std::size_t keep, bool& cut);

  // Reads the next field as above, without copying it where it can: `field`
  // views the source's block when the field lies whole in it and is not
  // quoted, and `room` (its bytes gathered there) otherwise. The view holds
  // until the next call.
  // A field that a comma ends, in the block, is the common case, taken here.
  End nextField(std::string_view& field, std::string& room, std::size_t keep, bool& cut) {
    const std::string_view bytes = view_.bytes();
    if (!bytes.empty() && bytes.front() != '"') {
      const std::size_t length = plainFieldEnd(bytes);
      if (length < bytes.size() && bytes[length] == ',') {
        field = bytes.substr(0, std::min(length, keep));
        cut = length > keep;
        view_.skip(length + 1);
        return End::kComma;
      }
    }
    return otherField(field, room, keep, cut);
  }

  // Whether the data are exhausted: no byte is left to read.
  bool atEnd();

  // The next record when it lies whole in the block, up to its line end
  // (which is there too), holds a comma and no quote, and has at most
  // `most` bytes: its bytes (without the line end), valid until the next
  // call, and the record read with its line end. Its fields are then the
  // bytes between its commas, as nextField gives them. For any other
  // record, empty, and nothing is read.
  std::string_view takePlainRecord(std::size_t most);

 private:
  // Where the first byte that ends a plain field (a comma, CR or LF) stands
  // in `bytes`; its size when none does.
  static std::size_t plainFieldEnd(std::string_view bytes) {
    const char* const data = bytes.data();
    return static_cast<std::size_t>(findFirst<FieldEndByte>(data, data + bytes.size()) - data);
  }

  End otherField(std::string_view& field, std::string& room, std::size_t keep, bool& cut);
  End gatherField(std::string& room, std::size_t keep, bool& cut);

  BlockView view_;
};

}  // namespace tleconv
