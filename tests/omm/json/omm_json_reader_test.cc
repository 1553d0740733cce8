#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "omm/block_byte_source.h"
#include "omm/json/json_framing.h"
#include "omm/omm_element_set.h"
#include "omm/json/omm_json_reader.h"
#include "omm/omm_sample.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::examplePath;
using testing::field;
using testing::readFile;
using testing::ReadResult;

ReadResult readJson(std::string bytes, std::size_t block = 65536) {
  return testing::readAllEntries(makeJsonOmmReader, std::move(bytes), block);
}

constexpr std::size_t kBlocks[] = {1, 7, 65536};

TEST(JsonOmmReader, TheSampleInEveryLayoutGivesItsSetsInAnyBlocks) {
  struct Sample {
    const char* file;
    bool alpha5;
  };
  for (const Sample sample : {Sample{"amateur-sample.json", false}, Sample{"amateur-sample-spacetrack.json", false},
                              Sample{"amateur-sample-alpha5.json", true}}) {
    // The program appends CR LF to its input once per run.
    const std::string bytes = readFile(examplePath(sample.file)) + "\r\n\r\n";
    for (const std::size_t block : kBlocks) {
      SCOPED_TRACE(std::string(sample.file) + " in blocks of " + std::to_string(block));
      testing::expectSampleEntries(readJson(bytes, block), sample.alpha5);
    }
  }
}

TEST(JsonOmmReader, NumbersAndStringsKeepTheirSpelling) {
  const ReadResult celestrak = readJson(readFile(examplePath("amateur-sample.json")));
  ASSERT_FALSE(celestrak.entries.empty());
  const auto& first = celestrak.entries[0];
  EXPECT_EQ(field(first, OmmField::kObjectName), "AO-27");
  EXPECT_EQ(field(first, OmmField::kEpoch), "2020-09-17T14:05:12.144768");
  EXPECT_EQ(field(first, OmmField::kRaOfAscNode), "2.663688E2");
  EXPECT_EQ(field(first, OmmField::kMeanMotionDot), "-0.000000140");
  EXPECT_EQ(field(first, OmmField::kNoradCatId), "22825");

  const ReadResult spacetrack = readJson(readFile(examplePath("amateur-sample-spacetrack.json")));
  ASSERT_FALSE(spacetrack.entries.empty());
  EXPECT_EQ(field(spacetrack.entries[0], OmmField::kInclination), "98.92640");
  EXPECT_EQ(field(spacetrack.entries[0], OmmField::kMeanMotionDot), "-.00000014");
}

// One member of an entry's object and the text its field gets ("" for a
// missing field).
struct MemberCase {
  const char* members;
  OmmField field;
  const char* expected;
};
constexpr MemberCase kMemberCases[] = {
    {R"("OBJECT_NAME":"AO-7")", OmmField::kObjectName, "AO-7"},
    {R"("OBJECT_NAME":null)", OmmField::kObjectName, ""},
    {R"("OBJECT_NAME":"")", OmmField::kObjectName, ""},
    {R"("OBJECT_ID":"1974-089B")", OmmField::kObjectName, ""},
    {R"("NORAD_CAT_ID":"7530")", OmmField::kNoradCatId, "7530"},
    {R"("NORAD_CAT_ID":7530)", OmmField::kNoradCatId, "7530"},
    {R"("NORAD_CAT_ID" : 7530 ,"X":1)", OmmField::kNoradCatId, "7530"},
    {"\"MEAN_MOTION\"\r\n:\t-1.5E+3\r\n", OmmField::kMeanMotion, "-1.5E+3"},
    {R"("MEAN_MOTION":0)", OmmField::kMeanMotion, "0"},
    // Too large for a double: still a JSON number, kept as spelled.
    {R"("MEAN_MOTION":1e400)", OmmField::kMeanMotion, "1e400"},
    {R"("MEAN_MOTION":123456789012345678901234567890)", OmmField::kMeanMotion, "123456789012345678901234567890"},
    // Keys match exactly.
    {R"("mean_motion":15)", OmmField::kMeanMotion, ""},
    {R"("MEAN_MOTION ":15)", OmmField::kMeanMotion, ""},
    // Escapes in strings and keys are undone.
    {R"("OBJECT_NAME":"A\"B\\C\/D\u00e9\ud83d\ude80")", OmmField::kObjectName, "A\"B\\C/D\xC3\xA9\xF0\x9F\x9A\x80"},
    {R"("OBJECT\u005fNAME":"ESCAPED KEY")", OmmField::kObjectName, "ESCAPED KEY"},
    {"\"OBJECT_NAME\":\"NOAA 19 [+] \xC3\xA9\"", OmmField::kObjectName, "NOAA 19 [+] \xC3\xA9"},
    // A key given twice keeps its last value.
    {R"("EPOCH":"2020-01-01T00:00:00","EPOCH":"2021-01-01T00:00:00")", OmmField::kEpoch, "2021-01-01T00:00:00"},
    {R"("EPOCH":"2020-01-01T00:00:00","EPOCH":null)", OmmField::kEpoch, ""},
    {R"("EPOCH":null,"EPOCH":"2020-01-01T00:00:00")", OmmField::kEpoch, "2020-01-01T00:00:00"},
    // A value no number can be: its JSON text.
    {R"("MEAN_MOTION":true)", OmmField::kMeanMotion, "true"},
    {R"("MEAN_MOTION":false)", OmmField::kMeanMotion, "false"},
    {R"("MEAN_MOTION":{ "value" : [15.5, null] } ,"X":1)", OmmField::kMeanMotion, R"({ "value" : [15.5, null] })"},
    {R"("MEAN_MOTION":[])", OmmField::kMeanMotion, "[]"},
    // Blanks before the closing bracket or brace are the value's.
    {R"("MEAN_MOTION":[ ])", OmmField::kMeanMotion, "[ ]"},
    {"\"MEAN_MOTION\":[ 1 , 2 \r\n] ,\"X\":1", OmmField::kMeanMotion, "[ 1 , 2 \r\n]"},
    {R"("MEAN_MOTION":[ [ 1 ] , { } ])", OmmField::kMeanMotion, "[ [ 1 ] , { } ]"},
    {R"("MEAN_MOTION":{ })", OmmField::kMeanMotion, "{ }"},
    {"\"MEAN_MOTION\":{\"a\" : 1\t}", OmmField::kMeanMotion, "{\"a\" : 1\t}"},
    {R"("MEAN_MOTION":{"a":"b" } )", OmmField::kMeanMotion, R"({"a":"b" })"},
    // Values of other keys may be anything.
    {R"("X":[{"a":[null,true,false,-0.5e-3,"\n",{}]}],"INCLINATION":51.6)", OmmField::kInclination, "51.6"},
};

TEST(JsonOmmReader, MembersGiveTheirFieldsTexts) {
  for (const MemberCase& c : kMemberCases) {
    SCOPED_TRACE(c.members);
    const ReadResult read = readJson(std::string("[{") + c.members + "}]");
    EXPECT_EQ(read.error, 0);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(field(read.entries[0], c.field), c.expected);
  }
}

// Keys of the same length in another order, and an ignored key as long as a
// needed one (BSTAR and EPOCH), each name their own field in every entry.
TEST(JsonOmmReader, KeysOfTheSameLengthInAnotherOrderNameTheirOwnFields) {
  const ReadResult read = readJson(
      R"([{"OBJECT_NAME":"A","INCLINATION":"51.6","MEAN_MOTION":"15.5","ECCENTRICITY":"1","EPOCH":"E1"},)"
      R"({"INCLINATION":"98.2","MEAN_MOTION":"14.1","OBJECT_NAME":"B","NORAD_CAT_ID":"2","BSTAR":"1e-5"},)"
      R"({"MEAN_MOTION":"13","OBJECT_NAME":"C","INCLINATION":"7","REV_AT_EPOCH":"3","EPOCH":"E3"}])");
  ASSERT_EQ(read.error, 0);
  ASSERT_EQ(read.entries.size(), 3u);
  struct Expected {
    std::size_t entry;
    OmmField field;
    const char* text;
  };
  constexpr Expected kExpected[] = {
      {0, OmmField::kObjectName, "A"},    {0, OmmField::kInclination, "51.6"}, {0, OmmField::kMeanMotion, "15.5"},
      {0, OmmField::kEccentricity, "1"},  {0, OmmField::kEpoch, "E1"},         {1, OmmField::kObjectName, "B"},
      {1, OmmField::kInclination, "98.2"}, {1, OmmField::kMeanMotion, "14.1"}, {1, OmmField::kNoradCatId, "2"},
      {1, OmmField::kEccentricity, ""},   {1, OmmField::kEpoch, ""},           {2, OmmField::kObjectName, "C"},
      {2, OmmField::kInclination, "7"},   {2, OmmField::kMeanMotion, "13"},    {2, OmmField::kRevAtEpoch, "3"},
      {2, OmmField::kNoradCatId, ""},     {2, OmmField::kEpoch, "E3"},
  };
  for (const Expected& e : kExpected) {
    SCOPED_TRACE("entry " + std::to_string(e.entry) + " field " + std::to_string(static_cast<int>(e.field)));
    EXPECT_EQ(field(read.entries[e.entry], e.field), e.text);
  }
}

TEST(JsonOmmReader, AFieldOfAnyLengthIsKeptWhole) {
  const std::string name(10000, 'N');
  const std::string number = "0." + std::string(100000, '0') + "1";
  const ReadResult read = readJson("[{\"OBJECT_NAME\":\"" + name + "\",\"ECCENTRICITY\":" + number + "}]", 7);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(field(read.entries[0], OmmField::kObjectName), name);
  EXPECT_EQ(field(read.entries[0], OmmField::kEccentricity), number);
}

// A document that is well formed, and how many entries it has.
struct ShapeCase {
  const char* json;
  std::size_t entries;
};
constexpr ShapeCase kShapeCases[] = {
    {"[]", 0},
    {" \r\n[ \r\n ]\r\n\r\n", 0},
    {R"({"OBJECT_NAME":"ONE"})", 1},
    {"{\"OBJECT_NAME\":\"ONE\"}\r\n", 1},
    {"{}", 1},
    {"[{}]", 1},
    {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"B"},{"OBJECT_NAME":"C"}])", 3},
    {"[\r\n {\"OBJECT_NAME\":\"A\"} ,\r\n {\"OBJECT_NAME\":\"B\"}\r\n]\r\n", 2},
};

TEST(JsonOmmReader, AnArrayOfObjectsOrOneObject) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.json);
    const ReadResult read = readJson(c.json, 1);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.entries.size(), c.entries);
  }
}

// A malformed document, and how many entries come before its fault.
struct MalformedCase {
  std::string json;
  std::size_t entriesBefore;
};

std::vector<MalformedCase> malformedCases() {
  return {
      // Cut short: inside a string, a key, an escape, a number, between
      // values, before the closing bracket.
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"B)", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJ)", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"B\)", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":15.)", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":15)", 1},
      {R"([{"OBJECT_NAME":"A"},)", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"B"})", 2},
      {"[", 0},
      {R"({"OBJECT_NAME":"A")", 0},
      // Broken between or inside entries.
      {R"([{"OBJECT_NAME":"A"} {"OBJECT_NAME":"B"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME" "B"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{OBJECT_NAME:"B"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"B",}])", 1},
      {R"([{"OBJECT_NAME":"A"},,{"OBJECT_NAME":"B"}])", 1},
      // Bytes that are not UTF-8, a control character in a string.
      {"[{\"OBJECT_NAME\":\"A\"},{\"OBJECT_NAME\":\"\xE9\"}]", 1},
      {"[{\"OBJECT_NAME\":\"A\"},{\"BSTAR\":\"\xC3\"}]", 1},
      {"[{\"OBJECT_NAME\":\"A\"},{\"OBJECT_NAME\":\"\xED\xA0\x80\"}]", 1},
      {"[{\"OBJECT_NAME\":\"A\"},{\"OBJECT_NAME\":\"a\tb\"}]", 1},
      {"[{\"OBJECT_NAME\":\"A\"}]\xFF", 1},
      // Values that are not JSON, under needed keys or any other.
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":01}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":-}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":1e}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":.5}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":+5}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"MEAN_MOTION":NaN}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"BSTAR":1.2.3}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":nul}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"X":[tru]}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"\x41"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"\u12"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"OBJECT_NAME":"\ud800"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"X\q":1}])", 1},
      // A backslash outside a string: no escape, whatever follows it, and
      // the entries before it are given in any blocks.
      {R"([{"OBJECT_NAME":"A"},{\"{"\""]}])", 1},
      {R"([{},{\"{"\""]}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"X":1,\"OBJECT_NAME":"B"}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"X":[1,\]}])", 1},
      {R"([{"OBJECT_NAME":"A"},{\}])", 1},
      {R"([{"OBJECT_NAME":"A"},{"X":"a"\"}])", 1},
      // Not an array of objects, or something after the document.
      {R"([{"OBJECT_NAME":"A"},5])", 1},
      {R"([{"OBJECT_NAME":"A"},null])", 1},
      {R"([[{"OBJECT_NAME":"A"}]])", 0},
      {R"("OBJECT_NAME")", 0},
      {"15.5", 0},
      {"", 0},
      {" \r\n", 0},
      {R"([{"OBJECT_NAME":"A"}] x)", 1},
      {R"([{"OBJECT_NAME":"A"}]])", 1},
      {R"({"OBJECT_NAME":"A"}{"OBJECT_NAME":"B"})", 1},
      // Nesting no OMM file has.
      {R"([{"OBJECT_NAME":"A"},{"X":)" + std::string(5000, '[') + std::string(5000, ']') + "}]", 1},
  };
}

TEST(JsonOmmReader, AMalformedDocumentGivesTheEntriesBeforeItsFaultThenRaises62) {
  for (const MalformedCase& c : malformedCases()) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{65536}}) {
      SCOPED_TRACE(c.json.substr(0, 80) + " in blocks of " + std::to_string(block));
      const ReadResult read = readJson(c.json, block);
      EXPECT_EQ(read.error, kInputPastEnd);
      EXPECT_EQ(read.entries.size(), c.entriesBefore);
    }
  }
}

TEST(JsonOmmReader, NestingWithinTheBoundIsRead) {
  const std::string json = R"([{"X":)" + std::string(1000, '[') + std::string(1000, ']') + R"(,"OBJECT_NAME":"A"}])";
  const ReadResult read = readJson(json);
  EXPECT_EQ(read.error, 0);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(field(read.entries[0], OmmField::kObjectName), "A");
}

// An entry is read up to its bound, counted from its opening brace to its
// closing one; a longer one makes the file malformed after the entries
// before it.
TEST(JsonOmmReader, AnEntryLongerThanItsBoundIsMalformed) {
  const std::string before = R"({"OBJECT_NAME":"A"},)";
  const std::string around = R"({"OBJECT_NAME":""})";
  for (const std::size_t length : {kMaxJsonEntryBytes, kMaxJsonEntryBytes + 1}) {
    const std::string name(length - around.size(), 'N');
    const std::string json = "[" + before + R"({"OBJECT_NAME":")" + name + "\"}," + before + "{}]";
    for (const std::size_t block : {std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE("an entry of " + std::to_string(length) + " bytes in blocks of " + std::to_string(block));
      const ReadResult read = readJson(json, block);
      if (length <= kMaxJsonEntryBytes) {
        EXPECT_EQ(read.error, 0);
        ASSERT_EQ(read.entries.size(), 4u);
        EXPECT_EQ(field(read.entries[1], OmmField::kObjectName), name);
      } else {
        EXPECT_EQ(read.error, kInputPastEnd);
        EXPECT_EQ(read.entries.size(), 1u);
      }
    }
  }
}

// The bound is 4 MiB: an entry of exactly 4,194,304 bytes is read, one of
// 4,194,305 is not, whatever the blocks and wherever they end in it.
TEST(JsonOmmReader, AnEntryOfFourMebibytesIsReadAndOneByteMoreIsNot) {
  const std::string before = R"({"OBJECT_NAME":"A"},)";
  const std::string around = R"({"OBJECT_NAME":""})";
  for (const std::size_t length : {std::size_t{4'194'304}, std::size_t{4'194'305}}) {
    const std::string name(length - around.size(), 'N');
    const std::string json = "[" + before + R"({"OBJECT_NAME":")" + name + "\"}," + before + "{}]";
    for (const std::size_t block : {std::size_t{4096}, std::size_t{65537}, std::size_t{1} << 20, std::size_t{8} << 20}) {
      SCOPED_TRACE("an entry of " + std::to_string(length) + " bytes in blocks of " + std::to_string(block));
      const ReadResult read = readJson(json, block);
      if (length == 4'194'304) {
        EXPECT_EQ(read.error, 0);
        ASSERT_EQ(read.entries.size(), 4u);
        EXPECT_EQ(field(read.entries[1], OmmField::kObjectName).size(), name.size());
      } else {
        EXPECT_EQ(read.error, kInputPastEnd);
        EXPECT_EQ(read.entries.size(), 1u);
      }
    }
  }
}

// A revolution number is taken modulo 100000 up to 10^18 and refused as too
// large from there on; one that wraps 64 bits (2^64 + 5) is refused too and
// never becomes 5.
TEST(JsonOmmReader, ARevolutionNumberTooLargeIsRefusedNotWrapped) {
  const std::string sample = readFile(examplePath("amateur-sample.json"));
  const std::string firstEntry = sample.substr(1, sample.find('}') - 1 + 1);
  const std::string kept = R"("REV_AT_EPOCH":40698)";
  ASSERT_NE(firstEntry.find(kept), std::string::npos);
  struct RevCase {
    const char* value;
    const char* revText;  // nullptr: the entry is rejected
  };
  constexpr RevCase kRevCases[] = {
      {"40698", "40698"},
      {"999999999999999999", "99999"},
      {"1000000000000000000", nullptr},
      {"18446744073709551621", nullptr},
      {R"("18446744073709551621")", nullptr},
      {"18446744073709551616", nullptr},
  };
  for (const RevCase& c : kRevCases) {
    SCOPED_TRACE(c.value);
    std::string entry = firstEntry;
    entry.replace(entry.find(kept), kept.size(), std::string(R"("REV_AT_EPOCH":)") + c.value);
    testing::BlockByteSource source("[" + entry + "]", 65536);
    OmmSetReader reader(ElementFileKind::kJson, makeJsonOmmReader(source));
    ElementSet set;
    const SetKind kind = reader.nextElementSet(set);
    if (c.revText == nullptr) {
      EXPECT_EQ(kind, SetKind::kRejected);
    } else {
      ASSERT_EQ(kind, SetKind::kAccepted);
      EXPECT_EQ(set.revText, c.revText);
    }
    EXPECT_EQ(reader.nextElementSet(set), SetKind::kEndOfInput);
  }
}

// Where each of the sample's entries ends (its closing brace).
std::vector<std::size_t> entryEnds(const std::string& json) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; (at = json.find("}", at)) != std::string::npos; ++at) ends.push_back(at);
  return ends;
}

std::size_t entriesEndedBefore(const std::vector<std::size_t>& ends, std::size_t at) {
  std::size_t count = 0;
  while (count < ends.size() && ends[count] < at) ++count;
  return count;
}

// The places a cut or a spoilt byte is tried at: every fifth byte, and the
// bytes just before, at and just after each entry's closing brace (which the
// fifth bytes mostly miss).
std::vector<std::size_t> faultPlaces(const std::vector<std::size_t>& ends, std::size_t last) {
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at <= last; at += 5) places.push_back(at);
  for (const std::size_t end : ends) {
    for (const std::size_t at : {end - 1, end, end + 1}) {
      if (at <= last) places.push_back(at);
    }
  }
  return places;
}

// Cut anywhere, or spoilt by one byte that is not UTF-8, the sample gives
// every entry that ends before the fault, each whole, then raises 62.
TEST(JsonOmmReader, TheSampleCutOrSpoiltAnywhereGivesEveryEntryBeforeTheFault) {
  const std::string json = readFile(examplePath("amateur-sample.json"));
  const ReadResult whole = readJson(json);
  ASSERT_EQ(whole.entries.size(), 35u);
  const std::vector<std::size_t> ends = entryEnds(json);
  ASSERT_EQ(ends.size(), 35u);
  for (const std::size_t at : faultPlaces(ends, json.rfind(']'))) {
    for (const bool spoil : {false, true}) {
      std::string bytes = spoil ? json : json.substr(0, at);
      if (spoil) bytes[at] = '\xFF';
      SCOPED_TRACE((spoil ? "spoilt at " : "cut at ") + std::to_string(at));
      const ReadResult read = readJson(bytes);
      ASSERT_EQ(read.error, kInputPastEnd);
      const std::size_t expected = entriesEndedBefore(ends, at);
      ASSERT_EQ(read.entries.size(), expected);
      for (std::size_t i = 0; i < expected; ++i) ASSERT_EQ(read.entries[i], whole.entries[i]);
    }
  }
}

// A backslash outside a string after thousands of entries, over several
// windows: every entry before the one that holds it is given, whatever the
// blocks, and whatever the backslash is followed by.
TEST(JsonOmmReader, ABackslashOutsideAStringGivesEveryEntryBeforeIt) {
  const std::string sample = readFile(examplePath("amateur-sample.json"));
  const std::string entries = sample.substr(1, sample.rfind('}'));  // from the first '{' to the last '}'
  std::string json = "[";
  for (int copy = 0; copy < 100; ++copy) json += (copy == 0 ? "" : ",\r\n") + entries;
  const ReadResult once = readJson(sample);
  ASSERT_EQ(once.entries.size(), 35u);
  for (const char* fault : {R"({\"{"\""]})", R"({\})", R"({"A":1,\"B":2})", R"({"A":[\"]"]})", R"({"A":"a"\"})"}) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(fault) + " in blocks of " + std::to_string(block));
      const ReadResult read = readJson(json + "," + fault + "]", block);
      EXPECT_EQ(read.error, kInputPastEnd);
      ASSERT_EQ(read.entries.size(), 3500u);
      for (std::size_t i = 0; i < read.entries.size(); ++i) ASSERT_EQ(read.entries[i], once.entries[i % 35]);
    }
  }
}

// The sample's entries repeated over several windows: every entry comes
// whole, whatever the blocks; and a cut, a spoilt byte or junk between
// entries, near where one window ends and the next begins, gives every
// entry before the fault.
TEST(JsonOmmReader, AFileOfManyWindowsGivesEveryEntryBeforeAFault) {
  const std::string sample = readFile(examplePath("amateur-sample.json"));
  const std::string entries = sample.substr(1, sample.rfind('}'));  // from the first '{' to the last '}'
  std::string json = "[";
  std::size_t copies = 0;
  for (; json.size() < 3 * kJsonWindowBytes; ++copies) json += (copies == 0 ? "" : ",\r\n") + entries;
  json += "]\r\n";
  const ReadResult once = readJson(sample);
  ASSERT_EQ(once.entries.size(), 35u);
  for (const std::size_t block : {std::size_t{7}, std::size_t{65536}, std::size_t{1} << 20}) {
    SCOPED_TRACE("in blocks of " + std::to_string(block));
    const ReadResult read = readJson(json, block);
    ASSERT_EQ(read.error, 0);
    ASSERT_EQ(read.entries.size(), 35 * copies);
    for (std::size_t i = 0; i < read.entries.size(); ++i) ASSERT_EQ(read.entries[i], once.entries[i % 35]);
  }
  const std::vector<std::size_t> ends = entryEnds(json);
  for (std::size_t window = 1; window <= 3; ++window) {
    const std::size_t boundary = window * kJsonWindowBytes;
    for (const std::size_t end : ends) {
      if (end + 2000 < boundary || end > boundary + 2000) continue;
      for (const std::size_t at : {end - 1, end, end + 1}) {
        for (const char* fault : {"cut", "spoilt", "junk"}) {
          std::string bytes = json;
          if (fault == std::string("cut")) bytes.resize(at);
          if (fault == std::string("spoilt")) bytes[at] = '\xFF';
          if (fault == std::string("junk")) bytes[at] = 'x';
          SCOPED_TRACE(std::string(fault) + " at " + std::to_string(at));
          const ReadResult read = readJson(bytes);
          ASSERT_EQ(read.error, kInputPastEnd);
          ASSERT_EQ(read.entries.size(), entriesEndedBefore(ends, at));
        }
      }
    }
  }
}

// Entries taken whole and read later, waiting a few at a time and read with
// two makings in turn, are the entries that nextEntry gives, and a fault
// comes after the same entries: the sample cut or spoilt anywhere, the
// malformed documents, entries about 2 KiB long on either side of what is
// taken whole, escapes in keys and strings, and entries of either kind
// around a fault.
TEST(JsonOmmReader, EntriesTakenAndReadLaterAreTheEntriesAsRead) {
  const std::string sample = readFile(examplePath("amateur-sample.json"));
  std::vector<std::string> documents = {sample};
  const std::vector<std::size_t> ends = entryEnds(sample);
  for (const std::size_t at : faultPlaces(ends, sample.rfind(']'))) {
    documents.push_back(sample.substr(0, at));
    for (const char spoil : {'\xFF', '"', '\\', '}'}) {
      std::string spoilt = sample;
      spoilt[at] = spoil;
      documents.push_back(spoilt);
    }
  }
  for (const MalformedCase& c : malformedCases()) documents.push_back(c.json);
  // Entries from 2,000 to 2,100 bytes long, a name with escapes, an ignored
  // key with one, a fault after each.
  std::string longEntries = "[";
  for (std::size_t length = 2000; length <= 2100; ++length) {
    const std::string around =
        R"({"OBJECT_NAME":"A\u00e9\"\\/","NORAD\u005fCAT_ID":)" + std::to_string(length) + R"(,"CO\nMMENT":""})";
    longEntries += (length == 2000 ? "" : ",") + around.substr(0, around.size() - 2) +
                   std::string(length - around.size(), 'c') + "\"}";
  }
  documents.push_back(longEntries + "]");
  // A long entry read at once, with fewer keys than the taken one before it.
  documents.push_back(R"([{"OBJECT_NAME":"A","NORAD_CAT_ID":1,"EPOCH":"E"},{"COMMENT":")" + std::string(3000, 'c') +
                      R"(","OBJECT_NAME":"B"},{"EPOCH":"F"}])");
  for (const char* fault : {"]", ",{\"X\":01}]", ",{\"X\"}]", ",{\\}]", "] x"})
    documents.push_back(longEntries + fault);
  constexpr int kMost = 100000;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // In small blocks too, for every tenth document.
    for (const std::size_t block : {std::size_t{65536}, std::size_t{7}}) {
      if (block == 7 && i % 10 != 0) continue;
      const std::string read = testing::entriesOf(makeJsonOmmReader, documents[i], block, kMost);
      // One waiting or three, and every entry read before any is shown.
      for (const std::size_t lag : {std::size_t{1} + 2 * (i % 2), std::size_t{1000}}) {
        SCOPED_TRACE("document " + std::to_string(i) + " (" + documents[i].substr(0, 60) + "), blocks of " +
                     std::to_string(block) + ", " + std::to_string(lag) + " waiting");
        ASSERT_EQ(testing::takenEntriesOf(makeJsonOmmReader, documents[i], block, lag, kMost).shown, read);
      }
    }
  }
  // The sample's entries are all taken; of the long ones, some are and
  // some are read at once.
  EXPECT_EQ(testing::takenEntriesOf(makeJsonOmmReader, sample, 65536, 3, kMost).taken, 35u);
  const testing::TakenEntries longRead = testing::takenEntriesOf(makeJsonOmmReader, longEntries + "]", 65536, 3, kMost);
  EXPECT_TRUE(longRead.shown.starts_with("OBJECT_NAME=A\xC3\xA9\"\\/;NORAD_CAT_ID=2000;\n"))
      << longRead.shown.substr(0, 80);
  EXPECT_TRUE(longRead.shown.ends_with("OBJECT_NAME=A\xC3\xA9\"\\/;NORAD_CAT_ID=2100;\n$"));
  EXPECT_GT(longRead.taken, 0u);
  EXPECT_LT(longRead.taken, 101u);
}

}  // namespace
}  // namespace tleconv
