// Input channels on streams and on standard input: the line end that follows
// their physical end, a field given as soon as its line end has come, and
// the call made before a read that would wait.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "files/channels.h"
#include "files/file_system_posix.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::MemoryFileSystem;

// Every field of channel 1 until its end, or "!62" where the data end inside
// a field.
std::vector<std::string> fieldsOf(ChannelTable& channels) {
  std::vector<std::string> fields;
  while (!channels.atEndOf(1)) {
    try {
      fields.push_back(channels.readFieldFrom(1));
    } catch (const RaisedError& error) {
      fields.push_back("!" + std::to_string(error.number()));
      break;
    }
  }
  return fields;
}

// How the bytes are opened: a stored file (probed already, so no line end
// follows it), a named stream, standard input a pipe or a stored file.
enum class Opened { kStoredFile, kStream, kStandardInputPipe, kStandardInputFile };

std::vector<std::string> fieldsOpenedAs(const std::string& bytes, Opened opened, std::size_t readLimit) {
  MemoryFileSystem memory;
  memory.readLimit = readLimit;
  memory.files["in"] = bytes;
  memory.standardInput = bytes;
  memory.standardInputIsStream = opened == Opened::kStandardInputPipe;
  if (opened == Opened::kStream) memory.streams.insert("in");
  ChannelTable channels(memory);
  if (opened == Opened::kStoredFile || opened == Opened::kStream) {
    channels.openChannel(1, "in", ChannelMode::Input);
  } else {
    channels.openStandardInput(1);
  }
  return fieldsOf(channels);
}

// A stream and standard input read as though a CR LF followed their physical
// end, as the probe's CR LF follows a stored file's; the data still end at
// the first 0x1A, before it. A stored file opened by name has had its CR LF
// from the probe and gets no other.
TEST(ChannelStreams, AStreamReadsAsThoughACrLfFollowedItsEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> stored;  // as a stored file's fields
    std::vector<std::string> stream;  // as a stream's
  };
  const Case kCases[] = {
      {"", {}, {""}},
      {"A", {"!62"}, {"A"}},
      {"A\r", {"A"}, {"A", ""}},
      {"A\r\n", {"A"}, {"A", ""}},
      {"A\n", {"A"}, {"A"}},  // LF CR is one line end, then LF
      {"A,B", {"A", "!62"}, {"A", "B"}},
      {"\"A", {"!62"}, {"!62"}},  // the CR LF lies inside the quotes
      {"A\x1A", {"!62"}, {"!62"}},
      {"A\r\n\x1A", {"A"}, {"A"}},
      {"A\x1A\r\n", {"!62"}, {"!62"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      SCOPED_TRACE(limit);
      EXPECT_EQ(fieldsOpenedAs(c.bytes, Opened::kStoredFile, limit), c.stored);
      EXPECT_EQ(fieldsOpenedAs(c.bytes, Opened::kStream, limit), c.stream);
      EXPECT_EQ(fieldsOpenedAs(c.bytes, Opened::kStandardInputPipe, limit), c.stream);
      EXPECT_EQ(fieldsOpenedAs(c.bytes, Opened::kStandardInputFile, limit), c.stream);
    }
  }
}

// The same bytes give the same fields whatever the reads give at a time:
// the line end's bytes are stepped over when the next field needs them.
TEST(ChannelStreams, TheLineEndRuleHoldsAcrossEveryReadSize) {
  const std::string bytes = "A\r\n\r\nB\n\rC\n\nD\r\r\nE\n\n\nF\r\n\n\nG,H\n\r\n";
  const std::vector<std::string> whole = fieldsOpenedAs(bytes, Opened::kStream, 1000);
  EXPECT_EQ(whole, (std::vector<std::string>{"A", "", "B", "C", "D", "", "E", "F", "G", "H", ""}));
  for (std::size_t limit = 1; limit < bytes.size(); ++limit) {
    EXPECT_EQ(fieldsOpenedAs(bytes, Opened::kStream, limit), whole) << limit;
    EXPECT_EQ(fieldsOpenedAs(bytes, Opened::kStoredFile, limit), fieldsOpenedAs(bytes, Opened::kStoredFile, 1000));
  }
}

// A field whose line end has come is given without another read: the reader
// of a slow stream gets its set before the producer sends the next byte.
TEST(ChannelStreams, AFieldIsGivenOnceItsLineEndHasCome) {
  for (const std::string end : {"\r", "\n", ","}) {
    SCOPED_TRACE(testing::showBlanks(end));
    MemoryFileSystem memory;
    memory.standardInput = "LINE" + end + "\nNEXT\r\n";
    memory.readLimit = 4 + end.size();  // the first read ends with the line end
    ChannelTable channels(memory);
    channels.openStandardInput(1);
    EXPECT_EQ(channels.readFieldFrom(1), "LINE");
    EXPECT_EQ(memory.reads, 1);
  }
}

// Before each read of a stream that would wait, the call is made; a stored
// file (standard input redirected from one included) never waits, and the
// call is never made for it. An error of the call passes through the read.
TEST(ChannelStreams, TheCallBeforeAWaitComesOnlyBeforeAStreamsWaitingReads) {
  for (const Opened opened : {Opened::kStream, Opened::kStandardInputPipe, Opened::kStandardInputFile}) {
    MemoryFileSystem memory;
    memory.waitBeforeEachRead = true;
    memory.readLimit = 3;
    memory.files["in"] = "A\r\nB\r\n";
    memory.standardInput = memory.files["in"];
    memory.standardInputIsStream = opened != Opened::kStandardInputFile;
    if (opened == Opened::kStream) memory.streams.insert("in");
    ChannelTable channels(memory);
    if (opened == Opened::kStream) {
      channels.openChannel(1, "in", ChannelMode::Input);
    } else {
      channels.openStandardInput(1);
    }
    const bool stream = opened != Opened::kStandardInputFile;
    EXPECT_EQ(channels.readsStream(1), stream);
    std::vector<std::string> seen;  // the fields given before each call
    std::vector<std::string> given;
    channels.callBeforeWait(1, [&] { seen.push_back(std::to_string(given.size())); });
    while (!channels.atEndOf(1)) given.push_back(channels.readFieldFrom(1));
    EXPECT_EQ(given, (std::vector<std::string>{"A", "B", ""}));
    // Before the first read (a stream's first bytes are awaited when they
    // are first needed), before the read of "B\r\n", and before the read
    // that meets the end.
    EXPECT_EQ(seen, stream ? (std::vector<std::string>{"0", "1", "2"}) : std::vector<std::string>{});
  }
  MemoryFileSystem memory;
  memory.waitBeforeEachRead = true;
  memory.readLimit = 3;
  memory.standardInput = "A\r\nB\r\n";
  ChannelTable channels(memory);
  channels.openStandardInput(1);
  EXPECT_EQ(channels.readFieldFrom(1), "A");
  channels.callBeforeWait(1, [] { raiseError(kDiskFull); });
  const int reads = memory.reads;
  EXPECT_RAISES(kDiskFull, channels.readFieldFrom(1));
  EXPECT_EQ(memory.reads, reads);
}

// The POSIX file system tells a stored file from a pipe, and a pipe that
// holds bytes, or whose writer has gone, from one whose read would wait.
TEST(ChannelStreams, APosixPipesReadWouldWaitOnlyWhenEmptyAndStillWritten) {
  testing::TemporaryFolder folder;
  testing::writeFile(folder.file("stored"), "x");
  PosixFileSystem files(folder.path());
  const FileSystem::Handle stored = files.openForReading("stored");
  EXPECT_FALSE(files.isStream(stored));
  EXPECT_FALSE(files.readWouldWait(stored));
  files.close(stored);

  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EXPECT_TRUE(files.isStream(ends[0]));
  EXPECT_TRUE(files.readWouldWait(ends[0]));
  ASSERT_EQ(write(ends[1], "y", 1), 1);
  EXPECT_FALSE(files.readWouldWait(ends[0]));
  char byte;
  ASSERT_EQ(read(ends[0], &byte, 1), 1);
  EXPECT_TRUE(files.readWouldWait(ends[0]));
  close(ends[1]);
  EXPECT_FALSE(files.readWouldWait(ends[0]));
  close(ends[0]);
}

}  // namespace
}  // namespace tleconv
