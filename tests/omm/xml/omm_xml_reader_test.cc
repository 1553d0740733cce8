#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "omm/block_byte_source.h"
#include "omm/xml/omm_xml_reader.h"
#include "omm/omm_sample.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::examplePath;
using testing::field;
using testing::readFile;
using testing::ReadResult;

// With `pieces`, the reader cuts its document into pieces of that size:
// 1 cuts after every `</omm>`.
ReadResult readXml(std::string bytes, std::size_t block = 65536, std::size_t pieces = 0) {
  if (pieces == 0) return testing::readAllEntries(makeXmlOmmReader, std::move(bytes), block);
  return testing::readAllEntries([&](ByteSource& source) { return makeXmlOmmReaderInPieces(source, pieces); },
                                 std::move(bytes), block);
}

// The piece sizes every case is read with: the reader's own, and a cut
// after every entry.
constexpr std::size_t kPieces[] = {0, 1};

// One omm element around the given sections' contents.
std::string omm(const std::string& metadata, const std::string& meanElements = "",
                const std::string& tleParameters = "") {
  return "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\"><header><CREATION_DATE/></header><body><segment>"
         "<metadata>" + metadata + "</metadata><data><meanElements>" + meanElements +
         "</meanElements><tleParameters>" + tleParameters + "</tleParameters></data></segment></body></omm>";
}

std::string ndm(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
         content + "\n</ndm>\n";
}

std::string named(const std::string& name) { return omm("<OBJECT_NAME>" + name + "</OBJECT_NAME>"); }

TEST(XmlOmmReader, TheSampleGivesItsSetsInAnyBlocks) {
  const std::string bytes = readFile(examplePath("amateur-sample.xml")) + "\r\n\r\n";
  for (const std::size_t pieces : kPieces) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
      SCOPED_TRACE("blocks of " + std::to_string(block) + ", pieces of " + std::to_string(pieces));
      testing::expectSampleEntries(readXml(bytes, block, pieces));
    }
  }
}

TEST(XmlOmmReader, TextsKeepTheirSpelling) {
  const ReadResult read = readXml(readFile(examplePath("amateur-sample.xml")));
  ASSERT_EQ(read.entries.size(), 35u);
  EXPECT_EQ(field(read.entries[0], OmmField::kEccentricity), "9.468E-4");
  EXPECT_EQ(field(read.entries[0], OmmField::kArgOfPericenter), "1.069638E+02");
  EXPECT_EQ(field(read.entries[0], OmmField::kMeanMotionDot), "-0.00000014");
  EXPECT_EQ(field(read.entries[3], OmmField::kObjectName), "CAS-2T & KS-1Q");
}

// A document and the text one field of its first entry gets ("" when it is
// missing).
struct ValueCase {
  std::string xml;
  OmmField field;
  std::string expected;
};

std::vector<ValueCase> valueCases() {
  const std::string satellite = "<OBJECT_NAME>AO-7</OBJECT_NAME>";
  return {
      {ndm(named("AO-7")), OmmField::kObjectName, "AO-7"},
      {ndm(omm("", "<MEAN_MOTION>12.53</MEAN_MOTION>")), OmmField::kMeanMotion, "12.53"},
      {ndm(omm("", "", "<NORAD_CAT_ID>7530</NORAD_CAT_ID>")), OmmField::kNoradCatId, "7530"},
      // Each value is read in its own section only, as a child of it.
      {ndm(omm("<NORAD_CAT_ID>7530</NORAD_CAT_ID>")), OmmField::kNoradCatId, ""},
      {ndm(omm("", "<OBJECT_NAME>AO-7</OBJECT_NAME>")), OmmField::kObjectName, ""},
      {ndm(omm("<x><OBJECT_NAME>AO-7</OBJECT_NAME></x>")), OmmField::kObjectName, ""},
      {ndm("<omm><OBJECT_NAME>AO-7</OBJECT_NAME></omm>"), OmmField::kObjectName, ""},
      // An element of a value's name one level deeper changes nothing.
      {ndm(omm(satellite + "<x><OBJECT_NAME>X</OBJECT_NAME></x>")), OmmField::kObjectName, "AO-7"},
      {ndm(omm("", "<MEAN_MOTION>12.53</MEAN_MOTION><x><MEAN_MOTION>1</MEAN_MOTION></x>")), OmmField::kMeanMotion,
       "12.53"},
      {ndm(omm("<OBJECT_NAME>A<OBJECT_NAME>X</OBJECT_NAME>B</OBJECT_NAME>")), OmmField::kObjectName, "AB"},
      // Wherever the section stands in the omm.
      {ndm("<omm><metadata>" + satellite + "</metadata></omm>"), OmmField::kObjectName, "AO-7"},
      // Names match as spelled.
      {ndm(omm("<object_name>AO-7</object_name>")), OmmField::kObjectName, ""},
      {ndm("<omm><METADATA>" + satellite + "</METADATA></omm>"), OmmField::kObjectName, ""},
      // Empty and missing.
      {ndm(omm("<OBJECT_NAME/>")), OmmField::kObjectName, ""},
      {ndm(omm("<OBJECT_NAME></OBJECT_NAME>")), OmmField::kObjectName, ""},
      {ndm(omm("<OBJECT_ID>1974-089B</OBJECT_ID>")), OmmField::kObjectName, ""},
      // Text as the file means it: references, CDATA, comments between
      // pieces; blanks kept; the text of elements inside a value not.
      {ndm(named("RS-44 &amp; BREEZE-KM R/B &#x41;&#66;&lt;&gt;&quot;&apos;")), OmmField::kObjectName,
       "RS-44 & BREEZE-KM R/B AB<>\"'"},
      {ndm(named("<![CDATA[A & <B>]]>")), OmmField::kObjectName, "A & <B>"},
      {ndm(omm("", "<MEAN_MOTION>12.<!-- digits -->53</MEAN_MOTION>")), OmmField::kMeanMotion, "12.53"},
      {ndm(omm("", "<MEAN_MOTION> 12.53\n</MEAN_MOTION>")), OmmField::kMeanMotion, " 12.53\n"},
      {ndm(named("A<b>x</b>B")), OmmField::kObjectName, "AB"},
      {ndm(named("NOAA 19 [+] \xC3\xA9")), OmmField::kObjectName, "NOAA 19 [+] \xC3\xA9"},
      // A value given twice keeps its last text.
      {ndm(omm("<OBJECT_NAME>FIRST</OBJECT_NAME><OBJECT_NAME>LAST</OBJECT_NAME>")), OmmField::kObjectName, "LAST"},
      {ndm(omm("<OBJECT_NAME>FIRST</OBJECT_NAME><OBJECT_NAME/>")), OmmField::kObjectName, ""},
      // Namespaces and attributes change nothing.
      {"<ndm xmlns=\"urn:ccsds:recommendation:navigation:schema:ndmxml\">" + named("AO-7") + "</ndm>",
       OmmField::kObjectName, "AO-7"},
      {ndm("<omm a=\"1\"><body b=\"2\"><segment><metadata><OBJECT_NAME units=\"none\">AO-7</OBJECT_NAME>"
           "</metadata></segment></body></omm>"),
       OmmField::kObjectName, "AO-7"},
      // Another encoding is read as what it declares.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><omm><metadata><OBJECT_NAME>\xE9</OBJECT_NAME></metadata></omm>",
       OmmField::kObjectName, "\xC3\xA9"},
  };
}

TEST(XmlOmmReader, ValuesAreTheTextsOfTheirElementsInTheirSections) {
  for (const ValueCase& c : valueCases()) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{65536}}) {
      SCOPED_TRACE(c.xml + " in blocks of " + std::to_string(block));
      const ReadResult read = readXml(c.xml, block, block == 1 ? 1 : 0);
      EXPECT_EQ(read.error, 0);
      ASSERT_EQ(read.entries.size(), 1u);
      EXPECT_EQ(field(read.entries[0], c.field), c.expected);
    }
  }
}

TEST(XmlOmmReader, AValueOfAnyLengthIsKeptUpToItsBoundThenMarkedCut) {
  const std::size_t bound = 64 * 1024;
  struct LengthCase {
    std::size_t length;
    bool cut;
  };
  const LengthCase cases[] = {{10000, false}, {bound, false}, {bound + 1, true}, {200000, true}};
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes");
    const std::string name(c.length, 'N');
    const std::string digits = "0." + std::string(c.length - 3, '0') + "1";
    testing::BlockByteSource source(ndm(omm("<OBJECT_NAME>" + name + "</OBJECT_NAME>",
                                            "<ECCENTRICITY>" + digits + "</ECCENTRICITY>")),
                                    4096);
    const auto reader = makeXmlOmmReader(source);
    OmmEntry entry;
    ASSERT_TRUE(reader->nextEntry(entry));
    EXPECT_EQ(entry.get(OmmField::kObjectName), name.substr(0, bound));
    EXPECT_EQ(entry.isCut(OmmField::kObjectName), c.cut);
    EXPECT_EQ(entry.get(OmmField::kEccentricity), digits.substr(0, bound));
    EXPECT_EQ(entry.isCut(OmmField::kEccentricity), c.cut);
    EXPECT_FALSE(reader->nextEntry(entry));
  }
}

// Expat holds an unfinished token whole: more than 4 MiB from one tag to
// the next is refused, at the end of the block where it passes the bound,
// after the entries before it.
TEST(XmlOmmReader, MoreThanTheBoundBetweenTwoTagsIsMalformed) {
  const std::size_t bound = 4 * 1024 * 1024;
  const std::size_t over = bound + 2 * 65536;
  const std::string two = named("A") + named("B");
  struct TokenCase {
    const char* what;
    std::string xml;
    std::size_t entries;
    int error;
  };
  const TokenCase cases[] = {
      {"an attribute", ndm(two + "<omm a=\"" + std::string(over, 'a') + "\"/>"), 2, kInputPastEnd},
      {"an attribute never closed", ndm(two + "<omm a=\"" + std::string(over, 'a')), 2, kInputPastEnd},
      {"a value's text", ndm(two + named(std::string(over, 'N'))), 2, kInputPastEnd},
      {"a text outside values", ndm(two + "<omm>" + std::string(over, 't') + "</omm>"), 2, kInputPastEnd},
      {"blanks", ndm(two + std::string(over, ' ') + named("C")), 2, kInputPastEnd},
      {"a comment", ndm(two + "<!--" + std::string(over, 'c') + "-->"), 2, kInputPastEnd},
      {"a document of blanks", std::string(over, ' ') + ndm(two), 0, kInputPastEnd},
      // Up to the bound, a long token is read.
      {"an attribute within the bound", ndm(two + "<omm a=\"" + std::string(bound - 100, 'a') + "\"/>"), 3, 0},
      {"a text within the bound", ndm(two + named(std::string(bound - 100, 'N'))), 3, 0},
  };
  for (const TokenCase& c : cases) {
    for (const std::size_t pieces : kPieces) {
      SCOPED_TRACE(c.what + std::string(", pieces of ") + std::to_string(pieces));
      const ReadResult read = readXml(c.xml, 65536, pieces);
      EXPECT_EQ(read.error, c.error);
      EXPECT_EQ(read.entries.size(), c.entries);
    }
  }
}

// A document that is well formed, and how many entries it has.
struct ShapeCase {
  std::string xml;
  std::size_t entries;
};

TEST(XmlOmmReader, AnNdmOfOmmsOrOneOmm) {
  const ShapeCase cases[] = {
      {ndm(""), 0},
      {"<ndm/>", 0},
      {ndm(named("A")), 1},
      {ndm(named("A") + named("B") + named("C")), 3},
      {named("ONE"), 1},
      {"<omm/>", 1},
      {"<?xml version=\"1.0\"?>\r\n<!-- element sets -->\r\n" + named("ONE") + "\r\n<!-- end -->\r\n\r\n", 1},
      // Other messages of an ndm are no entries, nor an omm within one.
      {ndm("<opm><metadata><OBJECT_NAME>X</OBJECT_NAME></metadata></opm>" + named("A") + "<oem>" + named("B") +
           "</oem>"),
       1},
  };
  for (const ShapeCase& c : cases) {
    for (const std::size_t pieces : kPieces) {
      SCOPED_TRACE(c.xml + ", pieces of " + std::to_string(pieces));
      const ReadResult read = readXml(c.xml, 1, pieces);
      EXPECT_EQ(read.error, 0);
      EXPECT_EQ(read.entries.size(), c.entries);
    }
  }
}

// A malformed document, and how many entries come before its fault.
struct MalformedCase {
  std::string xml;
  std::size_t entriesBefore;
};

std::string laughs() {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE ndm [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) xml += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    xml += "\">\n";
  }
  return xml + "]>\n<ndm>" + named("&lol9;") + "</ndm>\n";
}

std::string nest(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  for (int i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

std::vector<MalformedCase> malformedCases() {
  const std::string two = named("A") + named("B");
  return {
      // Cut short.
      {ndm(two).substr(0, ndm(two).rfind("</ndm>")), 2},
      {ndm(two).substr(0, ndm(two).rfind("</omm>") + 3), 1},
      {ndm(two).substr(0, ndm(two).find(">B<") + 2), 1},
      {"<ndm", 0},
      {"<?xml version=\"1.0\"?>", 0},
      // Broken.
      {ndm(named("A") + named("B</OBJECT_NAME></metadata><x>")), 1},
      {ndm(named("A") + named("B &undefined;")), 1},
      {ndm(named("A") + named("B & C")), 1},
      {ndm(named("A") + "<omm x=1/>"), 1},
      {ndm(named("A") + named("\xE9")), 1},
      {ndm(named("A") + named("\xED\xA0\x80")), 1},
      {ndm(named("A") + named("\x01")), 1},
      // A document type declaration, whatever it holds.
      {"<!DOCTYPE ndm>" + ndm(named("A")), 0},
      {"<?xml version=\"1.0\"?><!DOCTYPE ndm SYSTEM \"http://example.invalid/ndm.dtd\"><ndm>" + named("A") + "</ndm>",
       0},
      {"<!DOCTYPE ndm [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><ndm>" + named("&secret;") + "</ndm>", 0},
      {laughs(), 0},
      // The wrong root, or something after it.
      {"<opm>" + named("A") + "</opm>", 0},
      {"<ndm:ndm xmlns:ndm=\"urn:x\">" + named("A") + "</ndm:ndm>", 0},
      {"<OMM/>", 0},
      {ndm(named("A")) + "<ndm/>", 1},
      {named("A") + named("B"), 1},
      {ndm(named("A")) + "junk", 1},
      // Nesting no OMM file has.
      {ndm(named("A") + "<omm>" + nest(2000) + "</omm>"), 1},
  };
}

TEST(XmlOmmReader, AMalformedDocumentGivesTheEntriesBeforeItsFaultThenRaises62) {
  for (const MalformedCase& c : malformedCases()) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{65536}}) {
      SCOPED_TRACE(c.xml.substr(0, 120) + " in blocks of " + std::to_string(block));
      const ReadResult read = readXml(c.xml, block, block == 1 ? 1 : 0);
      EXPECT_EQ(read.error, kInputPastEnd);
      EXPECT_EQ(read.entries.size(), c.entriesBefore);
    }
  }
}

// A source that fails after some bytes, as a read error of the file does.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::string bytes, std::size_t block) : bytes_(std::move(bytes)), block_(block) {}
  std::string_view nextBytes() override {
    if (at_ >= bytes_.size()) raiseError(kMediumError);
    const std::string_view next = std::string_view(bytes_).substr(at_, block_);
    at_ += next.size();
    return next;
  }

 private:
  std::string bytes_;
  std::size_t block_;
  std::size_t at_ = 0;
};

// The entries a reader gives until an error ends it, and that error's number.
struct UntilError {
  int entries = 0;
  int error = 0;
};

UntilError readUntilError(OmmReader& reader) {
  UntilError read;
  OmmEntry entry;
  read.error = testing::raisedNumber([&] {
    while (reader.nextEntry(entry)) ++read.entries;
  });
  return read;
}

TEST(XmlOmmReader, TheSourcesErrorComesAfterTheEntriesBeforeIt) {
  const std::string xml = readFile(examplePath("amateur-sample.xml"));
  const std::size_t twelfth = xml.find("<OBJECT_NAME>ISS (ZARYA)");
  for (const std::size_t block : {std::size_t{100}, std::size_t{65536}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    FailingSource source(xml.substr(0, twelfth), block);
    const auto reader = block == 100 ? makeXmlOmmReaderInPieces(source, 1) : makeXmlOmmReader(source);
    const UntilError read = readUntilError(*reader);
    EXPECT_EQ(read.entries, 11);
    EXPECT_EQ(read.error, kMediumError);
  }
}

// Expat keeps back what follows a long token until about as much again has
// come; when the source fails instead, every entry it has been given still
// comes, then the source's error as itself (not as a malformed document).
//
// A comment of 2.5 MiB before the first entry: no piece can be cut, and the
// whole document is parsed in one go, the source read on through the
// replay.
TEST(XmlOmmReader, TheSourcesErrorDuringTheReplayComesAfterTheEntriesBeforeIt) {
  const std::string xml = readFile(examplePath("amateur-sample.xml"));
  const std::size_t root = xml.find('>', xml.find("<ndm")) + 1;
  const std::string spoken = xml.substr(0, root) + "<!--" + std::string(5 << 19, 'c') + "-->" + xml.substr(root);
  const std::size_t twelfth = spoken.find("<OBJECT_NAME>ISS (ZARYA)");
  for (const std::size_t block : {std::size_t{4096}, std::size_t{65536}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    ASSERT_EQ(readXml(spoken, block).entries.size(), 35u);
    FailingSource source(spoken.substr(0, twelfth), block);
    const auto reader = makeXmlOmmReader(source);
    const UntilError read = readUntilError(*reader);
    EXPECT_EQ(read.entries, 11);
    EXPECT_EQ(read.error, kMediumError);
  }
}

// A comment a little longer than the 64 KiB a parser is given at once, at
// the start of the last piece, then entries, then the source's error: the
// piece's last part, shorter than what the comment left unparsed, is kept
// back by expat, and its entries still come.
TEST(XmlOmmReader, TheSourcesErrorInTheLastPieceComesAfterItsEntries) {
  const std::string xml = readFile(examplePath("amateur-sample.xml"));
  const std::size_t first = xml.find("<omm");
  const std::string entries = xml.substr(first, xml.rfind("</omm>") + 6 - first);
  std::string head = xml.substr(0, first);
  while (head.size() < 128 * 1024) head += entries;
  // The first piece ends with the first entry that ends past 128 KiB.
  head.resize(head.find("</omm>", 128 * 1024 - 6) + 6);
  for (const std::size_t comment : {std::size_t{66'000}, std::size_t{70'000}, std::size_t{80'000}, std::size_t{100'000}}) {
    const std::string document =
        head + "<!--" + std::string(comment, 'c') + "-->" + entries.substr(0, entries.find("<OBJECT_NAME>ISS"));
    int expected = 0;
    for (std::size_t at = 0; (at = document.find("</omm>", at)) != std::string::npos; ++at) ++expected;
    for (const std::size_t block : {std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE("a comment of " + std::to_string(comment) + " bytes, blocks of " + std::to_string(block));
      FailingSource source(document, block);
      const auto reader = makeXmlOmmReader(source);
      const UntilError read = readUntilError(*reader);
      EXPECT_EQ(read.entries, expected);
      EXPECT_EQ(read.error, kMediumError);
    }
  }
}

TEST(XmlOmmReader, AReaderLeftUnfinishedEndsAtOnce) {
  // Far more entries than the parse runs ahead by.
  std::string xml = "<ndm>";
  for (int i = 0; i < 1000; ++i) xml += named("A");
  for (const std::size_t taken : {0, 1, 500}) {
    testing::BlockByteSource source(xml + "</ndm>", 4096);
    const auto reader = taken == 1 ? makeXmlOmmReaderInPieces(source, 1) : makeXmlOmmReader(source);
    OmmEntry entry;
    for (std::size_t i = 0; i < taken; ++i) ASSERT_TRUE(reader->nextEntry(entry));
  }
}

// The document is cut after a `</omm>`: one that ends no entry of the root,
// or a document that is not read as UTF-8, is read as if it were never cut.
TEST(XmlOmmReader, AnEndTagThatEndsNoEntryIsNoCut) {
  const std::string ab = named("A") + named("B");
  const ShapeCase wellFormed[] = {
      {ndm(named("A") + "<!-- </omm> -->" + named("B")), 2},
      {ndm(named("A") + "<?note </omm>?>" + named("B")), 2},
      {ndm(omm("<OBJECT_NAME><![CDATA[</omm>]]></OBJECT_NAME>") + named("B")), 2},
      {ndm(named("A") + "<oem>" + named("X") + "</oem>" + named("B")), 2},
      {"<omm><metadata><OBJECT_NAME>A</OBJECT_NAME></metadata></omm>", 1},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ndm>" + named("A") + named("\xE9") + "</ndm>", 2},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><ndm>" + ab + "</ndm>", 2},
  };
  for (const ShapeCase& c : wellFormed) {
    SCOPED_TRACE(c.xml);
    const ReadResult whole = readXml(c.xml, 65536, 0);
    const ReadResult cut = readXml(c.xml, 3, 1);
    EXPECT_EQ(cut.error, 0);
    EXPECT_EQ(cut.entries.size(), c.entries);
    EXPECT_EQ(cut.entries, whole.entries);
  }
  // Broken after a cut that was none: the entries before the fault.
  const MalformedCase malformed[] = {
      {ndm(named("A") + "<!-- </omm> --" + named("B")), 1},
      {ndm(named("A") + "<oem>" + named("X") + named("B")), 1},
      {ndm(named("A") + "<x>" + named("B") + "</y>" + named("C")), 1},
  };
  for (const MalformedCase& c : malformed) {
    SCOPED_TRACE(c.xml);
    const ReadResult cut = readXml(c.xml, 3, 1);
    EXPECT_EQ(cut.error, kInputPastEnd);
    EXPECT_EQ(cut.entries.size(), c.entriesBefore);
  }
  // In UTF-16, whose `</omm>` no byte search finds.
  std::string utf16;
  for (const char c : "<ndm>" + ab + "</ndm>") utf16 += std::string{c, '\0'};
  for (const std::size_t pieces : kPieces) {
    const ReadResult read = readXml(utf16, 5, pieces);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.entries.size(), 2u);
  }
}

TEST(XmlOmmReader, NestingWithinTheBoundIsRead) {
  const ReadResult read = readXml(ndm("<omm>" + nest(1000) + "<metadata><OBJECT_NAME>A</OBJECT_NAME></metadata></omm>"));
  EXPECT_EQ(read.error, 0);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(field(read.entries[0], OmmField::kObjectName), "A");
}

// The bound is 1024 levels, the root counted: an element at level 1024 is
// read, one at level 1025 makes the document malformed after the entries
// before it.
TEST(XmlOmmReader, NestingOfExactly1024LevelsIsReadAnd1025IsNot) {
  for (const int levels : {1024, 1025}) {
    // ndm and omm are the first two levels.
    const std::string xml =
        ndm(named("A") + "<omm>" + nest(levels - 2) + "<metadata><OBJECT_NAME>B</OBJECT_NAME></metadata></omm>");
    for (const std::size_t block : {std::size_t{1}, std::size_t{65536}}) {
      for (const std::size_t pieces : kPieces) {
        SCOPED_TRACE(std::to_string(levels) + " levels in blocks of " + std::to_string(block) + ", pieces of " +
                     std::to_string(pieces));
        const ReadResult read = readXml(xml, block, pieces);
        EXPECT_EQ(read.error, levels == 1024 ? 0 : kInputPastEnd);
        EXPECT_EQ(read.entries.size(), levels == 1024 ? 2u : 1u);
      }
    }
  }
}

// The bound is 4 MiB from one tag to the next: a value's text that brings
// its end tag exactly 4,194,304 bytes after its start tag is read, one byte
// more is not. The bound is judged where a block ends, so the end tag stands
// where one does (the document is parsed in one go past its first 2 MiB,
// in blocks that all end at multiples of 4096 bytes).
TEST(XmlOmmReader, ExactlyFourMebibytesBetweenTwoTagsIsReadAndOneByteMoreIsNot) {
  const std::string startTag = "<OBJECT_NAME>";
  for (const std::size_t distance : {std::size_t{4'194'304}, std::size_t{4'194'305}}) {
    std::string xml = ndm(named("A") + named("B") + "<omm><metadata>");
    xml.resize(xml.rfind("\n</ndm>"));
    // The start tag where its end tag, `distance` bytes on, begins a block.
    const std::size_t padding = (65536 - (xml.size() + distance) % 65536) % 65536;
    xml += std::string(padding, ' ') + startTag;
    xml += std::string(distance - startTag.size(), 'N');
    ASSERT_EQ(xml.size() % 65536, 0u);
    xml += "</OBJECT_NAME></metadata></omm>\n</ndm>\n";
    for (const std::size_t block : {std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE(std::to_string(distance) + " bytes between the tags, in blocks of " + std::to_string(block));
      const ReadResult read = readXml(xml, block);
      if (distance == 4'194'304) {
        EXPECT_EQ(read.error, 0);
        ASSERT_EQ(read.entries.size(), 3u);
        EXPECT_EQ(field(read.entries[2], OmmField::kObjectName), std::string(64 * 1024, 'N'));
      } else {
        EXPECT_EQ(read.error, kInputPastEnd);
        EXPECT_EQ(read.entries.size(), 2u);
      }
    }
  }
}

// Cut anywhere, or spoilt by one byte that is not UTF-8, the sample gives
// every entry that ends before the fault, each whole, then raises 62.
TEST(XmlOmmReader, TheSampleCutOrSpoiltAnywhereGivesEveryEntryBeforeTheFault) {
  const std::string xml = readFile(examplePath("amateur-sample.xml"));
  const ReadResult whole = readXml(xml);
  ASSERT_EQ(whole.entries.size(), 35u);
  std::vector<std::size_t> ends;  // the closing '>' of each entry's end tag
  for (std::size_t at = 0; (at = xml.find("</omm>", at)) != std::string::npos; ++at) ends.push_back(at + 5);
  ASSERT_EQ(ends.size(), 35u);
  const std::size_t last = xml.rfind('>');
  for (std::size_t at = 0; at < last; at += 11) {
    for (const bool spoil : {false, true}) {
      std::string bytes = spoil ? xml : xml.substr(0, at);
      if (spoil) bytes[at] = '\xFF';
      SCOPED_TRACE((spoil ? "spoilt at " : "cut at ") + std::to_string(at));
      const ReadResult read = readXml(bytes, 512, at % 2 == 0 ? 0 : 1);
      ASSERT_EQ(read.error, kInputPastEnd);
      std::size_t expected = 0;
      while (expected < ends.size() && ends[expected] < at) ++expected;
      ASSERT_EQ(read.entries.size(), expected);
      for (std::size_t i = 0; i < expected; ++i) ASSERT_EQ(read.entries[i], whole.entries[i]);
    }
  }
}

}  // namespace
}  // namespace tleconv
