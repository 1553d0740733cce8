// The file system of a POSIX machine: files as bytes, nothing translated.
//
// Names are matched as a DOS user expects on a case-sensitive file system: the
// exact name first, otherwise each part of the path ignoring ASCII letter
// case; when nothing matches and the name ends in blanks, once more without
// them; a name that still matches nothing is created as given where the
// request creates. The program's own file (holdOwnFile, openOwnFile) is
// matched exactly: a file whose name differs from it in letter case only is
// left alone. Relative names are taken from a base folder (the current
// one by default). The operating system's failures become the program's
// error numbers in one table (errorNumberForErrno). An empty name, or one
// holding a NUL byte, raises 64.
//
// A regular file is a stored file; a FIFO, a pipe (/dev/stdin, /dev/fd/N) or
// a character device is a stream. fileNamed tells them apart with stat alone:
// opening a FIFO to look at it would wait for a writer, and reading it would
// take bytes no later open sees again.
//
// A write beyond the file-size limit fails with error 61 once the process
// ignores SIGXFSZ (the program does so at its start); otherwise the signal's
// default action ends the process.
#pragma once

#include <optional>
#include <string>

#include "files/file_system.h"

namespace tleconv {

class PosixFileSystem : public FileSystem {
 public:
  // Relative names are looked up in `baseFolder` (an empty one is the current
  // folder).
  explicit PosixFileSystem(std::string baseFolder = ".");
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  Handle createFile(std::string_view name) override;
  // The own file is held with flock, which Linux keeps per open file: the
  // pass's own appends through another open are never kept out.
  Handle holdOwnFile(std::string_view name) override;
  Handle openOwnFile(std::string_view name) override;
  std::optional<NamedFile> fileNamed(std::string_view name) const override;
  Handle openForReading(std::string_view name) override;
  Handle openStandardInput() override;
  Handle openForWriting(std::string_view name) override;
  void seekToEnd(Handle file) override;
  std::size_t read(Handle file, char* buffer, std::size_t size) override;
  std::size_t write(Handle file, const char* data, std::size_t size) override;
  int fullMediumCode() const override;
  void close(Handle file) noexcept override;
  std::optional<std::uint64_t> position(Handle file) noexcept override;
  bool truncate(Handle file, std::uint64_t size) noexcept override;
  std::size_t writeWithoutRaising(Handle file, const char* data, std::size_t size) noexcept override;
  bool isStream(Handle file) noexcept override;
  bool readWouldWait(Handle file) noexcept override;

 private:
  // The path the operating system is given for a name: relative names are
  // taken from the base folder.
  std::string pathOf(std::string_view name) const;
  // The path of the existing entry that the name matches part by part, each
  // part exactly or else ignoring ASCII letter case; none when a part matches
  // nothing.
  std::optional<std::string> matchIgnoringCase(std::string_view name) const;
  // Whether the folder that would hold the named file exists.
  bool folderOfExists(std::string_view name) const;
  static std::string_view withoutFinalSlashes(std::string_view name);
  // Opens the file the name matches with `flags`; `creates` makes a file
  // under the name as given when nothing matches.
  Handle openMatching(std::string_view name, int flags, bool creates);

  std::string baseFolder_;
};

// The program's error number for an errno of a file request. For ENOENT,
// `folderExists` tells 53 (the file's folder exists) from 76 (a folder on the
// way is missing).
int errorNumberForErrno(int error, bool folderExists);

}  // namespace tleconv
