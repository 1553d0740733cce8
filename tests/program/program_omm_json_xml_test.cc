// OMM files in JSON and XML through the built program, without a terminal:
// each gives the records of the same sets as a two-line file, and a file
// malformed as a whole keeps the records before its fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv::testing {
namespace {

const std::string kExamples = TLECONV_EXAMPLES_DIR;
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Converts the bytes as a file in a fresh folder; gives what AMSAT.ITK holds
// then. With `twice`, converts the file again, now with the CR LF the program
// appends to its input, and checks that the records come out the same. A
// run that ends with " Erreur " has exit status 1, any other 0.
struct Conversion {
  std::string records;
  std::string output;
};

Conversion convert(const std::string& name, const std::string& bytes, bool twice = true) {
  TemporaryFolder folder;
  writeFile(folder.file(name), bytes);
  Conversion conversion;
  const auto first = runInFolder(kProgram, folder.path(), {name}, "");
  EXPECT_EQ(first.exitStatus, first.output.ends_with(" Erreur\n") ? 1 : 0);
  conversion.output = first.output;
  conversion.records = readFile(folder.file("AMSAT.ITK"));
  if (twice) {
    const auto second = runInFolder(kProgram, folder.path(), {name}, "");
    EXPECT_EQ(second.exitStatus, second.output.ends_with(" Erreur\n") ? 1 : 0);
    EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), conversion.records)
        << "the second run, after the appended CR LF";
  }
  return conversion;
}

// The first `count` records.
std::string firstRecords(const std::string& records, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) at = records.find("Satellite: ", at + 1);
  return count == 0 ? std::string() : records.substr(0, at == std::string::npos ? records.size() : at);
}

TEST(ProgramOmmJsonXml, EverySampleGivesTheRecordsOfItsTwoLineFile) {
  struct Case {
    const char* file;
    const char* twoLineFile;
    const char* before;  // bytes put before the file's own
  };
  const Case cases[] = {
      {"amateur-sample.json", "amateur-sample.tle", ""},
      {"amateur-sample-spacetrack.json", "amateur-sample.tle", ""},
      {"amateur-sample.xml", "amateur-sample.tle", ""},
      {"amateur-sample-alpha5.json", "amateur-sample-alpha5.tle", ""},
      {"amateur-sample.json", "amateur-sample.tle", "\xEF\xBB\xBF"},
      {"amateur-sample.xml", "amateur-sample.tle", "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.file);
    const std::string expected =
        withoutNameTrailingBlanks(convert("elements.tle", readFile(kExamples + "/" + c.twoLineFile), false).records);
    const Conversion omm = convert("elements.dat", c.before + readFile(kExamples + "/" + c.file));
    EXPECT_NE(omm.output.find(kStatus + "  35\n"), std::string::npos) << omm.output;
    EXPECT_NE(omm.output.find(kSuccess + "\n"), std::string::npos) << omm.output;
    EXPECT_EQ(withoutNameTrailingBlanks(omm.records), expected);
  }
}

// A file malformed as a whole: the records of the entries before its fault
// stay, whole, and the conversion ends with the general error.
TEST(ProgramOmmJsonXml, AMalformedFileKeepsTheRecordsBeforeItsFault) {
  const std::string json = readFile(kExamples + "/amateur-sample.json");
  const std::string xml = readFile(kExamples + "/amateur-sample.xml");
  // The twelfth entry of each file, and a place inside it.
  const std::size_t jsonTwelfth = json.find("{\"OBJECT_NAME\":\"ISS (ZARYA)\"");
  const std::size_t xmlTwelfth = xml.find("<OBJECT_NAME>ISS (ZARYA)");
  ASSERT_NE(jsonTwelfth, std::string::npos);
  ASSERT_NE(xmlTwelfth, std::string::npos);
  std::string jsonSpoilt = json;
  jsonSpoilt.replace(jsonTwelfth + 16, 1, "\xE9");  // Latin-1, not UTF-8
  std::string xmlBroken = xml;
  xmlBroken.replace(xmlTwelfth, 13, "<OBJECT_NAME ");
  // 60 MB in one token: refused long before its end, in flat memory.
  const std::string huge(60'000'000, 'N');
  std::string xmlHugeAttribute = xml;
  xmlHugeAttribute.replace(xmlTwelfth, 13, "<OBJECT_NAME a=\"" + huge + "\">");
  std::string xmlHugeText = xml;
  xmlHugeText.insert(xmlTwelfth + 13, huge);

  struct Case {
    const char* what;
    std::string bytes;
    int recordsBefore;
  };
  const std::vector<Case> cases = {
      {"JSON cut inside a string", json.substr(0, jsonTwelfth + 20), 11},
      {"JSON cut between entries", json.substr(0, jsonTwelfth), 11},
      {"JSON with a byte that is not UTF-8", jsonSpoilt, 11},
      {"JSON with something after the array", json + "]", 35},
      {"XML cut inside an element", xml.substr(0, xmlTwelfth + 20), 11},
      {"XML with a broken tag", xmlBroken, 11},
      {"XML with a 60 MB attribute", xmlHugeAttribute, 11},
      {"XML with a 60 MB text", xmlHugeText, 11},
      {"XML with a document type declaration",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE ndm [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n" +
           xml.substr(xml.find("<ndm")),
       0},
  };
  const std::string expected = withoutNameTrailingBlanks(convert("elements.tle", readFile(kSample), false).records);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Conversion omm = convert("elements.dat", c.bytes, false);
    ASSERT_GE(omm.output.size(), 8u);
    EXPECT_TRUE(omm.output.ends_with(" Erreur\n")) << omm.output;
    EXPECT_EQ(omm.output.find(kSuccess), std::string::npos) << omm.output;
    EXPECT_EQ(withoutNameTrailingBlanks(omm.records), firstRecords(expected, c.recordsBefore));
  }
}

// A value of 64 KiB is read whole; one byte more and it is cut, and a cut
// number gives no record.
TEST(ProgramOmmJsonXml, AnXmlNumberOfTheBoundIsReadAndOneByteMoreRejectsTheEntry) {
  const std::string xml = readFile(kExamples + "/amateur-sample.xml");
  const std::string motion = "14.30092632";
  const std::size_t at = xml.find("<MEAN_MOTION>" + motion + "<");
  ASSERT_NE(at, std::string::npos);
  const std::string whole = withoutNameTrailingBlanks(convert("elements.dat", xml, false).records);
  for (const std::size_t length : {std::size_t{65536}, std::size_t{65537}}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    std::string padded = xml;
    padded.insert(at + 13 + motion.size(), std::string(length - motion.size(), '0'));
    const Conversion omm = convert("elements.dat", padded, false);
    EXPECT_NE(omm.output.find(kSuccess), std::string::npos) << omm.output;
    const std::string records = withoutNameTrailingBlanks(omm.records);
    EXPECT_EQ(records, length == 65536 ? whole : whole.substr(whole.find("Satellite: ", 1)));
  }
}

}  // namespace
}  // namespace tleconv::testing
