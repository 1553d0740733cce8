#include "convert/conversion_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "console_files/channels.h"
#include "console_files/file_system_posix.h"
#include "support/element_fixtures.h"
#include "support/scripted_terminal.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::readFile;
using ::tleconv::testing::RecordingDisplay;
using ::tleconv::testing::ScriptedKeyboard;
using ::tleconv::testing::TemporaryFolder;
using ::tleconv::testing::writeFile;

using ::tleconv::testing::elementFile;
using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;

const std::string kGood = elementFile(1, "GOOD");
const std::string kRejected = elementFile(1, "BAD", kIssLine1, kIssLine2 + "  ");

class ConversionPass : public ::testing::Test {
 protected:
  explicit ConversionPass(int width = 80)
      : files_(folder_.path()), channels_(files_), console_(width, keyboard_, display_) {}

  void convert(const std::string& input, int startRow = 3) {
    writeFile(folder_.file("in.txt"), input);
    console_.moveCursor(startRow, 1);
    channels_.openChannel(kInputChannel, "in.txt", ChannelMode::Input);
    convertFile(console_, channels_, count_);
  }
  std::string row(int r) const {
    std::string text = console_.state().rowText(r);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  TemporaryFolder folder_;
  PosixFileSystem files_;
  ChannelTable channels_;
  ScriptedKeyboard keyboard_;
  RecordingDisplay display_;
  Console console_;
  float count_ = 0;
};

TEST_F(ConversionPass, TheCountGrowsToTheRightFromColumn48) {
  std::string input;
  for (int i = 0; i < 12; ++i) input += kGood;
  convert(input);
  EXPECT_EQ(count_, 12.0F);
  EXPECT_EQ(row(4), " Traitement en cours...  Nombre de satellites:  12");
  EXPECT_EQ(console_.state().cell(4, 48).character, ' ');
  EXPECT_EQ(console_.cursorRow(), 5);  // the new line after the end of input
  EXPECT_EQ(console_.cursorColumn(), 1);
  EXPECT_FALSE(channels_.isOpen(1));
  EXPECT_FALSE(channels_.isOpen(2));
  EXPECT_GE(display_.shows, 1);
  // Twelve records appended to AMSAT.ITK.
  const std::string output = readFile(folder_.file("AMSAT.ITK"));
  std::size_t records = 0;
  for (std::size_t at = 0; (at = output.find("Satellite: ", at)) != std::string::npos; ++at) ++records;
  EXPECT_EQ(records, 12u);
}

TEST_F(ConversionPass, TheCountIsRedrawnWhereItFirstStoodEvenAfterScrolling) {
  // Each rejected set takes two rows (its message and the empty line after
  // it): fifteen of them scroll the screen by several rows.
  std::string input;
  for (int i = 0; i < 15; ++i) input += kRejected;
  input += kGood;
  convert(input, 10);
  EXPECT_EQ(count_, 1.0F);
  EXPECT_FALSE(display_.scrolledOff.empty());
  // The count was drawn at row 11, columns 48 to 50, over whatever had
  // scrolled there; the new line after the end of the input, taken on row
  // 24, then scrolled it up to row 10.
  EXPECT_EQ(console_.state().rowText(10).substr(47, 3), " 1 ");
  EXPECT_EQ(console_.cursorRow(), 24);
  EXPECT_TRUE(readFile(folder_.file("AMSAT.ITK")).starts_with("Satellite: GOOD\r\n"));
}

TEST_F(ConversionPass, RejectedSetsAreNeitherCountedNorWritten) {
  convert(kRejected + kRejected);
  EXPECT_EQ(count_, 0.0F);
  EXPECT_EQ(readFile(folder_.file("AMSAT.ITK")), "");
  EXPECT_EQ(row(4), " Traitement en cours...  Nombre de satellites:  0 Erreur de checksum BAD");
  EXPECT_EQ(row(5), " - suivant");
  EXPECT_EQ(row(7), "Erreur de checksum BAD - suivant");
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
