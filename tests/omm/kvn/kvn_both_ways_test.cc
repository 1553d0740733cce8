// The KVN reader takes its common lines by a shortcut; the general steps
// alone (makeKvnOmmReaderInSteps) must give every entry the same, whatever
// the file, wherever it is cut and whatever its blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "omm/block_byte_source.h"
#include "omm/kvn/omm_kvn_reader.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::entriesOf;
using ::tleconv::testing::readFile;

using MakeReader = std::unique_ptr<OmmReader> (*)(ByteSource&);

// Every entry of the samples, however many.
constexpr int kMostEntries = 100'000;

// The block sizes tried: every one to 200, those around the line heads'
// 32 bytes and the line ends' 64, and some large ones.
std::vector<std::size_t> blockSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 200; ++size) sizes.push_back(size);
  for (std::size_t size : {255, 256, 257, 511, 512, 1000, 4096, 65536, 1 << 20}) sizes.push_back(size);
  return sizes;
}

// Reads `text` both ways in blocks of every size, and compares each with
// the general steps' reading of the whole text in one block.
void expectSameBothWays(const std::string& what, const std::string& text,
                        const std::vector<std::size_t>& sizes = blockSizes()) {
  const std::string expected = entriesOf(makeKvnOmmReaderInSteps, text, text.size() + 1, kMostEntries);
  for (const std::size_t size : sizes) {
    ASSERT_EQ(entriesOf(makeKvnOmmReader, text, size, kMostEntries), expected)
        << what << ", with the shortcut in blocks of " << size;
    ASSERT_EQ(entriesOf(makeKvnOmmReaderInSteps, text, size, kMostEntries), expected)
        << what << ", by the general steps in blocks of " << size;
  }
}

std::vector<std::string> sampleFiles() {
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(TLECONV_EXAMPLES_DIR)) {
    if (item.path().extension() == ".kvn") files.push_back(item.path().string());
  }
  return files;
}

TEST(KvnBothWays, EverySampleInBlocksOfEverySize) {
  const std::vector<std::string> files = sampleFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    const std::string text = readFile(file);
    // The shortcut must have taken lines, or the comparison proves nothing.
    ASSERT_GT(std::count(text.begin(), text.end(), '\n'), 100) << file;
    expectSameBothWays(file, text);
  }
}

// Every cut of a sample, as a file cut short: the last message, torn
// anywhere, gives the same (incomplete, or cut) entry both ways.
TEST(KvnBothWays, EveryCutOfASample) {
  for (const std::string& file : sampleFiles()) {
    const std::string text = readFile(file);
    // The first messages cut at every byte, the rest at every fifth.
    for (std::size_t cut = 0; cut <= text.size(); cut += cut < 2500 ? 1 : 5) {
      expectSameBothWays(file + " cut at " + std::to_string(cut), text.substr(0, cut), {7, 64, 65536});
    }
  }
}

// A catalog as a provider writes it, with what files do to it: each
// message's keys in the first one's order mostly; line ends of one kind or
// mixed; blanks around the "="; units; comments and blank lines; keys out
// of order, missing or repeated; values with blanks at their ends, empty
// or longer than kept; a line without "=".
std::string generatedCatalog(unsigned seed, int messages) {
  std::mt19937 random(seed);
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  const int style = static_cast<int>(seed % 4);  // LF, CR LF, lone CR, mixed
  const auto lineEnd = [&] {
    const int kind = style == 3 ? static_cast<int>(random() % 3) : style;
    return kind == 0 ? std::string("\n") : kind == 1 ? std::string("\r\n") : std::string("\r");
  };
  std::string text;
  for (int m = 0; m < messages; ++m) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"CCSDS_OMM_VERS", "2.0"},
        {"CREATION_DATE", "2026-12-20T10:16:08"},
        {"ORIGINATOR", "CELESTRAK"},
        {"", ""},
        {"OBJECT_NAME", chance(10) ? "NOAA " + digits(2) + " [+]" : "SAT " + digits(5)},
        {"OBJECT_ID", "19" + digits(2) + "-" + digits(3) + "A"},
        {"CENTER_NAME", "EARTH"},
        {"REF_FRAME", "TEME"},
        {"TIME_SYSTEM", "UTC"},
        {"MEAN_ELEMENT_THEORY", "SGP4"},
        {"EPOCH", "20" + digits(2) + "-0" + std::to_string(1 + random() % 9) + "-1" + digits(1) + "T1" + digits(1) +
                      ":" + std::to_string(random() % 6) + digits(1) + ":3" + digits(1) + "." + digits(6)},
        {"MEAN_MOTION", "1" + digits(1) + "." + digits(8) + (chance(10) ? " [rev/day]" : "")},
        {"ECCENTRICITY", "." + digits(7)},
        {"INCLINATION", digits(2) + "." + digits(4) + (chance(10) ? "[deg]" : "")},
        {"RA_OF_ASC_NODE", digits(3) + "." + digits(4)},
        {"ARG_OF_PERICENTER", digits(2) + "." + digits(4)},
        {"MEAN_ANOMALY", digits(3) + "." + digits(4)},
        {"EPHEMERIS_TYPE", "0"},
        {"CLASSIFICATION_TYPE", "U"},
        {"NORAD_CAT_ID", digits(5)},
        {"ELEMENT_SET_NO", digits(3)},
        {"REV_AT_EPOCH", digits(5)},
        {"BSTAR", (chance(50) ? "-" : "") + digits(1) + "." + digits(4) + "E-0" + digits(1)},
        {"MEAN_MOTION_DOT", (chance(50) ? "-." : ".") + digits(8)},
        {"MEAN_MOTION_DDOT", "0"},
    };
    if (m > 0) {
      if (chance(5)) std::swap(lines[4 + random() % 20], lines[4 + random() % 20]);
      if (chance(3)) lines.erase(lines.begin() + 4 + static_cast<long>(random() % 20));
      if (chance(3)) lines.insert(lines.begin() + 5, lines[5]);
      if (chance(3)) lines.insert(lines.begin() + 6, {"COMMENT", "a comment = not a value"});
      if (chance(3)) lines.insert(lines.begin() + 6, {"USER_DEFINED_X", digits(3)});
      if (chance(3)) lines[11].second = " " + lines[11].second;
      if (chance(3)) lines[12].second += "  ";
      if (chance(2)) lines[13].second = "";
      if (chance(1)) lines[4].second = std::string(70'000 + random() % 1000, 'N');
      if (chance(1)) lines[5].second = std::string(100 + random() % 200, '7');
    }
    for (const auto& [key, value] : lines) {
      if (key.empty()) {
        text += lineEnd();
        continue;
      }
      const bool odd = m > 0 && chance(2);
      text += (odd && chance(50) ? "  " : "") + key + (odd ? "\t=" : " = ") + value + lineEnd();
    }
    if (chance(10)) text += lineEnd();
  }
  if (seed % 5 == 0) text += "NOT A KEY LINE" + lineEnd() + "CCSDS_OMM_VERS = 2.0" + lineEnd();
  return text;
}

TEST(KvnBothWays, GeneratedCatalogsInBlocksOfEverySize) {
  for (unsigned seed = 0; seed < 12; ++seed) {
    const std::string text = generatedCatalog(seed, 60);
    expectSameBothWays("catalog " + std::to_string(seed), text);
  }
  // A larger one in the reader's own block sizes.
  const std::string large = generatedCatalog(101, 3000);
  expectSameBothWays("catalog of 3000 messages", large, {4093, 65536, 1 << 20});
}

TEST(KvnBothWays, EveryCutOfAGeneratedCatalog) {
  const std::string text = generatedCatalog(7, 6);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    expectSameBothWays("cut at " + std::to_string(cut), text.substr(0, cut), {1, 7, 64, 65536});
  }
}

}  // namespace
}  // namespace tleconv
