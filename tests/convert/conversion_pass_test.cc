#include "convert/conversion_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "base/errors.h"
#include "convert/record_block.h"
#include "convert/set_makers.h"
#include "elements/set_reader.h"
#include "elements/two_line_reader.h"
#include "support/element_fixtures.h"
#include "support/headless_console.h"
#include "support/memory_file_system.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::elementFile;
using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::readFile;
using ::tleconv::testing::writeFile;
namespace written = ::tleconv::testing::written;

const std::string kGood = elementFile(1, "GOOD");
const std::string kRejected = elementFile(1, "BAD", kIssLine1, kIssLine2 + "  ");

class ConversionPass : public ::testing::Test, protected ::tleconv::testing::HeadlessConsole {
 protected:
  explicit ConversionPass(int width = 80) : HeadlessConsole(width) {}

  void convert(const std::string& input, int startRow = 3) {
    writeFile(folder.file("in.txt"), input);
    console.moveCursor(startRow, 1);
    channels.openChannel(kInputChannel, "in.txt", ChannelMode::Input);
    convertFile(console, channels, count_);
  }
  float count_ = 0;
};

TEST_F(ConversionPass, TheCountGrowsToTheRightFromColumn48) {
  std::string input;
  for (int i = 0; i < 12; ++i) input += kGood;
  convert(input);
  EXPECT_EQ(count_, 12.0F);
  EXPECT_EQ(row(4), written::kStatus + " 12");
  EXPECT_EQ(console.state().cell(4, 48).character, ' ');
  EXPECT_EQ(console.cursorRow(), 5);  // the new line after the end of input
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_FALSE(channels.isOpen(2));
  EXPECT_GE(display.shows, 1);
  // Twelve records appended to AMSAT.ITK.
  const std::string output = readFile(folder.file("AMSAT.ITK"));
  std::size_t records = 0;
  for (std::size_t at = 0; (at = output.find("Satellite: ", at)) != std::string::npos; ++at) ++records;
  EXPECT_EQ(records, 12u);
}

TEST_F(ConversionPass, EachSetLetsTheDisplayLookOnce) {
  // The display reads the clock at each look to decide whether to paint:
  // the count's redraw must not cost it more than one per set.
  std::string input;
  for (int i = 0; i < 50; ++i) input += kGood;
  const int showsBefore = display.shows;
  convert(input);
  EXPECT_EQ(count_, 50.0F);
  EXPECT_LE(display.shows - showsBefore, 50 + 10);  // and a few for the status line and the end
}

TEST_F(ConversionPass, ALongFileLetsTheDisplayLookAsTheCountGrows) {
  // The sets of a stored file come faster than anyone reads the count, so
  // the display need not look at each; it still looks every few sets, so
  // that the count moves on the screen during a long file.
  std::string input;
  for (int i = 0; i < 3200; ++i) input += kGood;
  const int showsBefore = display.shows;
  convert(input);
  EXPECT_EQ(count_, 3200.0F);
  EXPECT_GE(display.shows - showsBefore, 3200 / 32);
}

TEST_F(ConversionPass, TheCountIsRedrawnWhereItFirstStoodEvenAfterScrolling) {
  // Each rejected set takes two rows (its message and the empty line after
  // it): fifteen of them scroll the screen by several rows.
  std::string input;
  for (int i = 0; i < 15; ++i) input += kRejected;
  input += kGood;
  convert(input, 10);
  EXPECT_EQ(count_, 1.0F);
  EXPECT_FALSE(display.scrolledOff.empty());
  // The count was drawn at row 11, columns 48 to 50, over whatever had
  // scrolled there; the new line after the end of the input, taken on row
  // 24, then scrolled it up to row 10.
  EXPECT_EQ(console.state().rowText(10).substr(47, 3), " 1 ");
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_TRUE(readFile(folder.file("AMSAT.ITK")).starts_with("Satellite: GOOD\r\n"));
}

TEST_F(ConversionPass, AfterAScrollTheRowBelowEachRedMessageIsRedAcross) {
  // The first new line after a message is made while the background is
  // still red: on row 24 the row that scrolls in takes it across the whole
  // width. Fifteen rejected sets from row 10 on: the messages now on rows 5
  // to 21 were written while the screen scrolled.
  std::string input;
  for (int i = 0; i < 15; ++i) input += kRejected;
  convert(input, 10);
  constexpr Cell kRedBlank{' ', 0x47};
  for (int r = 5; r <= 21; r += 2) {
    SCOPED_TRACE(::testing::Message() << "message on row " << r);
    EXPECT_EQ(row(r), "Erreur de checksum BAD - suivant");
    EXPECT_TRUE(rowIs(r + 1, kRedBlank)) << "the row below is not red across";
    // The message's own row came in black, with the second new line.
    EXPECT_EQ(attribute(r, 80), kLightGreyOnBlack);
  }
}

TEST_F(ConversionPass, TheEpochZeroFillReachesItsSixthPosition) {
  // The year 08 takes the "1" in front; the blank that then stands sixth
  // (fifth in the field) becomes a zero like the others.
  const std::string line1 = ::tleconv::testing::patched(kIssLine1, 19, "0826_.51782528");
  convert(elementFile(1, "EPOCH", line1, kIssLine2));
  EXPECT_NE(readFile(folder.file("AMSAT.ITK")).find("\r\nEpoch time:      108260.51782528\r\n"), std::string::npos)
      << readFile(folder.file("AMSAT.ITK"));
}

TEST_F(ConversionPass, RejectedSetsAreNeitherCountedNorWritten) {
  convert(kRejected + kRejected);
  EXPECT_EQ(count_, 0.0F);
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "");
  EXPECT_EQ(row(4), written::kStatus + " 0 Erreur de checksum BAD");
  EXPECT_EQ(row(5), " - suivant");
  EXPECT_EQ(row(7), "Erreur de checksum BAD - suivant");
}

// The records of the sets made ahead on other threads go out in the file's
// order, whatever ends a batch (a rejected set too), and a fault in the
// middle of a batch leaves the records of every set before it.
TEST_F(ConversionPass, EveryBatchOfMadeSetsGoesOutWholeUpToAFault) {
  convert(kGood);
  const std::string one = readFile(folder.file("AMSAT.ITK"));
  ASSERT_FALSE(one.empty());
  std::string tooLarge = ::tleconv::testing::patched(kIssLine2, 9, "999E306 ");
  tooLarge[68] = lineCheckDigit(tooLarge);
  const std::string kFault = elementFile(1, "TOO LARGE", kIssLine1, tooLarge);
  constexpr int kBatch = SetReader::kSetsPerBatch;
  struct Case {
    int sets;        // sets before the end or the fault
    int rejectedAt;  // a set rejected instead, or -1
    bool fault;
  };
  const Case kCases[] = {
      {3 * kBatch + 10, kBatch - 1, false},
      {2 * kBatch, 2 * kBatch - 1, false},
      {kBatch - 1, -1, true},
      {kBatch, -1, true},
      {kBatch + 1, 0, true},
      {2 * kBatch + 500, kBatch, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.sets) + " sets, rejected at " + std::to_string(c.rejectedAt) +
                 (c.fault ? ", then a fault" : ""));
    std::string input;
    std::string expected;
    for (int i = 0; i < c.sets; ++i) {
      input += i == c.rejectedAt ? kRejected : kGood;
      if (i != c.rejectedAt) expected += one;
    }
    if (c.fault) input += kFault + elementFile(kBatch, "AFTER");
    std::remove(folder.file("AMSAT.ITK").c_str());
    channels.closeAll();
    count_ = 0;
    if (c.fault) {
      EXPECT_RAISES(kOverflow, convert(input));
      channels.closeAll();
    } else {
      convert(input);
    }
    EXPECT_TRUE(readFile(folder.file("AMSAT.ITK")) == expected)
        << readFile(folder.file("AMSAT.ITK")).size() << " bytes, " << expected.size() << " expected";
  }
}

// On a medium that fills up, the count on the screen is that of the sets
// whose records were held before the write that failed, as it is after
// each set: a look, a red message or the end of the input may come last.
class FullMediumConversionPass : public ::testing::Test, protected ::tleconv::testing::HeadlessConsole {
 protected:
  FullMediumConversionPass()
      : HeadlessConsole(::tleconv::testing::HeadlessOptions().withFiles(
            [](const std::string&) { return std::make_unique<::tleconv::testing::MemoryFileSystem>(); })),
        memory(static_cast<::tleconv::testing::MemoryFileSystem*>(files.get())) {}
  ::tleconv::testing::MemoryFileSystem* const memory;
};

TEST_F(FullMediumConversionPass, TheCountShownIsThatOfTheRecordsHeld) {
  ASSERT_NE(memory, nullptr);
  const std::size_t recordBytes = [&] {
    memory->files["in.txt"] = kGood;
    channels.openChannel(kInputChannel, "in.txt", ChannelMode::Input);
    float count = 0;
    convertFile(console, channels, count);
    return memory->files["AMSAT.ITK"].size();
  }();
  ASSERT_GT(recordBytes, 0u);
  const int perBlock = static_cast<int>(RecordBlock::kBlockBytes / recordBytes);
  struct Case {
    const char* what;
    std::string input;
    std::size_t space;  // what the medium takes
    int shown;          // the count shown after the failure
  };
  const auto sets = [](int n) { return elementFile(n, "GOOD"); };
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "a stream" : "a stored file");
    // The first write: where set makers run, that of a batch's records as
    // the batch ends (a rejected set takes a place in it); for a stream or
    // on one processor, that of a full block as the next record is held,
    // which is then not counted.
    const bool batches = !stream && setMakerCount() > 0;
    const int firstWrite = batches ? std::min(perBlock, static_cast<int>(SetReader::kSetsPerBatch)) : perBlock;
    const Case kCases[] = {
        // The first write fails: the count is that of the records it held,
        // whether the last look came just before or long before.
        {"a full block", sets(firstWrite + 40), 1000, firstWrite},
        {"a full block after a red message", sets(firstWrite - 3) + kRejected + sets(40), 1000,
         batches ? firstWrite - 1 : firstWrite},
        // The last write, at the end of the input: every set was held.
        {"the last block", sets(45), 1000, 45},
        {"the last block after a red message", sets(40) + kRejected + sets(5), 1000, 45},
    };
    if (stream) memory->streams.insert("in.txt");
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.what);
      memory->files.erase("AMSAT.ITK");
      memory->spaceLeft = std::numeric_limits<std::size_t>::max();
      console.clearScreen();
      console.moveCursor(3, 1);
      memory->files["in.txt"] = c.input;
      memory->spaceLeft = c.space;
      channels.openChannel(kInputChannel, "in.txt", ChannelMode::Input);
      float count = 0;
      EXPECT_RAISES(kDiskFull, convertFile(console, channels, count));
      channels.closeAll();
      // The count, then the blank that pads it (a red message may follow).
      ASSERT_TRUE(row(4).starts_with(written::kStatus)) << row(4);
      EXPECT_EQ(screen().rowText(4).substr(written::kStatus.size(), 2 + std::to_string(c.shown).size()),
                " " + std::to_string(c.shown) + " ");
    }
  }
}

class NarrowConversionPass : public ConversionPass {
 protected:
  NarrowConversionPass() : ConversionPass(40) {}
};

TEST_F(NarrowConversionPass, OnFortyColumnsTheCountFollowsTheWrappedStatusLine) {
  convert(kGood + kGood);
  EXPECT_EQ(row(4), " Traitement en cours...");
  EXPECT_EQ(row(5), "  Nombre de satellites:  2");
}

}  // namespace
}  // namespace tleconv
