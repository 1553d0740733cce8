// The record block's exact bounds, and an ending signal while the block's
// write to a pipe is held up by a reader that does not read.
#include "convert/record_block.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/ending_flush.h"
#include "convert/channel_numbers.h"
#include "files/file_system_posix.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::MemoryFileSystem;

// Each write the block makes, by its size.
struct SizedWrites : MemoryFileSystem {
  std::vector<std::size_t> sizes;
  std::size_t write(Handle file, const char* data, std::size_t size) override {
    sizes.push_back(size);
    return MemoryFileSystem::write(file, data, size);
  }
};

// A record of `size` bytes telling its number.
std::string record(int number, std::size_t size) {
  std::string bytes = std::to_string(number) + ":";
  bytes.resize(size, 'x');
  return bytes;
}

// A block holds 262,144 bytes: records that fill it exactly stay held, and
// the next one, however small, sends those out first. It holds 1,024
// records: the 1,024th stays held, the 1,025th sends them out.
TEST(RecordBlockBounds, ABlockHoldsExactly256KiBAndExactly1024Records) {
  struct Case {
    const char* name;
    std::size_t size;      // each record's
    int heldRecords;       // the records a full block holds
    std::size_t blockOut;  // the bytes of the write the next record causes
  };
  const Case kCases[] = {
      {"64 records of 4096 bytes", 4096, 64, 262144},
      {"one record of 262,144 bytes", 262144, 1, 262144},
      {"1,024 records of 256 bytes", 256, 1024, 262144},
      {"1,024 records of 100 bytes", 100, 1024, 102400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SizedWrites files;
    files.files[kOutputFileName] = "";
    ChannelTable channels(files);
    channels.openChannel(kOutputChannel, kOutputFileName, ChannelMode::Append);
    RecordBlock block(channels, kOutputChannel);
    std::string all;
    for (int i = 0; i < c.heldRecords; ++i) {
      all += record(i, c.size);
      block.append(record(i, c.size));
    }
    EXPECT_TRUE(files.sizes.empty()) << "a full block went out before it had to";
    EXPECT_EQ(block.heldBytes(), c.size * static_cast<std::size_t>(c.heldRecords));
    block.append("1");
    EXPECT_EQ(files.sizes, std::vector<std::size_t>{c.blockOut});
    EXPECT_EQ(files.files[kOutputFileName], all);
    block.flush();
    EXPECT_EQ(files.files[kOutputFileName], all + "1");
  }
}

// The block is a pipe's (a FIFO's) and its write is held up: the reader has
// made the pipe small and reads nothing. An ending signal in the write ends
// the program without writing any of the block again, since part of it is
// out and a pipe cannot tell how much: the reader gets a prefix of the
// records, never a byte twice.
TEST(RecordBlockBounds, AnEndingSignalDuringAPipesHeldWriteRepeatsNothing) {
  testing::TemporaryFolder folder;
  const std::string fifo = folder.file("AMSAT.ITK");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int room = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GE(room, 4096);
  std::string records;
  for (int i = 0; i < 40; ++i) records += record(i, 500);  // 20,000 bytes: more than the pipe holds

  const pid_t writer = fork();
  if (writer == 0) {
    // The program's way: the ending signal runs the ending flush, then ends.
    struct sigaction ending {};
    ending.sa_handler = [](int) {
      runEndingFlush();
      _exit(0);
    };
    sigaction(SIGTERM, &ending, nullptr);
    PosixFileSystem files(folder.path());
    ChannelTable channels(files);
    channels.openChannel(kOutputChannel, "AMSAT.ITK", ChannelMode::Output);
    RecordBlock block(channels, kOutputChannel);
    for (int i = 0; i < 40; ++i) block.append(record(i, 500));
    block.flush();  // held up once the pipe is full
    _exit(3);
  }
  // The pipe is full: the writer is in its write.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int waiting = 0;
  while ((ioctl(reader, FIONREAD, &waiting) == 0 && waiting < room) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(waiting, room);
  kill(writer, SIGTERM);
  // Everything the writer puts in, until it has gone.
  fcntl(reader, F_SETFL, 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  close(reader);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GE(got.size(), static_cast<std::size_t>(room));
  EXPECT_EQ(got, records.substr(0, got.size())) << "bytes written twice";
}

}  // namespace
}  // namespace tleconv
