// The two-line reader: NASA two-line element sets out of a stream of
// pieces (with the input channel, one field per line).
//
// Each call takes three fresh pieces (name line, line 1, line 2), slides one
// piece at a time until a line 1 and a line 2 follow each other, rejects a set
// whose lines are not 69 characters long, checks both line checksums, and cuts
// and adjusts the fields the AMSAT record needs. A set may come without a name
// line (two pieces that already are its line 1 and line 2), and its catalog
// number may be written in the Alpha-5 form (A0000 is 100000).
#pragma once

#include <string_view>
#include <vector>

#include "base/text.h"
#include "elements/element_set.h"
#include "elements/line_format.h"
#include "elements/set_reader.h"

namespace tleconv {

// Where the pieces come from: with the input channel, its fields, one a line
// (a comma also ends one). The next field, and whether there is none left.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual void nextField(Text& field) = 0;
  virtual bool exhausted() = 0;
  // The next pieces, up to `most` (at most 3), as views, as far as the
  // source can give them without reading on: the pieces nextField would
  // give, fewer or none when it cannot tell (none by default). Consumes
  // nothing; the views stay valid until the source is used again.
  virtual std::size_t peekPieces(std::string_view* pieces, std::size_t most) {
    (void)pieces;
    (void)most;
    return 0;
  }
  // Consumes the first `count` of the pieces peekPieces has just given.
  virtual void takePeekedPieces(const std::string_view* pieces, std::size_t count) {
    (void)pieces;
    (void)count;
  }
};

// The three pieces the reader looks at, in this order.
struct LineWindow {
  Text nameLine;
  Text line1;
  Text line2;
};

// The same three pieces, wherever they are kept.
struct LineViews {
  std::string_view nameLine;
  std::string_view line1;
  std::string_view line2;
};

// Reads the sets of one two-line input. A set is rejected when a line is not
// 69 characters long; only nameLine and catalogText are then set. A pending
// set is its three lines; making it cuts them.
class ElementSetReader : public SetReader {
 public:
  explicit ElementSetReader(FieldSource& source) : source_(source) {}
  // Errors of the source pass through readPending, those of storing a value
  // too large for its precision (6) through makePending; the set in
  // progress is then lost.
  void keepPlaces(std::size_t count) override;
  SetKind readPending(std::size_t place, ElementSet& set) override;
  SetKind makePending(std::size_t place, ElementSet& set, SetMaking* making) override;

 private:
  FieldSource& source_;
  // A pending set's lines, kept in its place: both lines (69 bytes each,
  // the only length a pending set's lines have), then the name line, which
  // a name of more than kPlaceNameBytes keeps in the place's long name
  // instead. The places lie side by side, so that the sets of a batch are
  // read on one thread and made on another as one run of bytes.
  static constexpr std::size_t kPlaceNameBytes = 176;
  static constexpr std::size_t kPlaceBytes = 2 * kLineLength + 2 + kPlaceNameBytes;
  void keepPending(std::size_t place, const LineViews& lines);
  LineViews pendingLines(std::size_t place) const;

  // A set whose pieces the source gives as views, and whose first two or
  // three already are a set, is read from them; false leaves the source as
  // it was, for the window.
  bool readPeeked(std::size_t place, SetKind& kind, ElementSet& set);
  // The window's set, or the peeked one: rejected for a line not 69 bytes
  // long, otherwise kept in the place.
  SetKind keepSynchronised(std::size_t place, const LineViews& lines, ElementSet& set);

  // Every other read fills the window afresh; it is kept so that its
  // texts' storage serves the next read.
  LineWindow window_;
  std::vector<char> pending_;
  std::vector<Text> longNames_;
};

// The name a set goes by, everywhere its name line shows or counts: the name
// line without the "0 " that 3LE files put in front; for a name line that is
// empty, or that starts with "1 " or "2 " (no name at all, a blank line, a
// line of a damaged set), the catalog text without its leading blanks.
void nameLineFor(std::string_view nameLine, std::string_view catalogText, Text& name);

// A synchronised window whose two lines are 69 characters long is cut in two
// steps. First the lines: every text from the epoch to the revolution
// number, cut and adjusted, and its value. Storing a value too large for its
// precision raises 6.
void cutLineFields(std::string_view line1, std::string_view line2, ElementSet& set);

// Then the name and the check: the catalog text, the name line, whether both
// check digits match, and the record name.
void nameAndCheck(const LineViews& window, ElementSet& set);

// Both steps: every field of the set.
void cutElementSet(const LineViews& window, ElementSet& set);

// The check digit a line's sum gives: the last character of the sum's general
// text, which for the whole numbers 0 to 612 is the units digit. Columns 1 to
// 68 count, a "-" as 1, a digit as its value, every other byte as 0.
char lineCheckDigit(std::string_view line);

}  // namespace tleconv
