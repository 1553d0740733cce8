#include "convert/channel_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/channels.h"
#include "support/memory_file_system.h"

namespace tleconv {
namespace {

using ::tleconv::testing::MemoryFileSystem;

// How the file reaches the channel: stored, or as a stream whose reads
// return at most `readLimit` bytes.
struct Opening {
  const char* what;
  bool stream;
  std::size_t readLimit;
};

constexpr Opening kOpenings[] = {
    {"a stored file", false, SIZE_MAX},
    {"a stored file read 4096 bytes at a time", false, 4096},
    {"a stream", true, SIZE_MAX},
    {"a stream that comes 4096 bytes at a time", true, 4096},
};

// The text as a file open on input channel 1, reaching it as `opening` says.
struct OpenInput {
  OpenInput(const std::string& text, const Opening& opening) : channels(memory) {
    memory.files["in"] = text;
    if (opening.stream) memory.streams.insert("in");
    memory.readLimit = opening.readLimit;
    channels.openChannel(1, "in", ChannelMode::Input);
  }
  MemoryFileSystem memory;
  ChannelTable channels;
};

ElementFileKind kindOf(const std::string& text, const Opening& opening) {
  OpenInput input(text, opening);
  return takeElementFileKind(input.channels, 1);
}

// A CSV header whose line end is the head's last byte, or the first byte
// past it, then rows beyond the head: only the file's first 64 KiB (after a
// byte-order mark) tell its kind, however large the channel's blocks are.
TEST(TakeElementFileKind, LooksAtTheFirst64KiBAlone) {
  const std::string names = "EPOCH,MEAN_MOTION,NORAD_CAT_ID,";
  const std::string rows(3 * kInputBlockSize, '\n');
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    for (const Opening& opening : kOpenings) {
      SCOPED_TRACE(std::string(opening.what) + (mark.empty() ? "" : ", with a byte-order mark"));
      const std::string inside = names + std::string(kElementFileHeadSize - names.size() - 1, 'X') + "\n";
      ASSERT_EQ(inside.size(), kElementFileHeadSize);
      EXPECT_EQ(kindOf(mark + inside + rows, opening), ElementFileKind::kCsv);
      const std::string past = names + std::string(kElementFileHeadSize - names.size(), 'X') + "\n";
      EXPECT_EQ(kindOf(mark + past + rows, opening), ElementFileKind::kTwoLine);
      // So does a file that ends soon after its head.
      EXPECT_EQ(kindOf(mark + past + "E,1,2\n", opening), ElementFileKind::kTwoLine);
      // A file that ends with the head's line is whole: its line is a header.
      EXPECT_EQ(kindOf(mark + names.substr(0, names.size() - 1), opening), ElementFileKind::kCsv);
    }
  }
}

// The blocks the OMM readers take: the data in order, up to the first 0x1A,
// each block of 1 to 64 KiB, and then only empty ones, whatever the sizes of
// the file and of the channel's reads.
TEST(ChannelBytes, GivesTheDataInBlocksOfAtMost64KiB) {
  const std::size_t sizes[] = {0,
                               1,
                               kOmmBlockSize - 1,
                               kOmmBlockSize,
                               kOmmBlockSize + 1,
                               kInputBlockSize - 1,
                               kInputBlockSize,
                               kInputBlockSize + 1,
                               3 * kInputBlockSize + 12'345};
  for (const Opening& opening : kOpenings) {
    for (const std::size_t size : sizes) {
      for (const bool endMark : {false, true}) {
        SCOPED_TRACE(std::string(opening.what) + ", " + std::to_string(size) + " bytes" +
                     (endMark ? ", 0x1A two thirds in" : ""));
        std::string text;
        for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i * 7 % 23);
        std::string expected = text;
        if (endMark && size > 0) {
          text[size * 2 / 3] = 0x1A;
          expected = text.substr(0, size * 2 / 3);
        }
        // A stream is read as though a CR LF followed its physical end,
        // which a 0x1A before it hides.
        if (opening.stream && expected.size() == text.size()) expected += "\r\n";
        OpenInput input(text, opening);
        ChannelBytes bytes(input.channels, 1);
        std::string got;
        for (std::string_view block; !(block = bytes.nextBytes()).empty();) {
          ASSERT_LE(block.size(), kOmmBlockSize);
          got += block;
          ASSERT_LE(got.size(), expected.size());
        }
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        EXPECT_TRUE(bytes.nextBytes().empty());
      }
    }
  }
}

}  // namespace
}  // namespace tleconv
