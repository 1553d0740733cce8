// A kind that the first bytes settle is the kind of every longer head: a
// stream's kind, told as soon as it is settled, is the one its first block
// would give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "omm/element_file_kind.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

const std::string kExamples = TLECONV_EXAMPLES_DIR;

// For each head of the text settled at its length, every longer head (ended
// there or not) gives its kind. And the text itself settles.
void expectSettledHeadsKeepTheirKind(const std::string& text) {
  const std::size_t last = text.size();
  // The kind of each head, read as part of the data and as all of it.
  std::vector<ElementFileKind> partKinds(last + 1);
  std::vector<ElementFileKind> wholeKinds(last + 1);
  for (std::size_t n = 0; n <= last; ++n) {
    partKinds[n] = elementFileKind(std::string_view(text).substr(0, n), false);
    wholeKinds[n] = elementFileKind(std::string_view(text).substr(0, n), true);
  }
  // From the end back: whether every head from n on gives one kind.
  std::vector<bool> oneKindFrom(last + 1, true);
  oneKindFrom[last] = wholeKinds[last] == partKinds[last];
  for (std::size_t n = last; n-- > 0;) {
    oneKindFrom[n] = oneKindFrom[n + 1] && partKinds[n] == partKinds[n + 1] && wholeKinds[n] == partKinds[n];
  }
  std::size_t firstSettled = last + 1;
  for (std::size_t n = 0; n <= last; ++n) {
    if (!elementFileKindSettled(std::string_view(text).substr(0, n))) continue;
    if (firstSettled > last) firstSettled = n;
    EXPECT_TRUE(oneKindFrom[n]) << "settled after " << n << " bytes: " << testing::showBlanks(text.substr(0, n));
  }
  EXPECT_LE(firstSettled, last) << "never settled: " << text.substr(0, 80);
}

TEST(ElementFileKindSettled, ASettledHeadKeepsItsKindWhateverFollows) {
  const std::vector<std::string> kTexts = {
      // Two-line sets, with and without a name line, blank lines first.
      "ISS (ZARYA)\r\n1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\r\n",
      "1 25544U 98067A   08264.51782528\r\n",
      "\r\n\r\n  \tAO-7\n1 07530U",
      // CSV headers, one of them quoted across a line end, and lines that
      // look like one until their end.
      "OBJECT_NAME,EPOCH,MEAN_MOTION,NORAD_CAT_ID\r\nISS,2020-01-01T00:00:00,15.5,25544\r\n",
      "\"EPOCH\",\"MEAN\nMOTION\",MEAN_MOTION,NORAD_CAT_ID\nx\n",
      "EPOCH,MEAN_MOTION\r\nNORAD_CAT_ID\r\n",
      "EPOCH,MEAN_MOTION,NORAD_CAT_IDX\n",
      // KVN, and texts that begin as it does.
      "CCSDS_OMM_VERS = 2.0\r\nCREATION_DATE = 2020\r\n",
      "CCSDS_OMM_VERS \t = 3.0\n",
      "CCSDS_OMM_VERSION = 2.0\n",
      "CCSDS_OMM\n",
      // JSON, pretty and in one line, and what only begins as it.
      "[\r\n  {\r\n    \"OBJECT_NAME\": \"ISS\"\r\n  }\r\n]\r\n",
      "{\n\n  \"CCSDS_OMM_VERS\": \"2.0\"}\n",
      "[{\"OBJECT_NAME\":\"ISS\",\"EPOCH\":\"2020\"}]\n",
      "[\n\n\n]\n",
      "[1,2]\n",
      // XML: a prolog, comments, a DOCTYPE of the root and of another, a
      // root of another name, and a root name that only begins as ndm.
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made\r\n here -->\r\n<ndm>\r\n<omm>\r\n",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE ndm [<!ENTITY a \"b\">]>\n<ndm/>\n",
      "<!DOCTYPE\n  omm>\n<omm>\n",
      "<!DOCTYPE html>\n<html>\n",
      "<html>\n<ndm>\n",
      "<ndmx>\n",
      "<nd\n",
      "<om>\n",
      "<!-- a -->x\n",
  };
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(testing::showBlanks(text.substr(0, 60)));
    expectSettledHeadsKeepTheirKind(text);
  }
}

TEST(ElementFileKindSettled, EverySampleSettlesAsItsFirstBlockTellsIt) {
  for (const char* name : {"amateur-sample.tle", "amateur-sample.csv", "amateur-sample.json", "amateur-sample.kvn",
                           "amateur-sample.xml", "amateur-sample-spacetrack.csv", "amateur-sample-spacetrack.json",
                           "amateur-sample-alpha5.tle", "amateur-sample-alpha5.json"}) {
    SCOPED_TRACE(name);
    std::string text = testing::readFile(kExamples + "/" + name);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    expectSettledHeadsKeepTheirKind(text.substr(0, 3000));
  }
}

// Nothing settles a head that may still become a CSV header, a KVN start,
// JSON or an OMM document.
TEST(ElementFileKindSettled, AHeadThatMayStillBecomeAnotherKindIsOpen) {
  for (const char* head : {"", " \r\n", "ISS (ZARYA)", "EPOCH,MEAN_MOTION,NORAD", "\"EPOCH\r\n", "CCSDS_OMM_VERS",
                           "CCSDS_OMM_VERS  ", "[\r\n", "{ ", "<", "<?xml ", "<!-", "<!DOCTYPE", "<!DOCTYPE nd", "<nd",
                           "<omm", "<!-->\r\n", "<?xml ?>\n<!-- -->\n<!-- "}) {
    EXPECT_FALSE(elementFileKindSettled(head)) << testing::showBlanks(head);
  }
}

}  // namespace
}  // namespace tleconv
