#include "convert/record_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/channels.h"
#include "base/errors.h"
#include "base/extended.h"
#include "number_text/general_text.h"
#include "files/file_system_posix.h"
#include "convert/conversion_pass.h"
#include "elements/two_line_reader.h"
#include "support/element_fixtures.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::blanks;
using ::tleconv::testing::kIssLine1;
using ::tleconv::testing::kIssLine2;
using ::tleconv::testing::kIssName;
using ::tleconv::testing::patched;
using ::tleconv::testing::readFile;
using ::tleconv::testing::TemporaryFolder;
using ::tleconv::testing::writeFile;


// The worked example's record, byte for byte ("_" is a blank).
std::string issRecord(std::string_view satelliteLine = "ISS_(ZARYA)") {
  const char* const kLines[] = {
      "Epoch time:______108264.51782528",
      "Element set:_____292_",
      "Inclination:_______51.6416_deg",
      "RA_of_node:_______247.4627_deg",
      "Eccentricity:____0.0006703",
      "Arg_of_perigee:___130.5360_deg",
      "Mean_anomaly:_____325.0288_deg",
      "Mean_motion:___15.72125391_rev/day",
      "Decay_rate:___-2.1820E-005_rev/day^2",
      "Epoch_rev:___________56353",
      "Checksum:______________295",
      "",
  };
  std::string record = blanks("Satellite:_") + blanks(satelliteLine) + "\r\n" + "Catalog number: 25544\r\n";
  for (const char* line : kLines) record += blanks(line) + "\r\n";
  return record;
}

// Reads the one set of three lines.
ElementSet readSet(const std::string& name, const std::string& line1, const std::string& line2) {
  ::tleconv::testing::PieceList source({name, line1, line2});
  ElementSetReader reader(source);
  ElementSet set;
  EXPECT_EQ(reader.nextElementSet(set), SetKind::kAccepted);
  return set;
}


TEST(RecordWriter, AnElevenCharacterDecayTextStaysWholeAndEndsInTheValueColumn) {
  // Only an unusual decay field (an exponent letter) gives such a text; the
  // reader's digit fix keeps every sign-point-eight-digits field longer.
  const ElementSet set = readSet(kIssName, patched(kIssLine1, 34, "_3125E-5__"), kIssLine2);
  EXPECT_EQ(set.decayText, blanks("_3125E-5__"));
  EXPECT_NE(recordText(set).find(blanks("\r\nDecay_rate:_____3.125E-002_rev/day^2\r\n")), std::string::npos);
}

TEST(RecordWriter, TheWorkedExampleByteForByte) {
  const ElementSet set = readSet(kIssName, kIssLine1, kIssLine2);
  EXPECT_EQ(recordText(set), issRecord());
  EXPECT_EQ(recordChecksum(set), 295);
}

TEST(RecordWriter, ChecksumAddsMinusAsOnePlusAsTwoAndDigits) {
  // The parts of the worked example's 295.
  struct Case {
    const char* text;
    int sum;
  };
  constexpr Case kCases[] = {
      {"ISS (ZARYA)", 0},
      {"+", 2},
      {"25544", 20},
      {"108264.51782528", 59},
      {" 292", 13},
      {" 51.6416", 23},
      {"247.4627", 32},
      {" 6.703000000000001E-004", 22},
      {"130.5360", 18},
      {"325.0288", 28},
      {"15.72125391", 36},
      {"-2.1820E-005", 20},
      {"56353", 22},
      {"&H1F E5 .0", 6},  // letters, "&" and "." add nothing, whatever they would parse to
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int16_t checksum = 0;
    addToChecksum(checksum, c.text);
    EXPECT_EQ(checksum, c.sum);
  }
}

// The rule itself, a byte at a time: a digit its value, "-" 1, "+" 2.
int ruleSum(std::string_view text) {
  int sum = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') sum += 1;
    if (c == '+') sum += 2;
  }
  return sum;
}

TEST(RecordWriter, ChecksumSumsTextsOfEveryLengthAndByte) {
  // Texts are summed by words, pairs and a last byte: every length up to
  // beyond a 255-byte name, every byte value, and bytes beside the digits
  // and signs ("/", ":", "*", ",", 0xB0, 0xB9, NUL).
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const std::string pattern = "9-+0/:*,\xB0\xB9" + every;
  for (std::size_t length = 0; length <= 260; ++length) {
    std::string text;
    while (text.size() < length) text += pattern;
    text.resize(length);
    const std::string nines(length, '9');
    for (const std::string& t : {text, nines}) {
      SCOPED_TRACE(length);
      std::int16_t checksum = 100;
      addToChecksum(checksum, t);
      EXPECT_EQ(checksum, 100 + ruleSum(t));
    }
  }
}

TEST(RecordWriter, ChecksumBeyondSixteenBitsIsAnOverflow) {
  struct Case {
    std::int16_t start;
    std::size_t nines;
    bool overflows;
  };
  constexpr Case kCases[] = {
      {32767 - 9 * 300, 300, false},  // exactly 32767
      {32767 - 9 * 300 + 1, 300, true},
      {-32768, 7281, false},  // 65,529 added: 32761
      {-32768, 7282, true},
      {0, 3641, true},  // a sum beyond 32767 in one text, not only in steps
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nines);
    std::int16_t checksum = c.start;
    const std::string text(c.nines, '9');
    if (c.overflows) {
      EXPECT_RAISES(kOverflow, addToChecksum(checksum, text));
    } else {
      addToChecksum(checksum, text);
      EXPECT_EQ(checksum, c.start + 9 * static_cast<int>(c.nines));
    }
  }
}

TEST(RecordWriter, DecayTextKeepsSevenAndFiveCharacters) {
  struct Case {
    const char* field;  // as the reader leaves it, "_" a blank
    const char* text;
  };
  constexpr Case kCases[] = {
      {"-.00002182", "-2.1820E-005"},
      {"_.00000001", "_9.9999E-009"},  // from the field _.00000000
      {"_.12345678", "_.1234592701"},  // fixed form, cut the same way
      {"-.00000123", "-1.2299E-006"},
      {"_.00390625", "_3.9062E-003"},  // 13 characters before the cut
      {"_.03125000", "_3.125E-002"},   // 11 characters stay whole: no second "E"
      {"_.06250000", "_6.25E-002"},    // 10 characters stay as they are
      {"_.50000000", "_.5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    const float decay = static_cast<float>(std::stod(blanks(c.field)));
    EXPECT_EQ(decayRateText(decay), blanks(c.text));
  }
}

// The decay text is the general text of the decay, its first 7 and last 5
// characters when it is longer than 12: for every decay a field spells
// (every 997th, and those of few digits), every power of two and of ten a
// single holds, both signs, and random single values.
TEST(RecordWriter, DecayTextIsTheCutGeneralTextOfEverySingle) {
  const auto expectTheCut = [](float decay) {
    const std::string general = formatGeneral(decay);
    const std::string cut = general.size() > 12 ? general.substr(0, 7) + general.substr(general.size() - 5) : general;
    ASSERT_EQ(decayRateText(decay), cut) << decay;
  };
  std::vector<float> values = {0.0f, -0.0f, 0.1f, -0.1f, 0.09999999f, 0.5f, 3.125E-2f, 6.25E-2f, 1E-38f, 1E-45f};
  for (long digits = 0; digits < 100'000'000; digits += digits < 2000 ? 1 : 997) {
    values.push_back(storeSingle(static_cast<Extended>(digits) / 100'000'000));
  }
  for (int power = -149; power <= 127; ++power) values.push_back(std::ldexp(1.0f, power));
  for (int power = -45; power <= 38; ++power) values.push_back(static_cast<float>(std::pow(10.0, power)));
  std::mt19937 random(20270103);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const float value : values) {
    expectTheCut(value);
    expectTheCut(-value);
    if (HasFatalFailure()) return;
  }
}

TEST(RecordWriter, DecayLineEndsInTheValueColumn) {
  const std::string line1 = patched(kIssLine1, 34, "_.06250000");
  const ElementSet set = readSet(kIssName, line1, kIssLine2);
  // The reader made the field _.06250001, a 23-character text cut to 12.
  EXPECT_NE(recordText(set).find(blanks("\r\nDecay_rate:____6.2500E-002_rev/day^2\r\n")), std::string::npos);
}

TEST(RecordWriter, AMarkedSetShowsItsMarkedNameAndSumsTheNameAsRead) {
  std::string badLine2 = kIssLine2;
  badLine2[68] = '0';
  const ElementSet set = readSet("ISS 1", kIssLine1, badLine2);
  ASSERT_FALSE(set.checksumOk);
  // The name adds 1 for its digit; the rest of the record is the example's,
  // line 2's last digit aside (it is not summed).
  std::string expected = issRecord("ISS_1_________(erreur_checksum_2-L)");
  expected.replace(expected.find("  295\r\n"), 7, "  296\r\n");
  EXPECT_EQ(recordText(set), expected);
}

TEST(RecordWriter, CatalogNumbersOfSixDigitsAndMoreAreWrittenAndSummed) {
  // An Alpha-5 set without a name line: its catalog text 105544 is its name
  // too, and both count (19 each instead of the example's 0 + 20).
  ::tleconv::testing::PieceList source({patched(kIssLine1, 3, "A5544"), patched(kIssLine2, 3, "A5544")});
  ElementSetReader reader(source);
  ElementSet set;
  ASSERT_EQ(reader.nextElementSet(set), SetKind::kAccepted);
  std::string expected = issRecord("105544");
  expected.replace(expected.find("25544"), 5, "105544");
  expected.replace(expected.find("  295\r\n"), 7, "  313\r\n");
  EXPECT_EQ(recordText(set), expected);

  // The longest record: a marked name line of 255 bytes and nine digits.
  std::string badLine2 = kIssLine2;
  badLine2[68] = '0';
  set = readSet(std::string(255, '9'), kIssLine1, badLine2);
  ASSERT_FALSE(set.checksumOk);
  set.catalogText = "999999999";
  const std::string record = recordText(set);
  EXPECT_TRUE(record.starts_with("Satellite: " + std::string(255, '9') + "         (erreur checksum 2-L)\r\n"
                                 "Catalog number: 999999999\r\nEpoch time:"));
  // 255 nines and 81 for the catalog text, instead of 20.
  EXPECT_NE(record.find(blanks("\r\nChecksum:_____________2651\r\n")), std::string::npos) << record;
}

TEST(RecordWriter, ElementSetNumbersAndZeroEccentricity) {
  struct Case {
    const char* line1Columns;  // columns 65 to 68
    const char* line4;
  };
  constexpr Case kCases[] = {
      {"___0", "Element_set:_____0_"},
      {"_999", "Element_set:_____999_"},
      {"9999", "Element_set:_____9999_"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line1Columns);
    const ElementSet set = readSet(kIssName, patched(kIssLine1, 65, c.line1Columns), kIssLine2);
    EXPECT_NE(recordText(set).find("\r\n" + blanks(c.line4) + "\r\n"), std::string::npos);
  }
  const ElementSet circular = readSet(kIssName, kIssLine1, patched(kIssLine2, 27, "0000000"));
  EXPECT_NE(recordText(circular).find(blanks("\r\nEccentricity:____0.0000000\r\n")), std::string::npos);
  // The eccentricity adds nothing through its general text _0; the example's
  // 22 drop out.
  EXPECT_EQ(recordChecksum(circular), 295 - 22);
}

TEST(RecordWriter, AppendsTheRecordToChannelTwo) {
  TemporaryFolder folder;
  PosixFileSystem files(folder.path());
  ChannelTable channels(files);
  writeFile(folder.file("AMSAT.ITK"), "earlier\r\n");
  channels.openChannel(kOutputChannel, "AMSAT.ITK", ChannelMode::Append);
  const ElementSet set = readSet(kIssName, kIssLine1, kIssLine2);
  {
    RecordBlock records(channels, kOutputChannel);
    writeRecord(records, set);
    writeRecord(records, set);
    records.flush();
  }
  channels.closeAll();
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "earlier\r\n" + issRecord() + issRecord());
}

TEST(RecordWriter, WritingOnAChannelNotOpenRaises54) {
  TemporaryFolder folder;
  PosixFileSystem files(folder.path());
  ChannelTable channels(files);
  EXPECT_RAISES(kBadFileMode, RecordBlock(channels, kOutputChannel));
}

// An element file on disk through channel 1, the reader, the record writer
// and channel 2, as the conversion runs it (without the screen).
TEST(RecordWriter, FromAnElementFileToAmsatItk) {
  TemporaryFolder folder;
  std::string badLine2 = kIssLine2;
  badLine2[68] = '0';
  writeFile(folder.file("ELEMENTS.TXT"),
            "ISS (ZARYA)\r\n" + kIssLine1 + "\r\n" + kIssLine2 + "\r\n" +   // accepted
            "TOO LONG\r\n" + kIssLine1 + " \r\n" + kIssLine2 + "\r\n" +     // rejected
            "   ISS 1\r\n" + kIssLine1 + "\r\n" + badLine2 + "\n\n" +        // marked, LF ends
            "ISS (ZARYA)\r\n" + kIssLine1 + "\r\n" + kIssLine2 + "\r\n\r\n");
  PosixFileSystem files(folder.path());
  ChannelTable channels(files);
  channels.openChannel(kInputChannel, "elements.txt", ChannelMode::Input);
  channels.openChannel(kOutputChannel, "AMSAT.ITK", ChannelMode::Output);
  class Pieces : public FieldSource {
   public:
    explicit Pieces(ChannelTable& channels) : channels_(channels) {}
    void nextField(Text& piece) override { channels_.readFieldFrom(kInputChannel, piece); }
    bool exhausted() override { return channels_.atEndOf(kInputChannel); }

   private:
    ChannelTable& channels_;
  } pieces(channels);
  ElementSetReader reader(pieces);
  ElementSet set;
  std::vector<SetKind> kinds;
  {
    RecordBlock records(channels, kOutputChannel);
    for (SetKind kind; (kind = reader.nextElementSet(set)) != SetKind::kEndOfInput;) {
      kinds.push_back(kind);
      if (kind == SetKind::kAccepted) writeRecord(records, set);
    }
    records.flush();
  }
  channels.closeAll();
  EXPECT_EQ(kinds, (std::vector{SetKind::kAccepted, SetKind::kRejected, SetKind::kAccepted, SetKind::kAccepted}));
  std::string marked = issRecord("ISS_1_________(erreur_checksum_2-L)");
  marked.replace(marked.find("  295\r\n"), 7, "  296\r\n");
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), issRecord() + marked + issRecord());
}

}  // namespace
}  // namespace tleconv
