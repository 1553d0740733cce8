// OMM files at their edges through the built program, without a terminal:
// faults after whole entries, values that round to zero, the files' kinds
// and KVN messages, each judged by the records AMSAT.ITK holds and what the
// screen's last row says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/two_line_reader.h"

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv::testing {
namespace {

const std::string kExamples = TLECONV_EXAMPLES_DIR;

struct Conversion {
  std::string records;
  std::string output;
  int exitStatus = -1;
};

// Converts the bytes as a file named `name` in a fresh folder.
Conversion convert(const std::string& name, const std::string& bytes) {
  TemporaryFolder folder;
  writeFile(folder.file(name), bytes);
  const auto run = runInFolder(kProgram, folder.path(), {name}, "");
  return {readFile(folder.file("AMSAT.ITK")), run.output, run.exitStatus};
}

// A backslash outside a string, after one entry or after thousands over
// several windows: every record before it is written, then " Erreur ".
TEST(ProgramOmmEdges, AJsonBackslashOutsideAStringKeepsTheRecordsBeforeIt) {
  const std::string json = readFile(kExamples + "/amateur-sample.json");
  const std::string firstEntry = json.substr(1, json.find('}'));
  const std::string entries = json.substr(1, json.rfind('}'));
  std::string many = "[";
  for (int copy = 0; copy < 100; ++copy) many += (copy == 0 ? "" : ",\r\n") + entries;
  const std::string one = withoutNameTrailingBlanks(convert("elements.json", "[" + firstEntry + "]").records);
  const std::string all = withoutNameTrailingBlanks(convert("elements.json", json).records);
  ASSERT_EQ(countOf(one, "Satellite: "), 1);
  ASSERT_EQ(countOf(all, "Satellite: "), 35);
  std::string hundredTimes;
  for (int copy = 0; copy < 100; ++copy) hundredTimes += all;
  struct Case {
    std::string bytes;
    std::string records;
  };
  const Case cases[] = {
      {"[" + firstEntry + R"(,{\"{"\""]}])", one},
      {"[" + firstEntry + R"(,{\}])", one},
      {many + R"(,{\"{"\""]}])", hundredTimes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(c.bytes.size() - 20));
    const Conversion omm = convert("elements.json", c.bytes);
    EXPECT_TRUE(omm.output.ends_with(kFailure + "\n")) << omm.output;
    EXPECT_EQ(omm.exitStatus, 1);
    const std::string records = withoutNameTrailingBlanks(omm.records);
    EXPECT_EQ(countOf(records, "Satellite: "), countOf(c.records, "Satellite: "));
    EXPECT_TRUE(records == c.records);
  }
}

// The first record of the records.
std::string firstRecord(const std::string& records) {
  const std::size_t second = records.find("Satellite: ", 1);
  return records.substr(0, second == std::string::npos ? records.size() : second);
}

// The sample's first object with its MEAN_MOTION_DOT spelt `value`, in each
// OMM format.
struct OmmFormat {
  const char* file;
  const char* before;  // the sample's MEAN_MOTION_DOT as the format spells it, with what marks it
  const char* after;   // the same with the value's place left for `value`
};
constexpr OmmFormat kFormats[] = {
    {"amateur-sample.json", "\"MEAN_MOTION_DOT\":-0.000000140", "\"MEAN_MOTION_DOT\":%"},
    {"amateur-sample.csv", ",-1.4e-07,", ",%,"},
    {"amateur-sample.xml", "<MEAN_MOTION_DOT>-0.00000014<", "<MEAN_MOTION_DOT>%<"},
    {"amateur-sample.kvn", "MEAN_MOTION_DOT = -0.00000014\n", "MEAN_MOTION_DOT = %\n"},
};

std::string withValue(const OmmFormat& format, const std::string& value) {
  std::string bytes = readFile(kExamples + "/" + format.file);
  const std::size_t at = bytes.find(format.before);
  EXPECT_NE(at, std::string::npos) << format.file;
  if (at == std::string::npos) return bytes;
  std::string after = format.after;
  after.replace(after.find('%'), 1, value);
  bytes.replace(at, std::string(format.before).size(), after);
  return bytes;
}

// AO-27's two-line set with its decay field spelt `decay`, its check digit
// made right.
std::string twoLineSet(const std::string& decay) {
  std::string line1 = "1 22825U 93061C   20261.58694612 -.00000014  00000-0  12490-4 0  9996";
  line1.replace(33, 10, decay);
  line1.back() = lineCheckDigit(line1);
  return "AO-27\r\n" + line1 + "\r\n2 22825 098.9264 266.3688 0009468 106.9638 253.2582 14.30092632406982\r\n";
}

// A negative MEAN_MOTION_DOT that rounds to zero at eight decimals is
// -.00000000 on line 1, as a line writer's %.8f gives it, in every format and
// every spelling: the record is the two-line set's byte for byte, its decay
// -9.9999E-009 with the minus counted in the checksum. A positive one, or a
// zero without a sign, is the set with .00000000.
TEST(ProgramOmmEdges, ANegativeDecayThatRoundsToZeroKeepsItsMinus) {
  const std::string negativeZero = convert("elements.tle", twoLineSet("-.00000000")).records;
  const std::string positiveZero = convert("elements.tle", twoLineSet(" .00000000")).records;
  ASSERT_NE(negativeZero.find("Decay rate:   -9.9999E-009 rev/day^2\r\n"), std::string::npos) << negativeZero;
  ASSERT_NE(positiveZero.find("Decay rate:    9.9999E-009 rev/day^2\r\n"), std::string::npos) << positiveZero;
  ASSERT_NE(negativeZero, positiveZero);
  struct Spelling {
    std::string value;
    bool negative;
  };
  const Spelling spellings[] = {
      {"-0", true},
      {"-0.0", true},
      {"-0E0", true},
      {"-3E-10", true},
      {"-0.000000004999", true},
      {"-0.000000004" + std::string(3000, '9') + "E0", true},
      {"-0." + std::string(3000, '0'), true},
      {"0", false},
      {"0.0", false},
      {"3E-10", false},
  };
  for (const OmmFormat& format : kFormats) {
    for (const Spelling& spelling : spellings) {
      SCOPED_TRACE(std::string(format.file) + " with " + spelling.value.substr(0, 20));
      const Conversion omm = convert("elements.dat", withValue(format, spelling.value));
      EXPECT_EQ(omm.exitStatus, 0) << omm.output;
      EXPECT_EQ(firstRecord(omm.records), spelling.negative ? negativeZero : positiveZero);
    }
  }
}

// The first `count` records.
std::string firstRecords(const std::string& records, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) at = records.find("Satellite: ", at + 1);
  return count == 0 ? std::string() : records.substr(0, at == std::string::npos ? records.size() : at);
}

// A KVN message that the next one's CCSDS_OMM_VERS line follows was not cut:
// a key that only the first message has leaves every middle one whole; only
// the last, which may have been cut, is judged by the first one's keys. A
// file of one message is judged by the three keys every provider writes.
TEST(ProgramOmmEdges, OnlyTheLastKvnMessageIsJudgedByTheKeysOfTheFirst) {
  const std::string kvn = readFile(kExamples + "/amateur-sample.kvn");
  const std::string all = withoutNameTrailingBlanks(convert("elements.tle", readFile(kSample)).records);
  ASSERT_EQ(countOf(all, "Satellite: "), 35);
  const std::string firstKey = "OBJECT_NAME = AO-27\n";
  ASSERT_NE(kvn.find(firstKey), std::string::npos);
  std::string extraKey = kvn;
  extraKey.insert(kvn.find(firstKey) + firstKey.size(), "USER_DEFINED_FOO = 1\n");
  // The last message without its OBJECT_ID, the twelfth too.
  std::string lastWithoutKey = kvn;
  const std::size_t lastId = lastWithoutKey.rfind("OBJECT_ID = ");
  lastWithoutKey.erase(lastId, lastWithoutKey.find('\n', lastId) + 1 - lastId);
  std::string middleWithoutKey = kvn;
  const std::size_t twelfth = middleWithoutKey.find("OBJECT_NAME = ISS (ZARYA)");
  ASSERT_NE(twelfth, std::string::npos);
  const std::size_t id = middleWithoutKey.find("OBJECT_ID = ", twelfth);
  middleWithoutKey.erase(id, middleWithoutKey.find('\n', id) + 1 - id);
  const std::string oneMessage = kvn.substr(0, kvn.find("CCSDS_OMM_VERS", 1));
  std::string oneMessageExtraKey = oneMessage;
  oneMessageExtraKey.insert(oneMessage.find(firstKey) + firstKey.size(), "USER_DEFINED_FOO = 1\n");
  struct Case {
    const char* what;
    std::string bytes;
    std::string records;
  };
  const std::vector<Case> cases = {
      {"the sample", kvn, all},
      {"a key only the first message has", extraKey, firstRecords(all, 34)},
      {"the last message without a key of the first", lastWithoutKey, firstRecords(all, 34)},
      {"a middle message without a key of the first", middleWithoutKey, all},
      {"one message", oneMessage, firstRecords(all, 1)},
      {"one message with a key of its own", oneMessageExtraKey, firstRecords(all, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Conversion omm = convert("elements.kvn", c.bytes);
    EXPECT_EQ(omm.exitStatus, 0) << omm.output;
    EXPECT_NE(omm.output.find(kSuccess + "\n"), std::string::npos) << omm.output;
    const std::string records = withoutNameTrailingBlanks(omm.records);
    EXPECT_EQ(countOf(records, "Satellite: "), countOf(c.records, "Satellite: "));
    EXPECT_TRUE(records == c.records);
  }
}

// A DOCTYPE that names ndm or omm makes the document malformed: " Erreur ",
// no record. One that names anything else makes the file no OMM file: it is
// read as a two-line file, so a saved web page gives the sets it shows, and
// an OMM document behind another name gives none. Nothing is expanded.
TEST(ProgramOmmEdges, ADoctypeIsMalformedForNdmOrOmmAndATwoLineFileOtherwise) {
  const std::string xml = readFile(kExamples + "/amateur-sample.xml");
  const std::string document = xml.substr(xml.find("<ndm"));
  const std::string declaration = "<?xml version=\"1.0\"?>\n";
  const std::string entities = "[<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]";
  const std::string tle = readFile(kSample);
  const std::string all = withoutNameTrailingBlanks(convert("elements.tle", tle).records);
  ASSERT_EQ(countOf(all, "Satellite: "), 35);
  struct Case {
    const char* what;
    std::string bytes;
    const std::string* lastRow;  // the screen's last row
    std::string records;
  };
  const std::string& failure = kFailure;
  const std::string& noSets = kNoSets2;
  const std::string& success = kSuccess;
  const std::vector<Case> cases = {
      {"ndm, with an internal subset", declaration + "<!DOCTYPE ndm " + entities + ">\n" + document, &failure, ""},
      {"ndm, without a subset", declaration + "<!DOCTYPE ndm>\n" + document, &failure, ""},
      {"omm, its subset without a blank", "<!DOCTYPE omm" + entities + "><omm id=\"x\"></omm>", &failure, ""},
      {"another name before ndm", declaration + "<!DOCTYPE lolz " + entities + ">\n" + document, &noSets, ""},
      {"a saved web page", "<!DOCTYPE html>\r\n<html><body><pre>\r\n" + tle + "</pre></body></html>\r\n", &success,
       all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Conversion run = convert("elements.dat", c.bytes);
    EXPECT_TRUE(run.output.ends_with(*c.lastRow + "\n")) << run.output;
    EXPECT_EQ(run.exitStatus, c.lastRow == &success ? 0 : 1);
    EXPECT_EQ(withoutNameTrailingBlanks(run.records), c.records);
  }
}

}  // namespace
}  // namespace tleconv::testing
