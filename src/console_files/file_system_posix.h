// The file system of a POSIX machine: files as bytes, nothing translated.
//
// Names are matched as a DOS user expects on a case-sensitive file system: the
// exact name first, otherwise each part of the path ignoring ASCII letter
// case; when nothing matches and the name ends in blanks, once more without
// them; a name that still matches nothing is created as given where the
// request creates. Relative names are taken from a base folder (the current
// one by default). The operating system's failures become the program's
// error numbers in one table (errorNumberForErrno).
#pragma once

#include <string>

#include "console_files/file_system.h"

namespace tleconv {

class PosixFileSystem : public FileSystem {
 public:
  // Relative names are looked up in `baseFolder`.
  explicit PosixFileSystem(std::string baseFolder = ".");
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  Handle createFile(std::string_view name) override;
  Handle openForReading(std::string_view name) override;
  Handle openForWriting(std::string_view name) override;
  void seekToEnd(Handle file) override;
  std::size_t read(Handle file, char* buffer, std::size_t size) override;
  std::size_t write(Handle file, const char* data, std::size_t size) override;
  void close(Handle file) noexcept override;

 private:
  std::string baseFolder_;
};

// The program's error number for an errno of a file request. `name` and the
// base folder tell 53 (the folder exists) from 76 (a folder on the way is
// missing) for ENOENT.
int errorNumberForErrno(int error, bool folderExists);

}  // namespace tleconv
