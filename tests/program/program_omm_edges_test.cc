// OMM files at their edges through the built program, without a terminal:
// faults after whole entries, values that round to zero, the files' kinds
// and KVN messages, each judged by the records AMSAT.ITK holds and what the
// screen's last row says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace tleconv::testing
