// The CSV and KVN readers, fed in pieces of every size.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "convert/set_reader_factory.h"
#include "omm/block_byte_source.h"
#include "omm/omm_element_set.h"
#include "omm/csv/omm_csv_reader.h"
#include "omm/kvn/omm_kvn_reader.h"
#include "omm/omm_sample.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::BlockByteSource;
using ::tleconv::testing::entriesOf;
using ::tleconv::testing::examplePath;
using ::tleconv::testing::readFile;
using ::tleconv::testing::raisedNumber;

// The entries shown of a file: a reader that never ends fails its test.
constexpr int kMostEntries = 100;


// The expected text is in the notation of entriesOf, including its closing "$" or "!62". Leaving
// that last mark out makes a case fail even when its entries are right.
struct ReaderCase {
  const char* what;
  std::string text;
  std::string entries;
};

void expectEntries(std::unique_ptr<OmmReader> (*make)(ByteSource&), const ReaderCase (&cases)[], std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const ReaderCase& c = cases[i];
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(size));
      EXPECT_EQ(entriesOf(make, c.text, size, kMostEntries), c.entries);
    }
  }
}

// Completeness in CSV depends on the number of fields in a row, not on their values: under three
// columns "1,E" is marked "~", while "1,," is complete although two values are missing. An
// unclosed quote swallows the rest of the input, so its row is not given at all and 62 is raised
// after the good rows.
const ReaderCase kCsvCases[] = {
    {"a header and two rows", "OBJECT_NAME,EPOCH,NORAD_CAT_ID\r\nAO-7,2024-01-01T00:00:00,7530\r\nB,E,2\r\n",
     "OBJECT_NAME=AO-7;NORAD_CAT_ID=7530;EPOCH=2024-01-01T00:00:00;\nOBJECT_NAME=B;NORAD_CAT_ID=2;EPOCH=E;\n$"},
    {"LF line ends, no end at the last row", "EPOCH,NORAD_CAT_ID\nE1,1\nE2,2",
     "NORAD_CAT_ID=1;EPOCH=E1;\nNORAD_CAT_ID=2;EPOCH=E2;\n$"},
    {"lone CR line ends", "EPOCH,NORAD_CAT_ID\rE1,1\r", "NORAD_CAT_ID=1;EPOCH=E1;\n$"},
    {"columns in any order, others skipped", "X,NORAD_CAT_ID,Y,EPOCH,Z\r\nx,1,y,E,z\r\n", "NORAD_CAT_ID=1;EPOCH=E;\n$"},
    {"quoted header and values", "\"OBJECT_NAME\",\"NORAD_CAT_ID\"\r\n\"AO-27\",\"22825\"\r\n",
     "OBJECT_NAME=AO-27;NORAD_CAT_ID=22825;\n$"},
    {"a comma, a quote and a line end in quotes",
     "OBJECT_NAME,NORAD_CAT_ID\r\n\"COSMOS 2251, DEB\",1\r\n\"SAY \"\"HI\"\"\",2\r\n\"TWO\r\nLINES\",3\r\n",
     "OBJECT_NAME=COSMOS 2251, DEB;NORAD_CAT_ID=1;\nOBJECT_NAME=SAY \"HI\";NORAD_CAT_ID=2;\n"
     "OBJECT_NAME=TWO\r\nLINES;NORAD_CAT_ID=3;\n$"},
    {"empty values are missing", "OBJECT_NAME,NORAD_CAT_ID,EPOCH\r\n,1,\"\"\r\n", "NORAD_CAT_ID=1;\n$"},
    {"blank lines, the probe's CR LF after every run",
     "\r\nEPOCH,NORAD_CAT_ID\r\n\r\nE1,1\r\n   \r\n\r\nE2,2\r\n\r\n\r\n",
     "NORAD_CAT_ID=1;EPOCH=E1;\nNORAD_CAT_ID=2;EPOCH=E2;\n$"},
    {"a row shorter than the header is incomplete", "NORAD_CAT_ID,EPOCH,MEAN_MOTION\r\n1,E\r\n2\r\n3,E,M\r\n",
     "NORAD_CAT_ID=1;EPOCH=E;~\nNORAD_CAT_ID=2;~\nNORAD_CAT_ID=3;EPOCH=E;MEAN_MOTION=M;\n$"},
    {"a row with every field, empty ones too, is complete", "NORAD_CAT_ID,EPOCH,MEAN_MOTION\r\n1,,\r\n",
     "NORAD_CAT_ID=1;\n$"},
    {"a row longer than the header", "NORAD_CAT_ID,EPOCH\r\n1,E,extra,\"more, still\"\r\n", "NORAD_CAT_ID=1;EPOCH=E;\n$"},
    {"a header only", "EPOCH,MEAN_MOTION,NORAD_CAT_ID\r\n\r\n", "$"},
    {"an unclosed quote after good rows", "NORAD_CAT_ID,OBJECT_NAME\r\n1,A\r\n2,\"B\r\n3,C\r\n",
     "OBJECT_NAME=A;NORAD_CAT_ID=1;\n!62"},
    {"bytes after a closing quote stay in the field", "NORAD_CAT_ID,OBJECT_NAME\r\n1,\"A\"B\r\n",
     "OBJECT_NAME=AB;NORAD_CAT_ID=1;\n$"},
};

// The cases cover all three line ends, quoting, and rows both shorter and longer than their
// header, each in every piece size of expectEntries.
TEST(CsvOmmReader, ReadsRowsByTheHeadersNames) {
  expectEntries(makeCsvOmmReader, kCsvCases, std::size(kCsvCases));
}

// Both kept fields exceed the limit of 64 KiB, that is 65536 bytes: the name with 200000 and the
// catalog number with 70000. The skipped column X is just as long and must not disturb the row
// after it.
TEST(CsvOmmReader, AFieldOfAnyLengthIsCutAndMarked) {
  const std::string longName(200'000, 'N');
  const std::string text = "OBJECT_NAME,NORAD_CAT_ID,X\r\n\"" + longName + "\"," + std::string(70'000, '1') + "," +
                           longName + "\r\nB,2,x\r\n";
  // With blocks of 4096 bytes none of the long fields lies whole in one block, so each is gathered
  // over many.
  BlockByteSource source(text, 4096);
  const auto reader = makeCsvOmmReader(source);
  OmmEntry entry;
  ASSERT_TRUE(reader->nextEntry(entry));
  // The opening quote does not count towards the limit: the kept text is 65536 letters of the name
  // itself.
  EXPECT_EQ(entry.get(OmmField::kObjectName), std::string(64 * 1024, 'N'));
  EXPECT_TRUE(entry.isCut(OmmField::kObjectName));
  EXPECT_TRUE(entry.isCut(OmmField::kNoradCatId));
  // The second row shows that the rest of each cut field was consumed up to its real end, and that
  // the cut marks belong to one entry and are cleared for the next.
  ASSERT_TRUE(reader->nextEntry(entry));
  EXPECT_EQ(entry.get(OmmField::kObjectName), "B");
  EXPECT_FALSE(entry.isCut(OmmField::kObjectName));
  EXPECT_FALSE(entry.isCut(OmmField::kNoradCatId));
  EXPECT_FALSE(reader->nextEntry(entry));
}

// Every entry in this table ends in "~", since no message here holds all three of ELEMENT_SET_NO,
// REV_AT_EPOCH and MEAN_MOTION_DOT. The table is about lines, keys, units and line ends;
// completeness has its own table below. In the last case the version line closes the first message
// before the faulty line is met, so that message is still given.
const ReaderCase kKvnCases[] = {
    {"two messages",
     "CCSDS_OMM_VERS = 2.0\r\nOBJECT_NAME = AO-27\r\nNORAD_CAT_ID = 22825\r\n\r\n"
     "CCSDS_OMM_VERS = 2.0\r\nOBJECT_NAME = AO-71\r\nNORAD_CAT_ID = 37854\r\n",
     "OBJECT_NAME=AO-27;NORAD_CAT_ID=22825;~\nOBJECT_NAME=AO-71;NORAD_CAT_ID=37854;~\n$"},
    {"comments, blank lines and other keys mean nothing",
     "CCSDS_OMM_VERS = 2.0\nCOMMENT made = today\nCOMMENT\n\n   \nCREATION_DATE = 2026\nUSER_DEFINED_X = 1\n"
     "EPOCH = E\n",
     "EPOCH=E;~\n$"},
    {"units are dropped, a name keeps its brackets",
     "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = NOAA 19 [+]\nINCLINATION = 51.6416 [deg]\nMEAN_MOTION = 15.5[rev/day]\n"
     "MEAN_MOTION_DOT = 1E-5 [rev/day**2]\n",
     "OBJECT_NAME=NOAA 19 [+];MEAN_MOTION=15.5;INCLINATION=51.6416;MEAN_MOTION_DOT=1E-5;~\n$"},
    {"blanks around = and none", "CCSDS_OMM_VERS=2.0\n\tEPOCH\t=\tE  \nNORAD_CAT_ID=5\n", "NORAD_CAT_ID=5;EPOCH=E;~\n$"},
    {"an = inside the value", "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = A=B\n", "OBJECT_NAME=A=B;~\n$"},
    {"an empty value is missing", "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME =\nEPOCH = E\n", "EPOCH=E;~\n$"},
    {"the last line without its end", "CCSDS_OMM_VERS = 2.0\nEPOCH = E", "EPOCH=E;~\n$"},
    {"lone CR line ends", "CCSDS_OMM_VERS = 2.0\rEPOCH = E\r\r", "EPOCH=E;~\n$"},
    {"a message without values", "CCSDS_OMM_VERS = 2.0\n\nCCSDS_OMM_VERS = 2.0\nEPOCH = E\n", "~\nEPOCH=E;~\n$"},
    {"the probe's CR LF at the end", "CCSDS_OMM_VERS = 2.0\r\nEPOCH = E\r\n\r\n\r\n", "EPOCH=E;~\n$"},
    {"a line without = after a good message",
     "CCSDS_OMM_VERS = 2.0\nEPOCH = E1\nCCSDS_OMM_VERS = 2.0\nEPOCH E2\nCCSDS_OMM_VERS = 2.0\nEPOCH = E3\n",
     "EPOCH=E1;~\n!62"},
};

// The three keys every provider writes, and how the entry shows them.
const std::string kThree = "ELEMENT_SET_NO = 9\nREV_AT_EPOCH = 8\nMEAN_MOTION_DOT = 0\n";
// The order is that of the enum, as entriesOf writes it. It must change together with kThree,
// whose values it repeats.
const std::string kThreeShown = "ELEMENT_SET_NO=9;REV_AT_EPOCH=8;MEAN_MOTION_DOT=0;";
// This line begins a message and so also ends the one before it. These strings are built at
// program start in the order they are defined, so they must stay above the tables that use them.
const std::string kVersion = "CCSDS_OMM_VERS = 2.0\n";

const ReaderCase kKvnCompletenessCases[] = {
    {"messages with the three keys", kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\n$"},
    {"a message without one of them, or with one empty",
     kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\nELEMENT_SET_NO = 9\nREV_AT_EPOCH = 8\n" + kVersion +
         "EPOCH = E3\nELEMENT_SET_NO = 9\nREV_AT_EPOCH = 8\nMEAN_MOTION_DOT =\n",
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;ELEMENT_SET_NO=9;REV_AT_EPOCH=8;~\nEPOCH=E3;ELEMENT_SET_NO=9;REV_AT_EPOCH=8;~\n$"},
    {"a first message without ELEMENT_SET_NO", kVersion + "EPOCH = E\nREV_AT_EPOCH = 8\nMEAN_MOTION_DOT = 0\n",
     "EPOCH=E;REV_AT_EPOCH=8;MEAN_MOTION_DOT=0;~\n$"},
    {"a first message without REV_AT_EPOCH", kVersion + "EPOCH = E\nELEMENT_SET_NO = 9\nMEAN_MOTION_DOT = 0\n",
     "EPOCH=E;ELEMENT_SET_NO=9;MEAN_MOTION_DOT=0;~\n$"},
    // Only the last message can have been cut: one that the next one's
    // CCSDS_OMM_VERS line follows is whole with the three keys, even without
    // a key of the first (E3); the last is judged by the first's keys too.
    {"a middle message without a key of the first is whole, whatever their order",
     kVersion + "OBJECT_ID = X\nEPOCH = E1\n" + kThree + "MEAN_MOTION_DDOT = 0\n" +  // the first
         kVersion + "MEAN_MOTION_DDOT = 0\n" + kThree + "EPOCH = E2\nOBJECT_ID = X\n" +  // same keys, other order
         kVersion + "OBJECT_ID = X\nEPOCH = E3\n" + kThree +                           // no MEAN_MOTION_DDOT
         kVersion + "OBJECT_ID = X\nEPOCH = E4\nUSER_DEFINED_X = 1\n" + kThree + "MEAN_MOTION_DDOT = 0\n",
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\nEPOCH=E3;" + kThreeShown + "\nEPOCH=E4;" +
         kThreeShown + "\n$"},
    {"the last message without a key of the first",
     kVersion + "OBJECT_ID = X\nEPOCH = E1\n" + kThree + "MEAN_MOTION_DDOT = 0\n" + kVersion +
         "OBJECT_ID = X\nEPOCH = E2\n" + kThree + kVersion + "OBJECT_ID = X\nEPOCH = E3\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\nEPOCH=E3;" + kThreeShown + "~\n$"},
    // A key given again counts once: here the last message gives EPOCH and
    // ELEMENT_SET_NO twice, the second time after the first message's
    // order had moved on, and lacks MEAN_MOTION_DDOT, one key for the one
    // given again. (The comment after them keeps the lines in the reach of
    // the common lines' shortcut.)
    {"the last message without a key of the first, with others given twice",
     kVersion + "OBJECT_ID = X\nEPOCH = E1\n" + kThree + "MEAN_MOTION_DDOT = 0\n" + kVersion +
         "OBJECT_ID = X\nEPOCH = E2\n" + kThree + "EPOCH = E3\nELEMENT_SET_NO = 9\n" +
         "COMMENT a line long enough to follow a line head\n",
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E3;" + kThreeShown + "~\n$"},
    {"a first message with a key no other has",
     kVersion + "EPOCH = E1\nUSER_DEFINED_FOO = 1\n" + kThree + kVersion + "EPOCH = E2\n" + kThree + kVersion +
         "EPOCH = E3\n" + kThree + kVersion + "EPOCH = E4\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\nEPOCH=E3;" + kThreeShown + "\nEPOCH=E4;" +
         kThreeShown + "~\n$"},
    {"a middle message without one of the three keys",
     kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\nELEMENT_SET_NO = 9\nMEAN_MOTION_DOT = 0\n" +
         kVersion + "EPOCH = E3\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;ELEMENT_SET_NO=9;MEAN_MOTION_DOT=0;~\nEPOCH=E3;" + kThreeShown + "\n$"},
    {"a message without a key of the first before a line without =",
     kVersion + "EPOCH = E1\nOBJECT_ID = X\n" + kThree + kVersion + "EPOCH = E2\n" + kThree + "junk\n",
     "EPOCH=E1;" + kThreeShown + "\n!62"},
    {"one message, judged by the three keys alone",
     kVersion + "EPOCH = E1\nOBJECT_ID = X\nUSER_DEFINED_FOO = 1\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\n$"},
    {"a cut inside the first and only message", kVersion + "EPOCH = E\nELEMENT_SET_NO = 99\r\n",
     "EPOCH=E;ELEMENT_SET_NO=99;~\n$"},
    {"a cut inside a later message's last value",
     kVersion + "EPOCH = E1\n" + kThree + "MEAN_MOTION_DDOT = 0\n" + kVersion + "EPOCH = E2\n" + kThree +
         "MEAN_MOTION_DDOT = 0\n" + kVersion + "EPOCH = E3\nELEMENT_SET_NO = 9\nREV_AT_EPOCH = 8\nMEAN_MOTION_DOT = 0.0001\r\n",
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown +
         "\nEPOCH=E3;ELEMENT_SET_NO=9;REV_AT_EPOCH=8;MEAN_MOTION_DOT=0.0001;~\n$"},
    // A line that is no KEY = value ends the file; a complete message before
    // it still counts, an incomplete one does not.
    {"a line without = after two complete messages", kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\n" + kThree + "junk\n",
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\n!62"},
    {"a line without = between complete messages",
     kVersion + "EPOCH = E1\n" + kThree + "junk\n" + kVersion + "EPOCH = E2\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\n!62"},
    {"a line without = inside a message", kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\njunk\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\n!62"},
};

// A later message's key is first matched against the key after the last one
// found; a near miss must still be told apart, whatever the key's length.
const std::string kFirstMessage = kVersion + "EPOCH = E1\nARG_OF_PERICENTER = 1\nMEAN_ANOMALY = 2\n" + kThree;
// The first message sets the keys and the order that later ones are matched against. Its own line
// end is included here, so cases append the second entry directly.
const std::string kFirstShown = "EPOCH=E1;ARG_OF_PERICENTER=1;MEAN_ANOMALY=2;" + kThreeShown + "\n";

// A near miss has two effects: its value must not reach the field, and the missing key makes the
// message incomplete. With "EPOCHS = E2" no EPOCH is shown and the entry gets "~", yet
// ARG_OF_PERICENTER on the next line is still found. Keys merely in another order lose nothing and
// stay complete.
const ReaderCase kKvnLaterKeyCases[] = {
    {"the same keys, with blanks or none around =",
     kFirstMessage + kVersion + "EPOCH=E2\nARG_OF_PERICENTER\t =3\n  MEAN_ANOMALY  =  4  \n" + kThree,
     kFirstShown + "EPOCH=E2;ARG_OF_PERICENTER=3;MEAN_ANOMALY=4;" + kThreeShown + "\n$"},
    {"a key that runs on past the expected one",
     kFirstMessage + kVersion + "EPOCHS = E2\nARG_OF_PERICENTER = 3\nMEAN_ANOMALY_X = 4\nMEAN_ANOMALY = 5\n" + kThree,
     kFirstShown + "ARG_OF_PERICENTER=3;MEAN_ANOMALY=5;" + kThreeShown + "~\n$"},
    {"the expected key, then more than blanks before =",
     kFirstMessage + kVersion + "EPOCH X = E2\nARG_OF_PERICENTER = 3\nMEAN_ANOMALY = 4\n" + kThree,
     kFirstShown + "ARG_OF_PERICENTER=3;MEAN_ANOMALY=4;" + kThreeShown + "~\n$"},
    {"keys that differ from the expected one in one byte, at its start, middle or end",
     kFirstMessage + kVersion + "EPOCX = E2\nARG_OF_PXRICENTER = 3\nMEAN_ANOMALZ = 4\nXLEMENT_SET_NO = 9\n" +
         "REV_AT_EPOCH = 8\nMEAN_MOTION_DOT = 0\n",
     kFirstShown + "REV_AT_EPOCH=8;MEAN_MOTION_DOT=0;~\n$"},
    {"keys in another order, each found",
     kFirstMessage + kVersion + "MEAN_ANOMALY = 4\n" + kThree + "ARG_OF_PERICENTER = 3\nEPOCH = E2\n",
     kFirstShown + "EPOCH=E2;ARG_OF_PERICENTER=3;MEAN_ANOMALY=4;" + kThreeShown + "\n$"},
};

// Keys and lines at the edges of what the reader tells apart.
const ReaderCase kKvnEdgeCases[] = {
    // A unit is only a bracketed text at the value's end.
    {"an unclosed unit is part of the value",
     kVersion + "INCLINATION = 98.0 [deg\nMEAN_MOTION = 15.5 deg]\nRA_OF_ASC_NODE = 1 [deg] x\n" + kThree,
     "MEAN_MOTION=15.5 deg];INCLINATION=98.0 [deg;RA_OF_ASC_NODE=1 [deg] x;" + kThreeShown + "\n$"},
    // Keys of 7, 8 and 9 bytes in the first message are found in the last.
    {"keys of 7, 8 and 9 bytes",
     kVersion + "ABCDEFG = 1\nABCDEFGH = 1\nABCDEFGHI = 1\nEPOCH = E1\n" + kThree + kVersion +
         "ABCDEFG = 2\nABCDEFGH = 2\nABCDEFGHI = 2\nEPOCH = E2\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\n$"},
    {"an 8-byte key missing from the last message",
     kVersion + "ABCDEFGH = 1\nEPOCH = E1\n" + kThree + kVersion + "ABCDEFGX = 2\nEPOCH = E2\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "~\n$"},
    // A key given twice counts once: it hides no missing one.
    {"a repeated key in the last message, another missing",
     kVersion + "EPOCH = E1\nOBJECT_ID = X\n" + kThree + kVersion + "EPOCH = E2\nEPOCH = E3\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\nEPOCH=E3;" + kThreeShown + "~\n$"},
    // Only COMMENT alone, or followed by a blank, is a comment.
    {"a COMMENTS line", kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\nCOMMENTS x\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\n!62"},
    {"a COMMENTxyz line", kVersion + "EPOCH = E1\n" + kThree + kVersion + "EPOCH = E2\nCOMMENTxyz\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\n!62"},
    {"COMMENT lines", kVersion + "COMMENT\nCOMMENT\tx\nCOMMENT made = today\nEPOCH = E1\n" + kThree,
     "EPOCH=E1;" + kThreeShown + "\n$"},
};

TEST(KvnOmmReader, KeysAndLinesAtTheEdgesAreToldApart) {
  expectEntries(makeKvnOmmReader, kKvnEdgeCases, std::size(kKvnEdgeCases));
  expectEntries(makeKvnOmmReaderInSteps, kKvnEdgeCases, std::size(kKvnEdgeCases));
}

TEST(KvnOmmReader, ALaterMessagesKeysAreNamedExactly) {
  expectEntries(makeKvnOmmReader, kKvnLaterKeyCases, std::size(kKvnLaterKeyCases));
  expectEntries(makeKvnOmmReaderInSteps, kKvnLaterKeyCases, std::size(kKvnLaterKeyCases));
}

TEST(KvnOmmReader, AMessageWithoutTheKeysAFileMayBeCutBeforeIsIncomplete) {
  expectEntries(makeKvnOmmReader, kKvnCompletenessCases, std::size(kKvnCompletenessCases));
  expectEntries(makeKvnOmmReaderInSteps, kKvnCompletenessCases, std::size(kKvnCompletenessCases));
}

// The first message's keys are counted in words of 64: a last message of
// a file whose first has 151 keys is whole with all of them, and incomplete
// without any one, whether that one lies in the first word, at a word's
// edge or in the last.
TEST(KvnOmmReader, AFirstMessageOfManyKeysJudgesTheLastByEachOfThem) {
  const auto message = [](const std::string& epoch, int without) {
    std::string text = kVersion + "EPOCH = " + epoch + "\n";
    for (int key = 0; key < 146; ++key) {
      if (key != without) text += "USER_DEFINED_K" + std::to_string(key) + " = " + std::to_string(key) + "\n";
    }
    return text + kThree;
  };
  const std::string first = message("E1", -1) + message("E2", -1);
  for (const int without : {-1, 0, 61, 62, 63, 64, 125, 126, 127, 145}) {
    const std::string text = first + message("E3", without);
    const std::string expected = "EPOCH=E1;" + kThreeShown + "\nEPOCH=E2;" + kThreeShown + "\nEPOCH=E3;" + kThreeShown +
                                 (without < 0 ? "\n$" : "~\n$");
    for (const auto make : {makeKvnOmmReader, makeKvnOmmReaderInSteps}) {
      for (const std::size_t size : {std::size_t{7}, std::size_t{65536}}) {
        SCOPED_TRACE("without key " + std::to_string(without) + ", in pieces of " + std::to_string(size));
        EXPECT_EQ(entriesOf(make, text, size, kMostEntries), expected);
      }
    }
  }
}

TEST(KvnOmmReader, ReadsOneMessageAfterAnother) {
  expectEntries(makeKvnOmmReader, kKvnCases, std::size(kKvnCases));
  expectEntries(makeKvnOmmReaderInSteps, kKvnCases, std::size(kKvnCases));
}

TEST(KvnOmmReader, ALineOfAnyLengthIsCutAndMarked) {
  const std::string text = "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = " + std::string(200'000, 'N') + "\nEPOCH = E\n";
  for (const auto make : {makeKvnOmmReader, makeKvnOmmReaderInSteps}) {
    BlockByteSource source(text, 4096);
    const auto reader = make(source);
    OmmEntry entry;
    ASSERT_TRUE(reader->nextEntry(entry));
    EXPECT_TRUE(entry.isCut(OmmField::kObjectName));
    EXPECT_GE(entry.get(OmmField::kObjectName).size(), 64u * 1024);
    EXPECT_LE(entry.get(OmmField::kObjectName).size(), 65u * 1024);
    EXPECT_EQ(entry.get(OmmField::kEpoch), "E");
    EXPECT_FALSE(reader->nextEntry(entry));
  }
}

// The readers take the common field or line straight from a block when it
// lies whole in it, and go the general way for any other; whatever the
// blocks, each entry comes the same as when every byte is a block of its own.
TEST(OmmReaders, ACsvOrKvnFileGivesTheSameEntriesInBlocksOfAnySize) {
  const std::string longValue(150, '7');
  std::string csv = "OBJECT_NAME,X,EPOCH,NORAD_CAT_ID,MEAN_MOTION\r\n";
  const char* const csvRows[] = {
      "AO-7,x,2024-01-01T00:00:00.000000,7530,15.5\r\n",
      "\"QUOTED, NAME\",,E,1,2\n",
      "PLAIN \"QUOTE\" IN,y,E,2,3\r",
      "LONG,",  // continued by the long value below
      "   \r\n",
      "SHORT,x,E\r\n",
      ",,,,\r\n",
      "NAME WITH A LONG RUN OF BYTES BEFORE ITS COMMA,x,E,3,4,extra\r\n",
  };
  std::string kvn;
  const std::string first = kVersion + "OBJECT_NAME = FIRST\nEPOCH = E0\nMEAN_MOTION = 15.5 [rev/day]\n" + kThree;
  const char* const kvnMessages[] = {
      "OBJECT_NAME = AO-7\nEPOCH = 2024-01-01T00:00:00.000000\nMEAN_MOTION = 15.5 [rev/day]\n",
      "OBJECT_NAME = NOAA 19 [+]\r\nEPOCH = E\r\nMEAN_MOTION = 1.0[x]\r\n",
      "OBJECT_NAME = LONE CR\rEPOCH = E\rMEAN_MOTION = 2\r",
      "OBJECT_NAME = TRAILING  \nEPOCH =  E\nMEAN_MOTION\t= 3\n",
      "COMMENT a comment\n\nOBJECT_NAME = A=B\n\n\nEPOCH =\nMEAN_MOTION = 4\n",
      "EPOCH = OUT OF ORDER\nOBJECT_NAME = X\nMEAN_MOTION = 5\n",
      "OBJECT_NAME = NO MEAN MOTION\nEPOCH = E\n",
  };
  for (int round = 0; round < 3; ++round) {
    for (const char* row : csvRows) csv += row + (std::string_view(row) == "LONG," ? longValue + ",E,4,5\r\n" : "");
    kvn += first;
    for (const char* message : kvnMessages) {
      kvn += kVersion + message + (round == 1 ? "OBJECT_ID = " + longValue + "\n" : "") + kThree;
    }
  }
  struct Format {
    const char* what;
    std::unique_ptr<OmmReader> (*make)(ByteSource&);
    std::string text;
  };
  for (const Format& format : {Format{"CSV", makeCsvOmmReader, csv}, Format{"KVN", makeKvnOmmReader, kvn},
                               Format{"KVN with junk at its end", makeKvnOmmReader, kvn + "junk\n"},
                               Format{"KVN after blank lines", makeKvnOmmReader, "\n\n" + kvn}}) {
    SCOPED_TRACE(format.what);
    const std::string expected = entriesOf(format.make, format.text, 1, kMostEntries);
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 20);
    for (std::size_t size : {2, 3, 7, 16, 63, 64, 65, 127, 200, 4096, 1 << 20}) {
      SCOPED_TRACE("in pieces of " + std::to_string(size));
      EXPECT_EQ(entriesOf(format.make, format.text, size, kMostEntries), expected);
    }
  }
}

// A later message's line of a key the entry does not keep is skipped
// whatever its value holds, and a key of any length is still matched: each
// block size gives what one-byte blocks give.
TEST(KvnOmmReader, AKeyTheEntryDoesNotKeepMayHoldAnyValueInBlocksOfAnySize) {
  const std::string fitting(29, 'K');  // with " = ", the longest key compared at once
  const std::string longer(30, 'L');
  const std::string first = kVersion + "CENTER_NAME = EARTH\n" + fitting + " = 1\nEPOCH = E0\n" + longer + " = 2\n" +
                            "OBJECT_ID = 1998-067A\n" + kThree;
  const std::string unkeptValues[] = {
      "x", "", " ", "\t", "  two blanks  ", "= =", "[deg]", "1 [km]", "]", std::string(300, 'v'),
  };
  std::string kvn = first;
  int message = 0;
  for (const std::string& value : unkeptValues) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      const std::string epoch = "EPOCH = E" + std::to_string(++message);
      kvn += kVersion + "CENTER_NAME = " + value + end + fitting + " = " + value + end + epoch + end + longer + " = " +
             value + end + "OBJECT_ID =" + value + end + end + kThree;
    }
  }
  // The last message lacks the fitting key: a longer one that begins with it
  // is not it.
  kvn += kVersion + "\r\n\r\nCENTER_NAME = EARTH\r\n" + fitting + "X = 1\nEPOCH = LAST\n" + longer +
         " = 2\nOBJECT_ID = X\n" + kThree;
  const std::string expected = entriesOf(makeKvnOmmReader, kvn, 1, kMostEntries);
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 32) << expected;
  EXPECT_TRUE(expected.ends_with("EPOCH=LAST;" + kThreeShown + "~\n$")) << expected;
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '~'), 1) << expected;
  for (std::size_t size : {2, 31, 32, 33, 64, 100, 4096, 1 << 20}) {
    SCOPED_TRACE("in pieces of " + std::to_string(size));
    EXPECT_EQ(entriesOf(makeKvnOmmReader, kvn, size, kMostEntries), expected);
  }
}

TEST(OmmReaders, AValueOf64KiBIsKeptWholeAndOneByteMoreIsCut) {
  struct Format {
    const char* name;
    std::unique_ptr<OmmReader> (*make)(ByteSource&);
    std::string before, after;
  };
  // The text before the value ends right where the value starts, and EPOCH follows it, so each
  // format shows both the exact limit and that reading goes on at the right place.
  const Format formats[] = {
      {"CSV", makeCsvOmmReader, "NORAD_CAT_ID,OBJECT_NAME,EPOCH\r\n1,", ",E\r\n"},
      {"KVN", makeKvnOmmReader, kVersion + "OBJECT_NAME = ", "\nEPOCH = E\n" + kThree},
  };
  for (const Format& format : formats) {
    for (const std::size_t length : {std::size_t{65'536}, std::size_t{65'537}}) {
      // In small blocks a line runs over many; in one block it lies whole in it.
      for (const std::size_t block : {std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(length) + " bytes in blocks of " +
                     std::to_string(block));
        BlockByteSource source(format.before + std::string(length, 'N') + format.after, block);
        const auto reader = format.make(source);
        OmmEntry entry;
        ASSERT_TRUE(reader->nextEntry(entry));
        EXPECT_EQ(entry.get(OmmField::kObjectName).size(), 65'536u);
        // The stored size is 65536 in both cases, so this mark alone tells a value that fits from
        // one that lost its last byte.
        EXPECT_EQ(entry.isCut(OmmField::kObjectName), length > 65'536);
        EXPECT_EQ(entry.get(OmmField::kEpoch), "E");
        EXPECT_FALSE(reader->nextEntry(entry));
      }
    }
  }
}

// A KVN line that runs over blocks keeps 65,600 bytes: a value's 65,536 and
// 64 for its key, blanks and "=". A line of exactly 65,600 bytes is kept
// whole; one byte more (a blank before "=") and its value loses its last
// byte and is marked cut.
TEST(KvnOmmReader, ALineThatExactlyFillsItsRoomIsKeptWhole) {
  for (const std::size_t length : {std::size_t{65'600}, std::size_t{65'601}}) {
    const std::string key = "OBJECT_NAME" + std::string(length - 65'600 + 50, ' ') + " = ";
    const std::string line = key + std::string(65'536, 'N');
    ASSERT_EQ(line.size(), length);
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("a line of " + std::to_string(length) + " bytes in blocks of " + std::to_string(block));
      BlockByteSource source(kVersion + line + "\nEPOCH = E\n" + kThree, block);
      const auto reader = makeKvnOmmReader(source);
      OmmEntry entry;
      ASSERT_TRUE(reader->nextEntry(entry));
      EXPECT_EQ(entry.get(OmmField::kObjectName).size(), length == 65'600 ? 65'536u : 65'535u);
      EXPECT_EQ(entry.isCut(OmmField::kObjectName), length == 65'601);
      EXPECT_EQ(entry.get(OmmField::kEpoch), "E");
      EXPECT_FALSE(reader->nextEntry(entry));
    }
  }
}

// What the sets of a file give, one line each: the record's texts of an
// accepted set, the name of a rejected one after "rejected ", then "!" and
// the number raised, if any.
std::vector<std::string> setsOf(ElementFileKind kind, const std::string& bytes) {
  std::vector<std::string> sets;
  const int raised = ::tleconv::testing::raisedNumber([&] {
    BlockByteSource source(bytes, 4096);
    OmmSetReader reader(kind, makeOmmReader(kind, source));
    ElementSet set;
    for (SetKind got; (got = reader.nextElementSet(set)) != SetKind::kEndOfInput;) {
      if (got == SetKind::kRejected) {
        sets.push_back("rejected " + std::string(set.nameLine));
        continue;
      }
      std::string texts;
      for (const Text* text : {&set.nameLine, &set.catalogText, &set.epochText, &set.decayText, &set.elementSetText,
                               &set.inclinationText, &set.nodeText, &set.eccentricityText, &set.perigeeText,
                               &set.anomalyText, &set.motionText, &set.revText}) {
        texts += std::string(*text) + "|";
      }
      sets.push_back(texts);
    }
  });
  if (raised) sets.push_back("!" + std::to_string(raised));
  return sets;
}

// A value with an unclosed unit is no number: its set is rejected.
TEST(KvnOmmReader, AnUnclosedUnitRejectsItsSet) {
  const std::string kvn = readFile(examplePath("amateur-sample.kvn"));
  const std::string first = kvn.substr(0, kvn.find("CCSDS_OMM_VERS", 1));
  const std::string inclination = "INCLINATION = 98.9264\n";
  ASSERT_NE(first.find(inclination), std::string::npos);
  struct UnitCase {
    const char* unit;
    bool rejected;
  };
  for (const UnitCase c : {UnitCase{" [deg]", false}, UnitCase{"[deg]", false}, UnitCase{" [deg", true},
                           UnitCase{" deg]", true}}) {
    SCOPED_TRACE(c.unit);
    std::string message = first;
    message.insert(message.find(inclination) + inclination.size() - 1, c.unit);
    const std::vector<std::string> sets = setsOf(ElementFileKind::kKvn, message);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].starts_with("rejected "), c.rejected) << sets[0];
  }
}

TEST(OmmReaders, ACsvOrKvnFileCutAnywhereGivesNoWrongSet) {
  struct Sample {
    const char* file;
    ElementFileKind kind;
    std::string entryStart;  // what begins every entry after the first
  };
  // In CSV a row begins after a line feed; in KVN a message begins with its version line. The
  // count of whole entries below relies on these marks.
  for (const Sample& sample : {Sample{"amateur-sample.csv", ElementFileKind::kCsv, "\n"},
                               Sample{"amateur-sample-spacetrack.csv", ElementFileKind::kCsv, "\n"},
                               Sample{"amateur-sample.kvn", ElementFileKind::kKvn, "CCSDS_OMM_VERS"}}) {
    SCOPED_TRACE(sample.file);
    const std::string whole = readFile(examplePath(sample.file));
    const std::vector<std::string> all = setsOf(sample.kind, whole);
    ASSERT_EQ(all.size(), 35u);
    // A cut inside the value of the first message's MEAN_MOTION_DOT line, the
    // last needed one, leaves a message that nothing tells from a whole one
    // while no second message shows which keys follow.
    const std::size_t firstDot = whole.find("MEAN_MOTION_DOT");
    // Cuts after the start of the key and before this line feed are skipped. A cut exactly at the
    // line feed is still tried, as the value is then complete.
    const std::size_t firstDotEnd = whole.find('\n', firstDot);
    // The probe's CR LF ends every cut file, making its last line look whole.
    for (std::size_t at = 1; at < whole.size(); ++at) {
      // The exception is for the first message alone; the same cut in any later message must be
      // noticed, since the first one has shown which keys follow.
      if (sample.kind == ElementFileKind::kKvn && at > firstDot && at < firstDotEnd) continue;
      SCOPED_TRACE("cut at " + std::to_string(at));
      const std::vector<std::string> got = setsOf(sample.kind, whole.substr(0, at) + "\r\n");
      // Every entry that another begins after is whole, and comes as it does from the whole file.
      // (In CSV, a row is whole once its LF is in; the header's LF begins the first.)
      const bool csv = sample.kind == ElementFileKind::kCsv;
      // The search starts at 1, so the version line at the start of a KVN file is not counted. A
      // cut exactly where the second message begins gives one whole entry. In CSV the line feed
      // itself must lie before the cut, hence the added 1.
      std::size_t wholeEntries = 0;
      for (std::size_t next = whole.find(sample.entryStart, 1);
           next != std::string::npos && next + (csv ? 1 : 0) <= at; next = whole.find(sample.entryStart, next + 1)) {
        ++wholeEntries;
      }
      // The first line feed ends the header, not a row: three line feeds before the cut mean two
      // whole rows.
      if (csv && wholeEntries > 0) wholeEntries -= 1;
      // This is a lower bound, because the entry that was cut, or a raised number, may add an item
      // after the whole ones.
      ASSERT_GE(got.size(), wholeEntries);
      for (std::size_t i = 0; i < got.size(); ++i) {
        // A cut entry may be rejected or end the reading with a number. What is ruled out is a set
        // that is accepted with texts other than those from the whole file.
        if (got[i].starts_with("rejected ") || got[i].starts_with("!")) continue;
        // Checked before the index is used, as a cut file that gave more sets than the whole one
        // would otherwise read past the end of the list.
        ASSERT_LT(i, all.size());
        ASSERT_EQ(got[i], all[i]);
      }
    }
  }
}

// Rows taken whole and read later, waiting a few at a time, are the
// entries that nextEntry gives, and a fault comes after the same entries: the
// reader's cases, the samples cut or spoilt by a quote, a CR or a comma at
// every eleventh byte, rows about 2 KiB long on either side of what is taken whole, and
// every line end at every block's end.
TEST(CsvOmmReader, RowsTakenAndReadLaterAreTheEntriesAsRead) {
  std::vector<std::string> documents;
  for (const ReaderCase& c : kCsvCases) documents.push_back(c.text);
  for (const char* file : {"amateur-sample.csv", "amateur-sample-spacetrack.csv"}) {
    const std::string sample = readFile(examplePath(file));
    documents.push_back(sample);
    for (std::size_t at = 0; at < sample.size(); at += 11) {
      documents.push_back(sample.substr(0, at) + "\r\n");
      for (const char spoil : {'"', '\r', ','}) {
        std::string spoilt = sample;
        spoilt[at] = spoil;
        documents.push_back(spoilt);
      }
    }
  }
  std::string longRows = "OBJECT_NAME,NORAD_CAT_ID,X,EPOCH\r\n";
  for (std::size_t length = 2000; length <= 2100; ++length) {
    const std::string start = "N" + std::to_string(length) + "," + std::to_string(length) + ",";
    longRows += start + std::string(length - start.size() - 2, 'x') + ",E" + (length % 3 == 0 ? "\n" : "\r\n");
  }
  documents.push_back(longRows);
  documents.push_back(longRows + "SHORT,1\r\n\"UNCLOSED,2\r\n");
  constexpr int kMost = 100000;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    for (const std::size_t block :
         {std::size_t{65536}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
      if (block != 65536 && i % 10 != 0) continue;
      const std::string read = entriesOf(makeCsvOmmReader, documents[i], block, kMost);
      for (const std::size_t lag : {std::size_t{1} + 2 * (i % 2), std::size_t{1000}}) {
        SCOPED_TRACE("document " + std::to_string(i) + " (" + documents[i].substr(0, 60) + "), blocks of " +
                     std::to_string(block) + ", " + std::to_string(lag) + " waiting");
        ASSERT_EQ(testing::takenEntriesOf(makeCsvOmmReader, documents[i], block, lag, kMost).shown, read);
      }
    }
  }
  // The sample's rows are all taken in large blocks; of the long ones, some
  // are and some are read at once.
  EXPECT_EQ(testing::takenEntriesOf(makeCsvOmmReader, documents[std::size(kCsvCases)], 65536, 3, kMost).taken, 35u);
  const testing::TakenEntries longRead = testing::takenEntriesOf(makeCsvOmmReader, longRows, 65536, 3, kMost);
  EXPECT_TRUE(longRead.shown.starts_with("OBJECT_NAME=N2000;NORAD_CAT_ID=2000;EPOCH=E;\n"))
      << longRead.shown.substr(0, 80);
  EXPECT_GT(longRead.taken, 0u);
  EXPECT_LT(longRead.taken, 101u);
}

}  // namespace
}  // namespace tleconv
