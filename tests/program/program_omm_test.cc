// OMM files and the kind of a file, through the built program as a user runs
// it: `tleconv FILE </dev/null` on a copy in a fresh folder.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv::testing {
namespace {

const std::string kExamples = TLECONV_EXAMPLES_DIR;
// The failure messages as rows of the transcript, without their trailing blanks.
const std::string kNoSets = withoutTrailingBlanks(kNoSets1);
const std::string kNoSetsSecond = withoutTrailingBlanks(kNoSets2);
const std::string kFailureRow = withoutTrailingBlanks(kFailure);

struct Converted {
  std::string output;
  std::string records;  // AMSAT.ITK
  int exitStatus = 0;
};

// Converts `bytes` saved as `name` in a fresh folder.
Converted convert(const std::string& bytes, const std::string& name = "elements") {
  TemporaryFolder folder;
  writeFile(folder.file(name), bytes);
  const auto outcome = runInFolder(kProgram, folder.path(), {name}, "");
  return {outcome.output, readFile(folder.file("AMSAT.ITK")), outcome.exitStatus};
}

// Whether the red message for a rejected entry with this name line shows:
// its three items may stand on two rows of the screen.
bool showsRejected(const std::string& output, const std::string& name) {
  std::string joined;
  for (char c : output) {
    if (c != '\n') joined += c;
  }
  return joined.find("Erreur de checksum " + name + " - suivant") != std::string::npos ||
         joined.find("Erreur de checksum" + name + " - suivant") != std::string::npos;
}

int recordsIn(const std::string& records) { return countOf(records, "Satellite: "); }

TEST(ProgramOmm, TheSampleInEveryFormatGivesTheRecordsOfItsTwoLineFile) {
  const std::string expected = withoutNameTrailingBlanks(convert(readFile(kSample), "sample.tle").records);
  ASSERT_EQ(recordsIn(expected), 35);
  for (const char* example : {"amateur-sample.csv", "amateur-sample-spacetrack.csv", "amateur-sample.kvn"}) {
    SCOPED_TRACE(example);
    const Converted run = convert(readFile(kExamples + "/" + example), example);
    EXPECT_NE(run.output.find(kStatus + "  35\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(kSuccess + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(withoutNameTrailingBlanks(run.records), expected);
  }
}

// The worked example's set, as a three-line file and as OMM entries.
const std::string kIssTle =
    "ISS (ZARYA)\r\n"
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\r\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\r\n";

using Changes = std::initializer_list<std::pair<std::string, std::string>>;

// The fields of the worked example, in the order a file writes them; a
// change replaces a field's text, and an empty text leaves the field out.
std::vector<std::pair<std::string, std::string>> issFields(Changes changes) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"OBJECT_NAME", "ISS (ZARYA)"},  {"OBJECT_ID", "1998-067A"},
      {"EPOCH", "2008-09-20T12:25:40.104192"}, {"MEAN_MOTION", "15.72125391"},
      {"ECCENTRICITY", ".0006703"},   {"INCLINATION", "51.6416"},
      {"RA_OF_ASC_NODE", "247.4627"}, {"ARG_OF_PERICENTER", "130.5360"},
      {"MEAN_ANOMALY", "325.0288"},   {"EPHEMERIS_TYPE", "0"},
      {"CLASSIFICATION_TYPE", "U"},   {"NORAD_CAT_ID", "25544"},
      {"ELEMENT_SET_NO", "292"},      {"REV_AT_EPOCH", "56353"},
      {"BSTAR", "-.11606E-3"},        {"MEAN_MOTION_DOT", "-.00002182"},
      {"MEAN_MOTION_DDOT", "0"}};
  for (const auto& [key, text] : changes) {
    for (auto& field : fields) {
      if (field.first == key) field.second = text;
    }
  }
  return fields;
}

// A CSV field, quoted when it needs it.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvHeader() {
  std::string header;
  for (const auto& [key, text] : issFields({})) header += (header.empty() ? "" : ",") + key;
  return header + "\r\n";
}

std::string csvRow(Changes changes = {}) {
  std::string row;
  bool first = true;
  for (const auto& [key, text] : issFields(changes)) {
    row += (first ? "" : ",") + csvField(text);
    first = false;
  }
  return row + "\r\n";
}

std::string kvnMessage(Changes changes = {}) {
  std::string message = "CCSDS_OMM_VERS = 2.0\r\nCREATION_DATE = 2026-12-20T10:16:08\r\nORIGINATOR = CELESTRAK\r\n\r\n";
  for (const auto& [key, text] : issFields(changes)) {
    if (!text.empty()) message += key + " = " + text + "\r\n";
  }
  return message + "\r\n";
}

TEST(ProgramOmm, AnEntryGivesTheRecordOfItsThreeLineSet) {
  const std::string expected = convert(kIssTle).records;
  ASSERT_EQ(recordsIn(expected), 1);
  EXPECT_EQ(convert(csvHeader() + csvRow()).records, expected);
  EXPECT_EQ(convert(kvnMessage()).records, expected);
  // A byte-order mark before any kind of file changes nothing.
  EXPECT_EQ(convert("\xEF\xBB\xBF" + csvHeader() + csvRow()).records, expected);
  EXPECT_EQ(convert("\xEF\xBB\xBF" + kvnMessage()).records, expected);
}

struct FileCase {
  const char* what;
  std::string bytes;
  int records;                    // in AMSAT.ITK afterwards
  std::vector<std::string> lines;  // lines of the screen, in order
  std::vector<std::string> rejected;  // names shown with the red message
  std::vector<std::string> inRecords;  // lines of AMSAT.ITK
};

void expectRuns(const std::vector<FileCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Converted run = convert(c.bytes);
    EXPECT_EQ(recordsIn(run.records), c.records) << run.output;
    // A run that shows a failure message ends with status 1.
    bool failed = false;
    for (const std::string& line : c.lines) failed = failed || line == kFailureRow || line == kNoSets;
    EXPECT_EQ(run.exitStatus, failed ? 1 : 0) << run.output;
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      // The count's row goes on with the first message.
      std::size_t found = run.output.find(line + "\n", at);
      if (line.starts_with(kStatus)) found = std::min(found, run.output.find(line + " ", at));
      EXPECT_NE(found, std::string::npos) << "no line \"" << line << "\" in\n" << run.output;
      if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& name : c.rejected) EXPECT_TRUE(showsRejected(run.output, name)) << name << "\n" << run.output;
    for (const std::string& line : c.inRecords) {
      EXPECT_NE(run.records.find(line + "\r\n"), std::string::npos) << line << "\n" << run.records;
    }
  }
}

TEST(ProgramOmm, CsvFiles) {
  const std::string header = csvHeader();
  expectRuns({
      {"rejected entries are shown and the conversion goes on",
       header + csvRow({{"OBJECT_NAME", "NO EPOCH"}, {"EPOCH", ""}}) + csvRow() +
           csvRow({{"OBJECT_NAME", "BAD NUMBER"}, {"INCLINATION", "51,6416"}}) +
           csvRow({{"OBJECT_NAME", "TOO LARGE"}, {"MEAN_MOTION", "100"}}) + csvRow({{"OBJECT_NAME", "SECOND"}}),
       2,
       {kStatus + "  2", kSuccess},
       {"NO EPOCH", "BAD NUMBER", "TOO LARGE"},
       {"Satellite: ISS (ZARYA)", "Satellite: SECOND"}},
      {"a name in quotes with a comma is one name", header + csvRow({{"OBJECT_NAME", "COSMOS 2251, DEB"}}), 1, {},
       {}, {"Satellite: COSMOS 2251, D"}},
      {"an unclosed quote ends the file after the records before it",
       header + csvRow() + csvRow() + "\"ISS (ZARYA),1998-067A,2008-09-20T12:25:40\r\n" + csvRow(), 2,
       {kStatus + "  2", kFailureRow}, {}, {}},
      {"a header only", header, 0, {kNoSets, kNoSetsSecond}, {}, {}},
      {"missing optional values count as zero",
       header + csvRow({{"ELEMENT_SET_NO", ""}, {"REV_AT_EPOCH", ""}, {"MEAN_MOTION_DOT", ""}}), 1, {}, {},
       {"Element set:     0 ", "Epoch rev:" + std::string(15, ' ') + "0", "Decay rate:    9.9999E-009 rev/day^2"}},
      {"rounding on the digits", header + csvRow({{"ECCENTRICITY", "0.00067035"}, {"MEAN_MOTION_DOT", "1.6E-7"}}), 1,
       {}, {}, {"Eccentricity:    0.0006704", "Decay rate:    1.5999E-007 rev/day^2"}},
      {"an epoch after 2000 gets its 1", header + csvRow({{"EPOCH", "2024-12-31T23:59:59.9999999Z"}}), 1, {}, {},
       {"Epoch time:      125001.00000000"}},
      {"catalog number 100000", header + csvRow({{"NORAD_CAT_ID", "100000"}}), 1, {}, {}, {"Catalog number: 100000"}},
      {"nine-digit catalog numbers",
       header + csvRow({{"NORAD_CAT_ID", "999999999"}}) + csvRow({{"NORAD_CAT_ID", "1000000000"}, {"OBJECT_NAME", "TEN"}}),
       1, {}, {"TEN"}, {"Catalog number: 999999999"}},
      {"no name: the catalog number", header + csvRow({{"OBJECT_NAME", ""}, {"NORAD_CAT_ID", "634"}}), 1, {}, {},
       {"Satellite: 00634", "Catalog number: 00634"}},
      {"an epoch a line cannot hold", header + csvRow({{"EPOCH", "2058-01-01T00:00:00"}}), 0,
       {kNoSets, kNoSetsSecond}, {"ISS (ZARYA)"}, {}},
  });
}

TEST(ProgramOmm, KvnFiles) {
  expectRuns({
      {"units and comments", kvnMessage({{"INCLINATION", "51.6416 [deg]"}, {"MEAN_MOTION", "15.72125391 [rev/day]"}}) +
                                 "COMMENT the end\r\n",
       1, {kSuccess}, {}, {"Inclination:       51.6416 deg"}},
      {"a name keeps its brackets", kvnMessage({{"OBJECT_NAME", "NOAA 19 [+]"}}), 1, {}, {},
       {"Satellite: NOAA 19 [+]"}},
      {"rejected entries are shown and the conversion goes on",
       kvnMessage({{"OBJECT_NAME", "NO MOTION"}, {"MEAN_MOTION", ""}}) + kvnMessage(), 1, {kStatus + "  1", kSuccess},
       {"NO MOTION"}, {"Satellite: ISS (ZARYA)"}},
      {"a line without = ends the file after the records before it",
       kvnMessage() + kvnMessage() + "CCSDS_OMM_VERS = 2.0\r\nOBJECT_NAME ISS\r\n" + kvnMessage(), 2,
       {kStatus + "  2", kFailureRow}, {}, {}},
  });
}

TEST(ProgramOmm, ACutCsvOrKvnFileGivesNoWrongRecord) {
  const std::string csv = readFile(kExamples + "/amateur-sample.csv");
  const std::string kvn = readFile(kExamples + "/amateur-sample.kvn");
  const std::string allRecords = convert(csv).records;
  expectRuns({
      // Cut inside NO-104's NORAD_CAT_ID: its row has fewer fields than the header.
      {"a CSV file cut inside a row", csv.substr(0, 2991), 17, {kSuccess}, {"NO-104"}, {}},
      // Cut inside AO-27's ELEMENT_SET_NO, in the first and only message.
      {"a KVN file cut inside its first message", kvn.substr(0, 481), 0, {kNoSets, kNoSetsSecond}, {"AO-27"}, {}},
      // Cut inside the second message's REV_AT_EPOCH: it lacks keys the first has.
      {"a KVN file cut inside its second message", kvn.substr(0, kvn.find("REV_AT_EPOCH", kvn.find("CCSDS_OMM_VERS", 1)) + 16),
       1, {kSuccess}, {"AO-71"}, {}},
  });
  // The records before the cut are those of the whole file.
  const std::string cutRecords = convert(csv.substr(0, 2991)).records;
  EXPECT_EQ(allRecords.substr(0, cutRecords.size()), cutRecords);
}

TEST(ProgramOmm, AKvnLineWithoutEqualsAfterCompleteMessagesKeepsThem) {
  expectRuns({
      {"two messages, then junk", kvnMessage() + kvnMessage({{"OBJECT_NAME", "SECOND"}}) + "junk\r\n", 2,
       {kStatus + "  2", kFailureRow}, {}, {"Satellite: ISS (ZARYA)", "Satellite: SECOND"}},
      {"a message cut by junk", kvnMessage() + "CCSDS_OMM_VERS = 2.0\r\nOBJECT_NAME = CUT\r\njunk\r\n", 1,
       {kStatus + "  1", kFailureRow}, {}, {}},
  });
}

TEST(ProgramOmm, AValueOf64KiBIsReadAndOneByteMoreRejectsTheEntry) {
  // The inclination spelled with leading zeros: the longest value read whole.
  const std::string read = std::string(65'536 - 7, '0') + "51.6416";
  const std::string tooLong = "0" + read;
  const std::string expected = convert(kIssTle).records;
  EXPECT_EQ(convert(csvHeader() + csvRow({{"INCLINATION", read}})).records, expected);
  EXPECT_EQ(convert(kvnMessage({{"INCLINATION", read}})).records, expected);
  expectRuns({
      {"CSV, one byte more", csvHeader() + csvRow({{"INCLINATION", tooLong}}), 0, {kNoSets}, {"ISS (ZARYA)"}, {}},
      {"KVN, one byte more", kvnMessage({{"INCLINATION", tooLong}}), 0, {kNoSets}, {"ISS (ZARYA)"}, {}},
  });
}

TEST(ProgramOmm, OddNamesAndHeaders) {
  // A CSV header ends within the first block of 64 KiB, or the file is no
  // CSV, even with every name it needs within that block.
  const auto withLastColumn = [](std::string line, std::size_t length) {
    return line.insert(line.size() - 2, "," + std::string(length, 'X'));
  };
  expectRuns({
      {"U+007F in a name", csvHeader() + csvRow({{"OBJECT_NAME", "AO\x7F" "27"}}), 1, {}, {}, {"Satellite: AO?27"}},
      {"a CSV header line longer than 64 KiB", withLastColumn(csvHeader(), 65'536) + withLastColumn(csvRow(), 1), 0,
       {kNoSets, kNoSetsSecond}, {}, {}},
      {"a CSV header line of 60,000 bytes", withLastColumn(csvHeader(), 60'000) + withLastColumn(csvRow(), 1), 1,
       {kSuccess}, {}, {"Satellite: ISS (ZARYA)"}},
  });
}

TEST(ProgramOmm, ALongObjectNameGivesA255ByteNameLine) {
  // Only the name line's first 255 bytes count in the record checksum.
  const std::string cut = convert(csvHeader() + csvRow({{"OBJECT_NAME", std::string(255, '9')}})).records;
  EXPECT_EQ(convert(csvHeader() + csvRow({{"OBJECT_NAME", std::string(10'000, '9')}})).records, cut);
  EXPECT_EQ(convert(kvnMessage({{"OBJECT_NAME", std::string(10'000, '9')}})).records, cut);
  EXPECT_NE(convert(csvHeader() + csvRow({{"OBJECT_NAME", std::string(254, '9')}})).records, cut);
}

TEST(ProgramOmm, FilesThatAreNoOmmConvertAsBefore) {
  const std::string sample = readFile(kSample);
  const std::string expected = convert(sample).records;
  const std::string bracketed = "[+] NOAA 19\r\n" + sample.substr(sample.find("\r\n") + 2);
  expectRuns({
      {"a byte-order mark before a two-line file", "\xEF\xBB\xBF" + sample, 35, {kStatus + "  35", kSuccess}, {}, {}},
      {"a web page around the sets", "<!DOCTYPE html>\r\n<html><body><pre>\r\n" + sample + "</pre></body></html>\r\n",
       35, {kSuccess}, {}, {}},
      {"a first name starting with [", bracketed, 35, {kSuccess}, {}, {"Satellite: [+] NOAA 19"}},
      {"junk", "{\x01\x02 not json\r\n<ndmx>\r\nEPOCH,MEAN_MOTION\r\n", 0, {kNoSets, kNoSetsSecond}, {}, {}},
      {"an XML document with a DOCTYPE",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE ndm [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\r\n<ndm>&b;</ndm>\r\n",
       0, {kFailureRow}, {}, {}},
  });
  EXPECT_EQ(convert("\xEF\xBB\xBF" + sample).records, expected);
}

}  // namespace
}  // namespace tleconv::testing
