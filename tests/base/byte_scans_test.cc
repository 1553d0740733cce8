#include "base/byte_scans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tleconv {
namespace {

// Every length up to this, at every alignment below kAlignments.
constexpr std::size_t kLongest = 260;
constexpr std::size_t kAlignments = 64;

// Random bytes, many of them the ones the scans look for: each byte is one
// of these, or any byte at all (those with the high bit among them).
const std::string kMarked = ",\r\n\"\\{}[]{}=;:\x0d\x0a\x2c\x22\x5b\x7b\x5d\x7d\x3b\x3d\xac\x8d\x8a\xa2";

char randomByte(std::mt19937& random, int sparseness) {
  const int pick = static_cast<int>(random() % static_cast<unsigned>(sparseness));
  if (pick == 0) return kMarked[random() % kMarked.size()];
  return static_cast<char>(random() & 0xFF);
}

void fill(char* at, std::size_t n, std::mt19937& random, int sparseness) {
  for (std::size_t i = 0; i < n; ++i) at[i] = randomByte(random, sparseness);
}

// A buffer whose allocation ends exactly at its data's end, so that the
// sanitizers see a read past it; the data start `alignment` bytes into an
// allocation that the allocator aligns to 16.
struct ExactBuffer {
  ExactBuffer(std::size_t alignment, std::size_t n)
      : bytes(std::make_unique<char[]>(alignment + n)), begin(bytes.get() + alignment), end(begin + n) {}
  std::unique_ptr<char[]> bytes;
  char* begin;
  char* end;
};

template <typename Kind>
void compareFindFirst(const char* name) {
  SCOPED_TRACE(name);
  std::mt19937 random(20240103);
  for (int sparseness : {2, 16, 200}) {
    for (std::size_t n = 0; n <= kLongest; ++n) {
      for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        ExactBuffer buffer(alignment, n);
        fill(buffer.begin, n, random, sparseness);
        const char* const expected = findFirstScalar<Kind>(buffer.begin, buffer.end);
        ASSERT_EQ(findFirst<Kind>(buffer.begin, buffer.end), expected)
            << "length " << n << " alignment " << alignment << " sparseness " << sparseness;
      }
    }
  }
}

TEST(ByteScans, FindQuoteMatchesTheScalarVersion) {
  std::mt19937 random(34);
  for (int sparseness : {2, 16, 200}) {
    for (std::size_t n = 0; n <= kLongest; ++n) {
      for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        ExactBuffer buffer(alignment, n);
        fill(buffer.begin, n, random, sparseness);
        ASSERT_EQ(findQuote(buffer.begin, buffer.end), findFirstScalar<QuoteByte>(buffer.begin, buffer.end))
            << "length " << n << " alignment " << alignment;
      }
    }
  }
}

TEST(ByteScans, FindFirstMatchesItsScalarVersion) {
  compareFindFirst<FieldEndByte>("field end");
  compareFindFirst<LineEndByte>("line end");
  compareFindFirst<QuoteByte>("quote");
  compareFindFirst<AnyOfWith0x20Set<'{', '}'>>("braces and brackets");
}

// The padded scan may read 15 bytes past the end: whatever they hold (the
// kinds looked for among them), the answer is the plain one.
template <typename Kind>
void compareFindFirstInPadded(const char* name) {
  SCOPED_TRACE(name);
  std::mt19937 random(7);
  for (int sparseness : {2, 16, 200}) {
    for (std::size_t n = 0; n <= kLongest; ++n) {
      for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        ExactBuffer buffer(alignment, n + 15);
        fill(buffer.begin, n + 15, random, sparseness);
        const char* const end = buffer.begin + n;
        const char* const expected = findFirstScalar<Kind>(buffer.begin, end);
        ASSERT_EQ(findFirstInPadded<Kind>(buffer.begin, end), expected)
            << "length " << n << " alignment " << alignment << " sparseness " << sparseness;
        // The same with the padding all of the kind.
        std::memset(buffer.begin + n, kMarked[random() % kMarked.size()], 15);
        ASSERT_EQ(findFirstInPadded<Kind>(buffer.begin, end), expected) << "length " << n;
      }
    }
  }
}

TEST(ByteScans, FindFirstInPaddedMatchesItsScalarVersion) {
  compareFindFirstInPadded<FieldEndByte>("field end");
  compareFindFirstInPadded<LineEndByte>("line end");
  compareFindFirstInPadded<QuoteByte>("quote");
}

// A scan from every place of a buffer finds each byte of the kind in turn:
// the one right at the start too.
TEST(ByteScans, FindFirstStopsAtEveryByteOfTheKind) {
  const std::string text = "a,b\r\n,,\"x\",\n" + std::string(40, 'y') + ",\r" + std::string(17, 'z') + "\n";
  for (std::size_t from = 0; from <= text.size(); ++from) {
    const char* const begin = text.data() + from;
    const char* const end = text.data() + text.size();
    std::size_t expected = text.find_first_of(",\r\n", from);
    if (expected == std::string::npos) expected = text.size();
    EXPECT_EQ(findFirst<FieldEndByte>(begin, end) - text.data(), static_cast<std::ptrdiff_t>(expected)) << from;
    expected = text.find_first_of("\r\n", from);
    if (expected == std::string::npos) expected = text.size();
    EXPECT_EQ(findFirst<LineEndByte>(begin, end) - text.data(), static_cast<std::ptrdiff_t>(expected)) << from;
  }
}

TEST(ByteScans, Marks64MatchItsScalarVersion) {
  std::mt19937 random(64);
  using Quote = AnyOf<'"'>;
  using Backslash = AnyOf<'\\'>;
  using Bracket = AnyOfWith0x20Set<'{', '}'>;
  for (int sparseness : {1, 2, 16, 200}) {
    for (int round = 0; round < 200; ++round) {
      for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        ExactBuffer buffer(alignment, 64);
        fill(buffer.begin, 64, random, sparseness);
        ASSERT_EQ((marks64<Quote, Backslash, Bracket>(buffer.begin)),
                  (marks64Scalar<Quote, Backslash, Bracket>(buffer.begin)))
            << "alignment " << alignment;
        ASSERT_EQ((marks64<LineEndByte>(buffer.begin)), (marks64Scalar<LineEndByte>(buffer.begin)))
            << "alignment " << alignment;
      }
    }
  }
}

TEST(ByteScans, Marks64PutTheFirstByteInTheLowestBit) {
  char bytes[64];
  std::memset(bytes, 'a', sizeof bytes);
  bytes[0] = '\n';
  bytes[17] = '\r';
  bytes[63] = '\n';
  bytes[40] = '[';
  bytes[41] = '}';
  bytes[42] = '{' & ~0x20;  // '[' again
  const auto [lineEnds, brackets] = marks64<LineEndByte, AnyOfWith0x20Set<'{', '}'>>(bytes);
  EXPECT_EQ(lineEnds, (std::uint64_t{1} << 0) | (std::uint64_t{1} << 17) | (std::uint64_t{1} << 63));
  EXPECT_EQ(brackets, std::uint64_t{7} << 40);
}

TEST(ByteScans, SameBytes32MatchItsScalarVersion) {
  std::mt19937 random(32);
  alignas(16) char pattern[32];
  for (int round = 0; round < 300; ++round) {
    for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
      fill(pattern, 32, random, 16);
      ExactBuffer buffer(alignment, 32);
      // Most bytes equal to the pattern's, some not.
      for (std::size_t i = 0; i < 32; ++i) buffer.begin[i] = random() % 4 == 0 ? randomByte(random, 16) : pattern[i];
      ASSERT_EQ(sameBytes32(buffer.begin, pattern), sameBytes32Scalar(buffer.begin, pattern)) << alignment;
    }
  }
  std::memcpy(pattern, "MEAN_MOTION = 15.5xxxxxxxxxxxxxx", 32);
  const std::string line = "MEAN_MOTION = 15.49xxxxxxxxxxxxxxxx";
  EXPECT_EQ(sameBytes32(line.data(), pattern), ~((std::uint32_t{1} << 17) | (std::uint32_t{1} << 18)));
}

}  // namespace
}  // namespace tleconv
