#include "convert/channel_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "convert/record_writer.h"
#include "elements/two_line_reader.h"
#include "files/channels.h"
#include "support/element_fixtures.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::MemoryFileSystem;
using ::tleconv::testing::patched;

// The channel's fields one piece at a time, never peeked.
class PieceByPiece : public FieldSource {
 public:
  explicit PieceByPiece(FieldSource& fields) : fields_(fields) {}
  void nextField(Text& field) override { fields_.nextField(field); }
  bool exhausted() override { return fields_.exhausted(); }

 private:
  FieldSource& fields_;
};

// Every set of the file as the reader gives it: its kind, its name line and
// catalog text, the record of an accepted one; then the error that ended
// the reading, if any.
std::vector<std::string> setsOf(MemoryFileSystem& memory, bool peeking) {
  ChannelTable channels(memory);
  channels.openChannel(1, "in.tle", ChannelMode::Input);
  ChannelFields fields(channels, 1);
  PieceByPiece pieces(fields);
  ElementSetReader reader(peeking ? static_cast<FieldSource&>(fields) : pieces);
  std::vector<std::string> sets;
  ElementSet set;
  const int raised = ::tleconv::testing::raisedNumber([&] {
    for (;;) {
      const SetKind kind = reader.nextElementSet(set);
      if (kind == SetKind::kEndOfInput) break;
      std::string shown =
          (kind == SetKind::kAccepted ? "accepted " : "rejected ") + set.nameLine + " | " + set.catalogText;
      if (kind == SetKind::kAccepted) shown += "\n" + recordText(set);
      sets.push_back(shown);
    }
  });
  if (raised != 0) sets.push_back("error " + std::to_string(raised));
  return sets;
}

// Files of sets with and without name lines, between every kind of line
// end, with text, blank lines, commas, quotes and leading blanks between or
// in them, lines too short or too long, long names, a 0x1A, and an end
// without a line end.
std::vector<std::string> setFiles(std::mt19937& random, int count) {
  const std::string lineEnds[] = {"\r\n", "\n", "\r", "\n\r", "\r\n\n", "\n\n"};
  const std::string names[] = {"ISS (ZARYA)", "0 ISS (ZARYA)", "NAME, WITH A COMMA", "\"QUOTED NAME\"", "   BLANKS",
                               std::string(200, 'N'), std::string(300, 'M'), ""};
  const auto lineEnd = [&] { return random() % 4 == 0 ? lineEnds[random() % std::size(lineEnds)] : lineEnds[0]; };
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    std::string file;
    const int sets = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < sets; ++k) {
      std::string line1 = patched(kIssLine1, 65, std::to_string(1000 + random() % 9000));
      std::string line2 = patched(kIssLine2, 64, std::to_string(10000 + random() % 90000));
      switch (random() % 12) {
        case 0: line2 += " "; break;                             // 70 characters
        case 1: line1.pop_back(); break;                         // 68
        case 2: line1[68] = line1[68] == '0' ? '1' : '0'; break;  // a wrong check digit
        case 3: line2 = " " + line2; break;                      // a blank in front, dropped
        case 4: file += "text between sets" + lineEnd(); break;
        case 5: file += lineEnd(); break;                        // a blank line
        default: break;
      }
      if (random() % 3 != 0) file += names[random() % std::size(names)] + lineEnd();
      file += line1 + lineEnd() + line2 + lineEnd();
    }
    switch (random() % 6) {
      case 0: file.pop_back(); break;  // no last line end, or only part of one
      case 1: file.insert(random() % file.size(), 1, '\x1A'); break;
      default: break;
    }
    files.push_back(file);
  }
  return files;
}

TEST(ChannelFields, SetsReadFromPeekedPiecesAreThoseReadPieceByPiece) {
  std::mt19937 random(20270103);
  const std::vector<std::string> files = setFiles(random, 1500);
  for (const std::size_t readLimit :
       {std::size_t{1}, std::size_t{5}, std::size_t{70}, std::size_t{300}, std::numeric_limits<std::size_t>::max()}) {
    for (const std::string& file : files) {
      SCOPED_TRACE(::testing::PrintToString(file) + " read " + std::to_string(readLimit) + " bytes at a time");
      MemoryFileSystem memory;
      memory.readLimit = readLimit;
      memory.files["in.tle"] = file;
      const std::vector<std::string> expected = setsOf(memory, false);
      ASSERT_EQ(setsOf(memory, true), expected);
    }
  }
}

TEST(ChannelFields, SetsReadFromPeekedPiecesAcrossBlocks) {
  // Sets over several of the channel's blocks, moved on by one byte each
  // time, so that each line meets a block's end at some offset.
  std::mt19937 random(2027);
  std::string file;
  while (file.size() <= 2 * kInputBlockSize) {
    for (const std::string& part : setFiles(random, 100)) file += part.find('\x1A') == std::string::npos ? part : "";
  }
  for (std::size_t shift = 0; shift < 70; ++shift) {
    SCOPED_TRACE(shift);
    MemoryFileSystem memory;
    memory.files["in.tle"] = std::string(shift, 'x') + "\r\n" + file;
    const std::vector<std::string> expected = setsOf(memory, false);
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_EQ(setsOf(memory, true), expected);
  }
}

}  // namespace
}  // namespace tleconv
