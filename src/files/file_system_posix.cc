#include "files/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "base/errors.h"

namespace tleconv {
namespace {

// The failure codes of the DOS file requests that the program's error tables
// are written for (systemErrorNumber, deviceErrorNumber). Each errno is said in
// these terms, so the numbers themselves stay in errors.cc.
constexpr int kDosNoReason = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosNotEnoughMemory = 8;
constexpr int kDeviceWriteProtected = 0;
constexpr int kDeviceWriteFault = 10;  // the read fault (11) gives the same number

// Opens a path, retrying when a signal interrupts the request. Returns the
// descriptor, or -1 with errno set.
int openRetrying(const std::string& path, int flags) {
  int file;
  do {
    file = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (file < 0 && errno == EINTR);
  return file;
}

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool entryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// The entry of `folder` whose name equals `part` ignoring ASCII letter case.
// Among several, the one whose bytes sort first: the choice does not depend on
// the order in which the folder lists its entries.
std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view part) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    if (!equalIgnoringAsciiCase(candidate, part)) continue;
    if (!best || candidate < *best) best = std::string(candidate);
  }
  ::closedir(listing);
  return best;
}

// The name without the blanks at its end.
std::string_view withoutTrailingBlanks(std::string_view name) {
  std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// The names a request tries in turn: the name, then, when it ends in blanks,
// the name without them (each exactly, then ignoring letter case).
class NameCandidates {
 public:
  explicit NameCandidates(std::string_view name) : names_{name, withoutTrailingBlanks(name)} {
    if (names_[1].size() < name.size() && !names_[1].empty()) count_ = 2;
  }
  const std::string_view* begin() const { return names_; }
  const std::string_view* end() const { return names_ + count_; }

 private:
  std::string_view names_[2];
  int count_ = 1;
};

}  // namespace

int errorNumberForErrno(int error, bool folderExists) {
  switch (error) {
    case ENOENT:
      return systemErrorNumber(folderExists ? kDosFileNotFound : kDosPathNotFound);
    case ENOTDIR:       // a part of the path is a file, not a folder
    case ELOOP:         // symbolic links that never reach a file
    case ENAMETOOLONG:  // a name longer than the file system allows
      return systemErrorNumber(kDosPathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:  // a folder's name opened as a file
      return systemErrorNumber(kDosAccessDenied);
    case EMFILE:
    case ENFILE:
      return systemErrorNumber(kDosTooManyOpenFiles);
    case ENOMEM:
      return systemErrorNumber(kDosNotEnoughMemory);
    case EROFS:
      return deviceErrorNumber(kDeviceWriteProtected);
    case EIO:
      return deviceErrorNumber(kDeviceWriteFault);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // beyond the file-size limit: the medium is full for this file
      return kDiskFull;
    default:
      return systemErrorNumber(kDosNoReason);
  }
}

PosixFileSystem::PosixFileSystem(std::string baseFolder)
    : baseFolder_(baseFolder.empty() ? std::string(".") : std::move(baseFolder)) {}

PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::pathOf(std::string_view name) const {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string path = baseFolder_;
  path.push_back('/');
  path.append(name);
  return path;
}

std::optional<std::string> PosixFileSystem::matchIgnoringCase(std::string_view name) const {
  std::string path = (!name.empty() && name.front() == '/') ? std::string() : baseFolder_;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;  // a leading, doubled or final "/"
    std::string folder = path.empty() ? std::string("/") : path;
    path.push_back('/');
    if (part == "." || part == "..") {
      path.append(part);
      continue;
    }
    std::size_t partStart = path.size();
    path.append(part);
    if (entryExists(path)) continue;
    std::optional<std::string> entry = entryIgnoringCase(folder, part);
    if (!entry) return std::nullopt;
    path.replace(partStart, std::string::npos, *entry);
  }
  if (!name.empty() && name.back() == '/') path.push_back('/');
  return path;
}

bool PosixFileSystem::folderOfExists(std::string_view name) const {
  std::size_t slash = withoutFinalSlashes(name).rfind('/');
  if (slash == std::string_view::npos) return isFolder(baseFolder_);
  if (slash == 0) return true;  // the root
  std::optional<std::string> folder = matchIgnoringCase(name.substr(0, slash));
  return folder && isFolder(*folder);
}

std::string_view PosixFileSystem::withoutFinalSlashes(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return name;
}

FileSystem::Handle PosixFileSystem::openMatching(std::string_view name, int flags, bool creates) {
  // A NUL would end the name early for the operating system and so open
  // another file than the one named.
  if (name.empty() || name.find('\0') != std::string_view::npos) raiseError(kBadFileName);

  // Step 1: the exact name, then each part of it ignoring letter case; when
  // nothing matches and the name ends in blanks, both once more without them.
  int firstError = 0;
  for (const std::string_view candidate : NameCandidates(name)) {
    const std::string exact = pathOf(candidate);
    int file = openRetrying(exact, flags);
    if (file >= 0) return file;
    if (firstError == 0) firstError = errno;
    if (errno != ENOENT && errno != ENOTDIR) raiseSystemError(errorNumberForErrno(errno, true), errno, name);
    std::optional<std::string> matched = matchIgnoringCase(candidate);
    if (matched && *matched != exact) {
      file = openRetrying(*matched, flags);
      if (file >= 0) return file;
      if (errno != ENOENT) raiseSystemError(errorNumberForErrno(errno, true), errno, name);
    }
  }

  // Step 2: nothing matches. A creating request makes the file under the name
  // as given, in its folder as matched ignoring case.
  if (creates) {
    std::string path = pathOf(name);
    std::size_t slash = name.rfind('/');
    std::string_view last = name.substr(slash == std::string_view::npos ? 0 : slash + 1);
    if (!last.empty()) {
      std::optional<std::string> folder =
          slash == std::string_view::npos ? std::optional<std::string>(baseFolder_)
          : slash == 0                    ? std::optional<std::string>(std::string())
                                          : matchIgnoringCase(name.substr(0, slash));
      if (folder) path = *folder + "/" + std::string(last);
    }
    int file = openRetrying(path, flags | O_CREAT);
    if (file >= 0) return file;
    firstError = errno;
  }
  raiseSystemError(errorNumberForErrno(firstError, folderOfExists(name)), firstError, name);
}

std::optional<NamedFile> PosixFileSystem::fileNamed(std::string_view name) const {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  // The first entry that openMatching would open, found in the same order.
  for (const std::string_view candidate : NameCandidates(name)) {
    struct stat info;
    const std::string exact = pathOf(candidate);
    bool found = ::stat(exact.c_str(), &info) == 0;
    if (!found) {
      if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;  // the open would fail with this error
      const std::optional<std::string> matched = matchIgnoringCase(candidate);
      found = matched && ::stat(matched->c_str(), &info) == 0;
    }
    if (!found) continue;
    const FileIdentity identity{static_cast<unsigned long long>(info.st_dev),
                                static_cast<unsigned long long>(info.st_ino)};
    if (S_ISREG(info.st_mode)) return NamedFile{identity, false};
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) return NamedFile{identity, true};
    return std::nullopt;  // a folder, a socket, a block device
  }
  return std::nullopt;
}

FileSystem::Handle PosixFileSystem::createFile(std::string_view name) {
  return openMatching(name, O_WRONLY | O_TRUNC, true);
}

FileSystem::Handle PosixFileSystem::holdOwnFile(std::string_view name) {
  // Opened without O_TRUNC: the file is emptied only once it is held. A
  // FIFO's open waits here for its reader.
  const int file = openOwnFile(name);
  const auto fail = [&](int error) {
    ::close(file);
    raiseSystemError(errorNumberForErrno(error, true), error, name);
  };
  int held;
  do {
    held = ::flock(file, LOCK_EX | LOCK_NB);
  } while (held < 0 && errno == EINTR);
  if (held < 0) {
    if (errno == EWOULDBLOCK) {
      ::close(file);
      raiseErrorBecause(kPathFileAccess, kHeldByAnotherRun, name);
    }
    // A file system without locks: the run goes on without the hold.
    if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOTSUP) fail(errno);
  }
  // Only a file that holds bytes is cut: cutting an empty one changes
  // nothing, and would have the file system flush the whole output when
  // it is closed, as it does for a file rewritten after a cut to nothing.
  struct stat info;
  if (::fstat(file, &info) != 0) fail(errno);
  if (S_ISREG(info.st_mode) && info.st_size != 0) {
    int cut;
    do {
      cut = ::ftruncate(file, 0);
    } while (cut < 0 && errno == EINTR);
    if (cut < 0) fail(errno);
  }
  return file;
}

FileSystem::Handle PosixFileSystem::openOwnFile(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) raiseError(kBadFileName);
  const int file = openRetrying(pathOf(name), O_WRONLY | O_CREAT);
  if (file < 0) {
    const int error = errno;
    raiseSystemError(errorNumberForErrno(error, folderOfExists(name)), error, name);
  }
  return file;
}

FileSystem::Handle PosixFileSystem::openForReading(std::string_view name) {
  return openMatching(name, O_RDONLY, false);
}

FileSystem::Handle PosixFileSystem::openStandardInput() {
  // A descriptor of its own, so that closing the channel leaves standard
  // input itself open.
  const int file = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (file < 0) raiseSystemError(errorNumberForErrno(errno, true), errno);
  return file;
}

FileSystem::Handle PosixFileSystem::openForWriting(std::string_view name) {
  return openMatching(name, O_WRONLY, false);
}

void PosixFileSystem::seekToEnd(Handle file) {
  // A FIFO or a pipe has no end to move to; its writes go where it takes
  // them.
  if (::lseek(file, 0, SEEK_END) < 0 && errno != ESPIPE) raiseSystemError(errorNumberForErrno(errno, true), errno);
}

std::size_t PosixFileSystem::read(Handle file, char* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = ::read(file, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) raiseSystemError(errorNumberForErrno(errno, true), errno);
  return static_cast<std::size_t>(got);
}

std::size_t PosixFileSystem::write(Handle file, const char* data, std::size_t size) {
  // The system may store fewer bytes than asked; the rest is asked again
  // until it stores nothing more or fails. What it stored stays stored.
  std::size_t stored = 0;
  while (stored < size) {
    ssize_t put = ::write(file, data + stored, size - stored);
    if (put > 0) {
      stored += static_cast<std::size_t>(put);
    } else if (put == 0) {
      break;
    } else if (errno != EINTR) {
      raiseSystemError(errorNumberForErrno(errno, true), errno);
    }
  }
  return stored;
}

int PosixFileSystem::fullMediumCode() const { return ENOSPC; }

void PosixFileSystem::close(Handle file) noexcept {
  // Not retried on EINTR: Linux has released the descriptor either way, and a
  // second close could close a file opened meanwhile.
  ::close(file);
}

std::optional<std::uint64_t> PosixFileSystem::position(Handle file) noexcept {
  const off_t at = ::lseek(file, 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint64_t>(at);
}

bool PosixFileSystem::truncate(Handle file, std::uint64_t size) noexcept {
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  const off_t length = static_cast<off_t>(size);
  int cut;
  do {
    cut = ::ftruncate(file, length);
  } while (cut < 0 && errno == EINTR);
  return cut == 0 && ::lseek(file, length, SEEK_SET) == length;
}

std::size_t PosixFileSystem::writeWithoutRaising(Handle file, const char* data, std::size_t size) noexcept {
  // write(2) and errno only: this runs in signal handlers too.
  const int savedErrno = errno;
  std::size_t stored = 0;
  while (stored < size) {
    const ssize_t put = ::write(file, data + stored, size - stored);
    if (put > 0) {
      stored += static_cast<std::size_t>(put);
    } else if (put == 0 || errno != EINTR) {
      break;
    }
  }
  errno = savedErrno;
  return stored;
}

bool PosixFileSystem::isStream(Handle file) noexcept {
  struct stat info;
  return ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode);
}

bool PosixFileSystem::readWouldWait(Handle file) noexcept {
  // Nothing waiting and no end reached: no event at all (a writer that has
  // gone shows as POLLHUP, an end of file as POLLIN).
  pollfd waiting{file, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&waiting, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

}  // namespace tleconv
