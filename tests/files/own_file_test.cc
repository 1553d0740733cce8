// The program's own output file on the platform's file system (the Windows
// one under wine): held for the whole run against every other hold, never
// against the run's own writes, and emptied only once held.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/errors.h"
#include "files/channels.h"
#include "files/file_system.h"
#include "support/platform_file_system.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::makePlatformFileSystem;
using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

// The error a request raised; a RaisedError of number 0 when it raised none.
template <typename Request>
RaisedError errorOf(Request request) {
  try {
    request();
  } catch (const RaisedError& error) {
    return error;
  }
  return RaisedError(0, 0);
}

TEST(OwnFile, IsHeldForTheRunAndEmptiedOnlyOnceHeld) {
  TemporaryFolder folder;
  writeFile(folder.file("AMSAT.ITK"), "a run before\r\n");
  const std::unique_ptr<FileSystem> run = makePlatformFileSystem(folder.path());
  const FileSystem::Handle held = run->holdOwnFile("AMSAT.ITK");
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "");

  // The run's own appends, through another open, are not kept out.
  FileSystem::Handle append = run->openOwnFile("AMSAT.ITK");
  run->seekToEnd(append);
  EXPECT_EQ(run->write(append, "first\r\n", 7), 7u);
  run->close(append);
  append = run->openOwnFile("AMSAT.ITK");
  run->seekToEnd(append);
  EXPECT_EQ(run->write(append, "second\r\n", 8), 8u);
  run->close(append);

  // Another run's hold is refused, and that run empties nothing.
  const std::unique_ptr<FileSystem> other = makePlatformFileSystem(folder.path());
  const RaisedError refused = errorOf([&] { other->holdOwnFile("AMSAT.ITK"); });
  EXPECT_EQ(refused.number(), kPathFileAccess);
  EXPECT_EQ(refused.causeText(), kHeldByAnotherRun);
  EXPECT_EQ(refused.systemCode(), 0);
  EXPECT_EQ(refused.fileName(), "AMSAT.ITK");
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "first\r\nsecond\r\n");

  // Once the first run lets go, the next one holds and empties it.
  run->close(held);
  const FileSystem::Handle next = other->holdOwnFile("AMSAT.ITK");
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "");
  other->close(next);
}

TEST(OwnFile, AMissingFileIsCreated) {
  TemporaryFolder folder;
  const std::unique_ptr<FileSystem> run = makePlatformFileSystem(folder.path());
  run->close(run->holdOwnFile("AMSAT.ITK"));
  EXPECT_TRUE(testing::fileExists(folder.file("AMSAT.ITK")));
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "");
}

// The channels keep the file held through every closeAll, and a channel
// opened under its name appends to it.
TEST(OwnFile, TheChannelsKeepItHeldThroughEveryCloseAll) {
  TemporaryFolder folder;
  writeFile(folder.file("AMSAT.ITK"), "a run before\r\n");
  const std::unique_ptr<FileSystem> files = makePlatformFileSystem(folder.path());
  const std::unique_ptr<FileSystem> other = makePlatformFileSystem(folder.path());
  {
    ChannelTable channels(*files);
    channels.holdOwnFile("AMSAT.ITK");
    EXPECT_RAISES(kFileAlreadyOpen, channels.holdOwnFile("AMSAT.ITK"));
    for (const char* text : {"one", "two"}) {
      channels.openChannel(2, "AMSAT.ITK", ChannelMode::Append);
      channels.writeTo(2, text);
      channels.endLineOn(2);
      channels.closeAll();
      EXPECT_RAISES(kPathFileAccess, other->holdOwnFile("AMSAT.ITK"));
    }
    EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "one\r\ntwo\r\n");
  }
  // The table's end lets go.
  other->close(other->holdOwnFile("AMSAT.ITK"));
}

// A channel's failure names its file as the channel was opened.
TEST(OwnFile, AChannelsErrorNamesItsFile) {
  TemporaryFolder folder;
  const std::unique_ptr<FileSystem> files = makePlatformFileSystem(folder.path());
  ChannelTable channels(*files);
  const RaisedError missing = errorOf([&] { channels.openChannel(1, "typo.tle", ChannelMode::Input); });
  EXPECT_EQ(missing.number(), kFileNotFound);
  EXPECT_EQ(missing.fileName(), "typo.tle");
  EXPECT_NE(missing.systemCode(), 0);
}

}  // namespace
}  // namespace tleconv
