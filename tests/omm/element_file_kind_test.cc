/*
 * Checks how a file's kind is told from its first bytes, and how long a leading UTF-8 byte order
 * mark is. A table pairs heads with the kinds expected of them, and one loop runs each row as if
 * its head were the whole file. A separate test then varies the flag that says whether the data
 * end with the head. A head that fits no other kind is kTwoLine, so many rows are near misses that
 * must land there.
 */
#include "omm/element_file_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace tleconv {
namespace {

using Kind = ElementFileKind;

struct KindCase {
  const char* what;
  // Built from a literal up to its first zero byte, so a row with one inside would be tested as a
  // shorter head.
  std::string head;
  Kind kind;
};

// An opening bracket alone does not make JSON, since a satellite's name may start with one: "[ ]"
// is kJson, but "[+] NOAA 19" is kTwoLine.
const KindCase kKindCases[] = {
    // CSV: the first line names the three columns, quoted or not, anywhere.
    {"CelesTrak's header", "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,NORAD_CAT_ID\r\nAO-27,", Kind::kCsv},
    {"Space-Track's quoted header", "\"CCSDS_OMM_VERS\",\"EPOCH\",\"MEAN_MOTION\",\"NORAD_CAT_ID\"\n", Kind::kCsv},
    {"columns in any order", "NORAD_CAT_ID,MEAN_MOTION,X,EPOCH\n", Kind::kCsv},
    {"blanks around the names", "EPOCH , MEAN_MOTION,\tNORAD_CAT_ID \r\n", Kind::kCsv},
    {"after blank lines", "\r\n\r\n  EPOCH,MEAN_MOTION,NORAD_CAT_ID\r\n", Kind::kCsv},
    {"a header that ends with the data", "EPOCH,MEAN_MOTION,NORAD_CAT_ID", Kind::kCsv},
    {"a column missing", "EPOCH,MEAN_MOTION,OBJECT_NAME\r\n", Kind::kTwoLine},
    {"names in lower case", "epoch,mean_motion,norad_cat_id\r\n", Kind::kTwoLine},
    {"the names on the second line", "NAMES\r\nEPOCH,MEAN_MOTION,NORAD_CAT_ID\r\n", Kind::kTwoLine},
    {"an unclosed quote", "\"EPOCH,MEAN_MOTION,NORAD_CAT_ID\r\n", Kind::kTwoLine},
    // KVN.
    {"KVN", "CCSDS_OMM_VERS = 2.0\r\nCREATION_DATE = 2026-12-20\r\n", Kind::kKvn},
    {"KVN without blanks", "CCSDS_OMM_VERS=3.0\n", Kind::kKvn},
    {"KVN with a tab", "CCSDS_OMM_VERS\t= 2.0\n", Kind::kKvn},
    {"another key first", "COMMENT x\r\nCCSDS_OMM_VERS = 2.0\r\n", Kind::kTwoLine},
    {"the key without =", "CCSDS_OMM_VERS 2.0\r\n", Kind::kTwoLine},
    // JSON.
    {"an array", "[{\"OBJECT_NAME\":\"AO-27\"", Kind::kJson},
    {"an array over lines", "[\r\n  {\r\n    \"OBJECT_NAME\"", Kind::kJson},
    {"an empty array", "[ ]\r\n", Kind::kJson},
    {"one object", "{\"OBJECT_NAME\":\"AO-27\"}", Kind::kJson},
    {"one object over lines", "{\n  \"OBJECT_NAME\": \"AO-27\"\n}", Kind::kJson},
    {"a name in brackets", "[+] NOAA 19\r\n1 33591U", Kind::kTwoLine},
    {"a name starting with [", "[B]ISS\r\n", Kind::kTwoLine},
    {"a name starting with {", "{ISS}\r\n", Kind::kTwoLine},
    // XML.
    {"ndm", "<ndm><omm>", Kind::kXml},
    {"a single omm", "<omm id=\"x\">", Kind::kXml},
    {"after a declaration and comments",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made today -->\r\n<ndm xmlns:xsi=\"x\">", Kind::kXml},
    {"a DOCTYPE before ndm", "<?xml version=\"1.0\"?><!DOCTYPE ndm [<!ENTITY a \"b\">]><ndm>", Kind::kMalformedXml},
    {"a DOCTYPE before omm", "<!DOCTYPE omm SYSTEM \"http://x/omm.dtd\"><omm>", Kind::kMalformedXml},
    // A DOCTYPE is never read past its name: one that names ndm or omm makes
    // the document malformed, whatever follows; with any other name the file
    // is no OMM file, whatever its root (which would lie behind the DTD).
    {"a DOCTYPE of ndm without a subset", "<!DOCTYPE ndm>\n<ndm>", Kind::kMalformedXml},
    {"a DOCTYPE of ndm on the next line", "<!DOCTYPE\r\n\tndm\r\n[]><ndm>", Kind::kMalformedXml},
    {"a DOCTYPE of omm, its subset without a blank before it", "<!DOCTYPE omm[<!ENTITY a \"b\">]><omm>",
     Kind::kMalformedXml},
    {"a DOCTYPE of another name before ndm",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;\">]>\n<ndm>&lol2;</ndm>",
     Kind::kTwoLine},
    {"a DOCTYPE of a name that only begins with ndm", "<!DOCTYPE ndmx><ndm>", Kind::kTwoLine},
    {"a DOCTYPE of NDM in capitals", "<!DOCTYPE NDM><ndm>", Kind::kTwoLine},
    {"a web page", "<!DOCTYPE html>\r\n<html><body><pre>\r\nISS (ZARYA)\r\n", Kind::kTwoLine},
    {"a bare web page", "<html>\r\n<pre>\r\n", Kind::kTwoLine},
    {"a root whose name only begins with ndm", "<ndmx>", Kind::kTwoLine},
    {"an unclosed comment", "<!-- ISS (ZARYA)\r\n1 25544U", Kind::kTwoLine},
    // Everything else.
    {"a three-line file", "ISS (ZARYA)\r\n1 25544U 98067A   08264.51782528", Kind::kTwoLine},
    {"junk", "\x01\x02\xFF garbage\r\n", Kind::kTwoLine},
    {"nothing", "", Kind::kTwoLine},
    {"only line ends", "\r\n\r\n", Kind::kTwoLine},
};

TEST(ElementFileKind, IsToldByTheFirstBytesInTheirOrder) {
  for (const auto& c : kKindCases) {
    // All rows fail at the same EXPECT_EQ and the loop goes on after a failure, so this label is
    // what tells them apart.
    SCOPED_TRACE(c.what);
    // With true the end of the head also ends its line, which the header row without a line end
    // needs to be kCsv.
    EXPECT_EQ(elementFileKind(c.head, true), c.kind);
  }
}

// A header counts once its line is known to be whole. The same 131 bytes, 31 of names and commas
// and 100 of X, are tried with an open end, a line end and the end of the data.
TEST(ElementFileKind, AFirstLineLongerThanTheHeadIsNoCsvHeader) {
  // The names stand in the head, but the line goes on past it.
  const std::string head = "EPOCH,MEAN_MOTION,NORAD_CAT_ID," + std::string(100, 'X');
  // More bytes may follow, so the last column is still open and the three names are not enough.
  EXPECT_EQ(elementFileKind(head, false), Kind::kTwoLine);
  // The line end closes the header inside the head, so it no longer matters that more data may
  // follow.
  EXPECT_EQ(elementFileKind(head + "\r\n", false), Kind::kCsv);
  EXPECT_EQ(elementFileKind(head, true), Kind::kCsv);
}

TEST(ElementFileKind, AByteOrderMarkIsThreeBytesAtTheStart) {
  // The literal is split because a hex escape takes in every hex digit after it: a name starting
  // with A to F would otherwise change the last byte.
  EXPECT_EQ(byteOrderMarkLength("\xEF\xBB\xBF" "ISS"), 3u);
  // Two of the three bytes count as 0, not 2, so a partial mark stays part of the text.
  EXPECT_EQ(byteOrderMarkLength("\xEF\xBB" "ISS"), 0u);
  EXPECT_EQ(byteOrderMarkLength(" \xEF\xBB\xBF"), 0u);
  EXPECT_EQ(byteOrderMarkLength(""), 0u);
}

}  // namespace
}  // namespace tleconv
