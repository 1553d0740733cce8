#include "files/file_system_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::contentOpenedAs;
using testing::raisedNumber;
using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

// The names in a folder, sorted.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct ErrnoCase {
  int error;
  bool folderExists;
  int expected;
};
constexpr ErrnoCase kErrnoCases[] = {
    {ENOENT, true, kFileNotFound},
    {ENOENT, false, kPathNotFound},
    {ENOTDIR, true, kPathNotFound},
    {ELOOP, true, kPathNotFound},
    {ENAMETOOLONG, true, kPathNotFound},
    {EACCES, true, kPathFileAccess},
    {EPERM, true, kPathFileAccess},
    {EISDIR, true, kPathFileAccess},
    {EMFILE, true, kTooManyFiles},
    {ENFILE, true, kTooManyFiles},
    {ENOMEM, true, kOutOfMemory},
    {EROFS, true, kWriteProtected},
    {EIO, true, kMediumError},
    {ENOSPC, true, kDiskFull},
    {EDQUOT, true, kDiskFull},
    {EFBIG, true, kDiskFull},
    {EINVAL, true, kDeviceError},
    {EBADF, true, kDeviceError},
    {ENXIO, true, kDeviceError},
};

TEST(ErrorNumberForErrno, SortsEachFailureIntoTheProgramsNumbers) {
  for (const auto& c : kErrnoCases) {
    SCOPED_TRACE(std::to_string(c.error) + (c.folderExists ? " in an existing folder" : " with the folder missing"));
    EXPECT_EQ(errorNumberForErrno(c.error, c.folderExists), c.expected);
  }
}

// Each file holds its own name, so what a typed name opens shows in its bytes.
constexpr const char* kExistingFiles[] = {
    "ELEMENTS.TXT", "amsat.itk",  "Data.txt",   "DATA.TXT",   "data.TXT",   "SUB/Inner.tle",
    "\x82T\x82.TXT", "\x90.TXT",  "plain.tle",  "blank.tle ", "blank.tle",  "Upper.tle ",
    "upper.tle",
};

struct MatchCase {
  const char* typed;
  const char* opens;  // the name of the file opened, or "!" and the error raised
};
constexpr MatchCase kMatchCases[] = {
    {"ELEMENTS.TXT", "ELEMENTS.TXT"},
    {"elements.txt", "ELEMENTS.TXT"},  // typed in lower case, stored in upper
    {"AMSAT.ITK", "amsat.itk"},        // and the other way round
    {"Amsat.Itk", "amsat.itk"},
    {"Data.txt", "Data.txt"},          // the exact name wins over the others
    {"data.TXT", "data.TXT"},
    {"data.txt", "DATA.TXT"},          // no exact one: the first in byte order
    {"sub/INNER.TLE", "SUB/Inner.tle"},  // every part of the path
    {"SUB/inner.tle", "SUB/Inner.tle"},
    {"\x82t\x82.txt", "\x82T\x82.TXT"},  // letters fold, other bytes stay as they are
    {"\x82.txt", "!53"},                 // 0x82 and 0x90 are not the same letter here
    {"plain.tle ", "plain.tle"},         // a trailing blank is dropped when nothing matches
    {"PLAIN.TLE   ", "plain.tle"},
    {"blank.tle ", "blank.tle "},        // but an exact match with the blank comes first
    {"UPPER.TLE ", "Upper.tle "},        // and so does a match ignoring case
    {"  plain.tle", "!53"},              // leading blanks are part of the name
    {"missing.tle ", "!53"},
    {"   ", "!53"},                      // blanks only: without them no name is left, never the folder
    {"nofolder/plain.tle", "!76"},
    {"plain.tle/x", "!76"},              // a file where a folder should be
};

TEST(PosixFileSystemNames, MatchAsADosUserExpects) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.file("SUB"));
  for (const char* name : kExistingFiles) writeFile(folder.file(name), name);
  PosixFileSystem files(folder.path());
  for (const auto& c : kMatchCases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    EXPECT_EQ(contentOpenedAs(files, c.typed), c.opens);
  }
}

TEST(PosixFileSystemNames, AbsoluteNamesAndTheCurrentFolder) {
  TemporaryFolder folder;
  writeFile(folder.file("ELEMENTS.TXT"), "upper");
  PosixFileSystem files;  // relative names from the current folder
  EXPECT_EQ(contentOpenedAs(files, folder.file("elements.txt")), "upper");
  PosixFileSystem elsewhere("/nonexistent-base");
  EXPECT_EQ(contentOpenedAs(elsewhere, folder.file("Elements.Txt")), "upper");
  EXPECT_EQ(contentOpenedAs(elsewhere, "elements.txt"), "!76");
}

TEST(PosixFileSystemNames, ARequestThatCreatesUsesAMatchOrTheNameAsGiven) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.file("SUB"));
  writeFile(folder.file("AMSAT.ITK"), "old records");
  PosixFileSystem files(folder.path());
  const mode_t previousMask = ::umask(022);

  // A name that matches an existing file ignoring case empties that file.
  files.close(files.createFile("amsat.itk"));
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "");
  // Names that match nothing are created exactly as typed, in the folder
  // matched ignoring case, trailing blank and all.
  files.close(files.createFile("new.tle"));
  files.close(files.createFile("sub/Inner.tle"));
  files.close(files.createFile("fresh.tle "));
  files.close(files.createFile("lpt1:"));  // a DOS device name is a plain file name here
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"AMSAT.ITK", "SUB", "fresh.tle ", "lpt1:", "new.tle"}));
  EXPECT_EQ(namesIn(folder.file("SUB")), (std::set<std::string>{"Inner.tle"}));

  // Created files may be read and written by everyone the mask allows.
  struct stat info;
  ASSERT_EQ(::stat(folder.file("new.tle").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ::umask(previousMask);

  // Opening for writing finds the file the same way and does not create.
  FileSystem::Handle file = files.openForWriting("Amsat.itk");
  EXPECT_EQ(files.write(file, "AB", 2), 2u);
  files.close(file);
  EXPECT_EQ(readFile(folder.file("AMSAT.ITK")), "AB");
  EXPECT_EQ(raisedNumber([&] { files.openForWriting("other.itk"); }), kFileNotFound);
  EXPECT_FALSE(testing::fileExists(folder.file("other.itk")));
}

TEST(PosixFileSystemNames, EmptyAndNulNamesAreBadNames) {
  TemporaryFolder folder;
  writeFile(folder.file("a"), "a");
  PosixFileSystem files(folder.path());
  using namespace std::string_view_literals;
  for (std::string_view name : {""sv, "a\0b"sv, "\0"sv}) {
    SCOPED_TRACE(testing::showBlanks(name));
    EXPECT_RAISES(kBadFileName, files.openForReading(name));
    EXPECT_RAISES(kBadFileName, files.openForWriting(name));
    EXPECT_RAISES(kBadFileName, files.createFile(name));
  }
  EXPECT_EQ(readFile(folder.file("a")), "a");  // "a\0b" did not reach "a"
}

// What a name leads to, told without opening it: a stored file, a stream
// (read once, as it comes), or nothing a conversion can read.
TEST(PosixFileSystemNames, FileNamedTellsStoredFilesFromStreamsWithoutOpening) {
  TemporaryFolder folder;
  writeFile(folder.file("Stored.tle"), "x");
  std::filesystem::create_directory(folder.file("folder"));
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(folder.file("fifo"), folder.file("link"));
  struct Case {
    std::string name;
    bool found;
    bool stream;
  };
  const Case kCases[] = {
      {"Stored.tle", true, false},   {"stored.tle  ", true, false}, {"missing.tle", false, false},
      {"folder", false, false},      {"fifo", true, true},          {"FIFO", true, true},
      {"link", true, true},          {"/dev/null", true, true},     {"/dev/zero", true, true},
      {"fifo/x", false, false},      {"", false, false},
  };
  PosixFileSystem files(folder.path());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<NamedFile> file = files.fileNamed(c.name);
    ASSERT_EQ(file.has_value(), c.found);
    if (file) {
      EXPECT_EQ(file->stream, c.stream);
    }
  }
  EXPECT_EQ(files.fileNamed("FIFO")->identity, files.fileNamed("link")->identity);
  EXPECT_NE(files.fileNamed("fifo")->identity, files.fileNamed("stored.tle")->identity);
  // No reader holds the FIFO open: a writer that does not wait finds none.
  errno = 0;
  EXPECT_LT(open(folder.file("fifo").c_str(), O_WRONLY | O_NONBLOCK), 0);
  EXPECT_EQ(errno, ENXIO);
}

// Standard input is read through a descriptor of its own: closing it leaves
// standard input open.
TEST(PosixFileSystemRequests, StandardInputIsReadAndClosedApart) {
  TemporaryFolder folder;
  writeFile(folder.file("in"), "first block");
  const int saved = dup(STDIN_FILENO);
  const int in = open(folder.file("in").c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  dup2(in, STDIN_FILENO);
  close(in);
  PosixFileSystem files(folder.path());
  const FileSystem::Handle file = files.openStandardInput();
  char buffer[64];
  const std::size_t got = files.read(file, buffer, sizeof buffer);
  files.close(file);
  const bool stillOpen = fcntl(STDIN_FILENO, F_GETFD) >= 0;
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_NE(file, STDIN_FILENO);
  EXPECT_EQ(std::string(buffer, got), "first block");
  EXPECT_TRUE(stillOpen);
}

// A timer that interrupts the test's system calls with a signal whose handler
// does nothing and does not restart them.
class InterruptingTimer {
 public:
  InterruptingTimer() {
    struct sigaction action {};
    action.sa_handler = [](int) { ++signals_; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGALRM, &action, &previous_);
    itimerval every{{0, 500}, {0, 500}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~InterruptingTimer() {
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous_, nullptr);
  }
  static int signals() { return signals_; }

  // A thread that should not take the timer's signals calls this first.
  static void keepAway() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
  }

 private:
  static inline std::atomic<int> signals_{0};
  struct sigaction previous_ {};
};

TEST(PosixFileSystemRequests, WritesEveryByteThroughShortAndInterruptedWrites) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  std::string sent(8 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 4096);
  std::string received;
  std::thread reader([&] {
    InterruptingTimer::keepAway();
    char buffer[65536];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
      if (got == 0) break;
      if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  PosixFileSystem files;
  {
    InterruptingTimer timer;
    EXPECT_EQ(files.write(pipe[1], sent.data(), sent.size()), sent.size());
  }
  files.close(pipe[1]);
  reader.join();
  files.close(pipe[0]);
  EXPECT_GT(InterruptingTimer::signals(), 0) << "the timer never interrupted the write";
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes arrived";
}

TEST(PosixFileSystemRequests, ReadsThroughInterruptions) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  std::thread writer([&] {
    InterruptingTimer::keepAway();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(::write(pipe[1], "late", 4), 4);
  });
  PosixFileSystem files;
  char buffer[16];
  std::size_t got;
  const int before = InterruptingTimer::signals();
  {
    InterruptingTimer timer;
    got = files.read(pipe[0], buffer, sizeof buffer);
  }
  writer.join();
  EXPECT_GT(InterruptingTimer::signals(), before) << "the timer never interrupted the read";
  EXPECT_EQ(std::string(buffer, got), "late");
  files.close(pipe[0]);
  files.close(pipe[1]);
}

// What a writer of whole records uses: the position, a cut back to it, and
// a write that reports instead of raising.
TEST(PosixFileSystemRequests, PositionTruncateAndAWriteWithoutRaising) {
  TemporaryFolder folder;
  writeFile(folder.file("OUT"), "earlier\r\n");
  PosixFileSystem files(folder.path());
  const FileSystem::Handle out = files.openForWriting("OUT");
  files.seekToEnd(out);
  EXPECT_EQ(files.position(out), 9u);
  EXPECT_EQ(files.writeWithoutRaising(out, "one\r\ntwo", 8), 8u);
  EXPECT_EQ(files.position(out), 17u);
  // Cut back to the end of "one": the next write follows it.
  EXPECT_TRUE(files.truncate(out, 14));
  EXPECT_EQ(files.position(out), 14u);
  EXPECT_EQ(files.writeWithoutRaising(out, "three\r\n", 7), 7u);
  files.close(out);
  EXPECT_EQ(readFile(folder.file("OUT")), "earlier\r\none\r\nthree\r\n");

  // A full device stores nothing, and a pipe has no position to cut back to.
  const FileSystem::Handle full = files.openForWriting("/dev/full");
  EXPECT_EQ(files.writeWithoutRaising(full, "x", 1), 0u);
  files.close(full);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  EXPECT_EQ(files.position(pipe[1]), std::nullopt);
  EXPECT_FALSE(files.truncate(pipe[1], 0));
  files.close(pipe[0]);
  files.close(pipe[1]);
}

}  // namespace
}  // namespace tleconv
