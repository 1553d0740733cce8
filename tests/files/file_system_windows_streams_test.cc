// Standard input on Windows, run under wine: a stored file redirected to it
// is read from its current position as a stored file and never written; a
// pipe is a stream whose read would wait only while it is empty and still
// written.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/channels.h"
#include "files/file_system_windows.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::TemporaryFolder;

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string bytesOf(const std::string& utf8Path) {
  std::ifstream in(pathOf(utf8Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard input replaced by `handle` while it lives.
class StandardInputAs {
 public:
  explicit StandardInputAs(HANDLE handle) : saved_(::GetStdHandle(STD_INPUT_HANDLE)) {
    ::SetStdHandle(STD_INPUT_HANDLE, handle);
  }
  ~StandardInputAs() { ::SetStdHandle(STD_INPUT_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

TEST(WindowsStandardInput, AStoredFileIsReadFromItsPositionAndNeverWritten) {
  TemporaryFolder folder;
  const std::string bytes = "SKIPPED\r\nNAME\r\nLINE";
  std::ofstream(pathOf(folder.file("in.tle")), std::ios::binary) << bytes;
  // Opened for reading and writing, as `<>` would: nothing may be written.
  HANDLE file = ::CreateFileW(pathOf(folder.file("in.tle")).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at{};
  at.QuadPart = 9;  // after "SKIPPED\r\n", as a program before this one left it
  ASSERT_TRUE(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
  {
    StandardInputAs input(file);
    WindowsFileSystem files(folder.path());
    ChannelTable channels(files);
    channels.openStandardInput(1);
    EXPECT_FALSE(channels.readsStream(1));
    EXPECT_EQ(channels.readFieldFrom(1), "NAME");
    // The last line without its line end: it reads as though it had one.
    EXPECT_EQ(channels.readFieldFrom(1), "LINE");
    EXPECT_TRUE(channels.atEndOf(1));
    channels.closeAll();
  }
  ::CloseHandle(file);
  EXPECT_EQ(bytesOf(folder.file("in.tle")), bytes);
}

TEST(WindowsStandardInput, APipesReadWouldWaitOnlyWhileItIsEmptyAndStillWritten) {
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_TRUE(::CreatePipe(&reading, &writing, nullptr, 0));
  {
    StandardInputAs input(reading);
    WindowsFileSystem files;
    const FileSystem::Handle in = files.openStandardInput();
    EXPECT_TRUE(files.isStream(in));
    EXPECT_TRUE(files.readWouldWait(in));
    DWORD put = 0;
    ASSERT_TRUE(::WriteFile(writing, "x", 1, &put, nullptr));
    EXPECT_FALSE(files.readWouldWait(in));
    char byte = 0;
    EXPECT_EQ(files.read(in, &byte, 1), 1u);
    EXPECT_TRUE(files.readWouldWait(in));
    ::CloseHandle(writing);
    EXPECT_FALSE(files.readWouldWait(in));
    EXPECT_EQ(files.read(in, &byte, 1), 0u);
    files.close(in);
  }
  ::CloseHandle(reading);
}

}  // namespace
}  // namespace tleconv
