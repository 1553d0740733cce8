// OMM in CSV: a header line naming the columns, then one entry a row. The
// columns are found by their names, in any order; the others are skipped
// without being kept. Empty lines (the writability probe leaves one at the
// end) are no rows. A row with fewer fields than the header is incomplete:
// the file has no end mark and the probe's CR LF makes a cut last row look
// whole, so its last field may be torn. Fields beyond the header's are
// ignored.
#include "omm/csv/omm_csv_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_scans.h"
#include "base/errors.h"
#include "omm/blanks.h"
#include "omm/csv_scanner.h"

namespace tleconv {
namespace {

// A column name longer than this names no field.
constexpr std::size_t kKeptNameLength = 64;
// A first field no longer than this is looked at for a line of blanks.
constexpr std::size_t kKeptBlankLength = 64;
// The most bytes of a row that is taken whole: far beyond a usual row (about
// 160 bytes), and few enough that the rows held waiting stay small. A
// longer one is read at once.
constexpr std::size_t kMostTakenBytes = 2048;

class CsvOmmReader : public OmmReader {
 public:
  explicit CsvOmmReader(ByteSource& source) : scanner_(source) { readHeader(); }

  // A row that lies whole in the block, with a comma and no quote, is taken
  // whole; its fields are the bytes between its commas.
  Taking takeEntry(OmmEntry& entry, TakenEntry& taken) override {
    const std::string_view row = scanner_.takePlainRecord(kMostTakenBytes);
    if (row.empty()) return nextEntry(entry) ? Taking::kRead : Taking::kEnd;
    taken.keep(row);
    return Taking::kTaken;
  }

  // The fields of a taken row, as nextEntry gives those of the same row.
  void readTaken(const TakenEntry& taken, SetMaking*, OmmEntry& entry) const override {
    entry.clear();
    const char* at = taken.room.data();
    const char* const end = at + taken.size;
    std::size_t column = 0;
    for (;; ++column) {
      const char* const comma = findFirst<AnyOf<','>>(at, end);
      if (column < columns_.size() && columns_[column]) {
        entry.refer(*columns_[column], std::string_view(at, static_cast<std::size_t>(comma - at)));
      }
      if (comma == end) break;
      at = comma + 1;
    }
    endRow(column, entry);
  }

  bool nextEntry(OmmEntry& entry) override {
    for (;;) {
      entry.clear();
      std::size_t column = 0;
      bool blankLine = false;
      for (;; ++column) {
        const std::optional<OmmField> field = column < columns_.size() ? columns_[column] : std::nullopt;
        std::size_t keep = field ? kKeptValueLength : 0;
        if (column == 0) keep = std::max(keep, kKeptBlankLength);
        bool cut = false;
        std::string_view text;
        const CsvScanner::End end = scanner_.nextField(text, field_, keep, cut);
        if (end == CsvScanner::End::kUnclosedQuote) raiseError(kInputPastEnd);
        if (field) {
          entry.set(*field, text);
          if (cut) entry.markCut(*field);
        }
        if (end == CsvScanner::End::kComma) continue;
        // A row of one field: the end of the data, or a line with nothing
        // but blanks, which holds no entry.
        if (column == 0) {
          if (end == CsvScanner::End::kData && text.empty()) return false;
          blankLine = !cut && trimBlanks(text).empty();
        }
        break;
      }
      if (blankLine) continue;
      endRow(column, entry);
      return true;
    }
  }

 private:
  // A row whose last field was in `column`: it is incomplete when it has
  // fewer fields than the header.
  void endRow(std::size_t column, OmmEntry& entry) const {
    if (column + 1 < columns_.size()) entry.markIncomplete();
  }

  // The first line that is not blank names the columns.
  void readHeader() {
    for (;;) {
      columns_.clear();
      bool blankLine = true;
      for (;;) {
        bool cut = false;
        const CsvScanner::End end = scanner_.nextField(field_, kKeptNameLength, cut);
        if (end == CsvScanner::End::kUnclosedQuote) raiseError(kInputPastEnd);
        const std::string_view name = trimBlanks(field_);
        if (!name.empty() || cut) blankLine = false;
        columns_.push_back(cut ? std::nullopt : ommFieldNamed(name));
        if (end != CsvScanner::End::kComma) break;
        blankLine = false;
      }
      if (!blankLine || scanner_.atEnd()) return;
    }
  }

  CsvScanner scanner_;
  std::vector<std::optional<OmmField>> columns_;  // the field each column holds
  std::string field_;                             // room for a field gathered over blocks or unquoted
};

}  // namespace

std::unique_ptr<OmmReader> makeCsvOmmReader(ByteSource& source) { return std::make_unique<CsvOmmReader>(source); }

}  // namespace tleconv
