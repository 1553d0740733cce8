#include "number_text/digit_lanes.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tleconv {
namespace {

// A copy of the text at `alignment` bytes into an allocation that ends
// with it, so that the sanitizers see a read past it.
struct PlacedText {
  PlacedText(std::string_view text, std::size_t alignment)
      : bytes(std::make_unique<char[]>(alignment + text.size())), at(bytes.get() + alignment) {
    std::copy(text.begin(), text.end(), at);
  }
  std::unique_ptr<char[]> bytes;
  char* at;
};

void compareLanes(std::string_view text, std::size_t alignment) {
  const PlacedText placed(text, alignment);
  const ShortTextLanes lanes(placed.at, text.size());
  ASSERT_EQ(lanes.digits(), digitLanesScalar(text)) << "'" << text << "'";
  for (const char c : {'.', '-', '+', ' ', 'E'}) {
    ASSERT_EQ(lanes.equalTo(c), equalLanesScalar(text, c)) << "'" << text << "' " << c;
  }
  // Every lane without a digit may be the one left out.
  for (int lane = 0; lane <= 16; ++lane) {
    const unsigned point = lane < 16 ? 1u << lane : 0;
    if ((lanes.digits() & point) != 0) continue;
    ASSERT_EQ(lanes.digitsValue(point), digitsValueScalar(text, point)) << "'" << text << "' point " << lane;
  }
}

// Every text of up to five bytes over the bytes a number holds.
TEST(DigitLanes, EveryShortTextMatchesThePlainVersion) {
  const std::string alphabet = " -+.019E\x80";
  std::string text;
  const auto extend = [&](auto& self, std::size_t length) -> void {
    compareLanes(text, length % 16);
    if (length == 5) return;
    for (const char c : alphabet) {
      text.push_back(c);
      self(self, length + 1);
      text.pop_back();
    }
  };
  extend(extend, 0);
}

TEST(DigitLanes, RandomTextsOfEveryLengthAndAlignment) {
  std::mt19937 random(16);
  const std::string alphabet = "0123456789.-+ E\t/:\x7f\xb0";
  for (std::size_t n = 0; n <= 16; ++n) {
    for (std::size_t alignment = 0; alignment < 64; ++alignment) {
      for (int round = 0; round < 40; ++round) {
        std::string text(n, '0');
        for (char& c : text) c = round % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        compareLanes(text, alignment);
      }
    }
  }
}

TEST(DigitLanes, TheDigitsOfANumberWithoutItsPoint) {
  const std::string text = "-12.5";
  const ShortTextLanes lanes(text.data(), text.size());
  EXPECT_EQ(lanes.equalTo('.'), 1u << 14);
  EXPECT_EQ(lanes.digitsValue(1u << 14), 125u);
  EXPECT_EQ(lanes.digitsValue(0), 1205u);  // the point a 0 digit
  const std::string sixteen = "1234567890123456";
  EXPECT_EQ(ShortTextLanes(sixteen.data(), 16).digitsValue(0), 1234567890123456u);
}

TEST(DigitLanes, ChecksumSumsMatchThePlainVersions) {
  std::mt19937 random(69);
  const std::string alphabet = "0123456789-+ .ABZ\x80\xff";
  for (std::size_t n = 0; n <= 400; ++n) {
    for (std::size_t alignment = 0; alignment < 64; ++alignment) {
      std::string text(n, '0');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      const PlacedText placed(text, alignment);
      const std::string_view at(placed.at, n);
      // The line's check digit's sum, and the record checksum's.
      ASSERT_EQ(lineChecksumSum(at), lineChecksumSumScalar(text)) << "length " << n << ", " << text;
      ASSERT_EQ((checksumSum<1, 2>(at)), (checksumSumScalar<1, 2>(text))) << "length " << n << ", " << text;
    }
  }
  // All nines: the largest sum each lane may hold.
  const std::string nines(400, '9');
  EXPECT_EQ(lineChecksumSum(nines), 3600u);
  EXPECT_EQ((checksumSum<1, 2>(nines)), 3600u);
  EXPECT_EQ(lineChecksumSumScalar("1 25544U 98067A   -1+"), 1u + 2 + 5 + 5 + 4 + 4 + 9 + 8 + 6 + 7 + 1 + 1);
  EXPECT_EQ((checksumSumScalar<1, 2>("1 25544U 98067A   -1+")), 1u + 2 + 5 + 5 + 4 + 4 + 9 + 8 + 6 + 7 + 1 + 1 + 2);
}

// Texts gathered in the same lanes sum as their plain sums do: up to 28 of
// up to 16 bytes, longer ones among them, each added as any text, as a text
// of a fixed width (of that length or another) or in a room of 32 bytes.
TEST(DigitLanes, ChecksumLanesGatherTheSumsOfManyTexts) {
  std::mt19937 random(2027);
  const std::string alphabet = "0123456789-+ .ABZ\x80\xff";
  for (int round = 0; round < 20000; ++round) {
    ChecksumLanes<1, 2> lanes;
    std::uint64_t expected = 0;
    std::vector<PlacedText> kept;
    int shortTexts = 0;
    const int count = 1 + static_cast<int>(random() % 28);
    for (int i = 0; i < count && shortTexts < 28; ++i) {
      const std::size_t n = random() % 8 == 0 ? random() % 900 : random() % 17;
      std::string text(n, '0');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      expected += checksumSumScalar<1, 2>(text);
      const int how = static_cast<int>(random() % 4);
      if (how == 3 && n <= 32 && shortTexts + 2 <= 28) {
        char room[32];
        for (char& c : room) c = alphabet[random() % alphabet.size()];  // what lies after the text
        std::copy(text.begin(), text.end(), room);
        lanes.addInRoom(room, n);
        shortTexts += 2;
        continue;
      }
      kept.emplace_back(text, random() % 16);
      const std::string_view at(kept.back().at, n);
      if (how == 1) {
        lanes.addOfWidth<8>(at);
      } else if (how == 2) {
        lanes.addOfWidth<11>(at);
      } else {
        lanes.add(at);
      }
      if (n <= 16) ++shortTexts;
    }
    ASSERT_EQ(lanes.total(), expected) << "round " << round;
  }
  // 28 texts of 16 nines: every lane at 252.
  ChecksumLanes<1, 2> nines;
  for (int i = 0; i < 28; ++i) nines.addOfWidth<16>(std::string(16, '9'));
  EXPECT_EQ(nines.total(), 28u * 16 * 9);
}

}  // namespace
}  // namespace tleconv
