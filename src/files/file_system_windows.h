// The file system of a Windows machine: files as bytes, nothing translated,
// through the wide calls (CreateFileW and its kin).
//
// Names are UTF-8 inside the program and go to the system as UTF-16; a name
// typed at the prompt holds code page 437 bytes, which convert as such
// (wide_text_windows.h). Relative names are taken from a base folder (the
// current one by default); every path is made full (GetFullPathNameW) and
// given the \\?\ form when it is 260 characters or more, so long paths open.
// The system matches names ignoring letter case (so a file that differs
// from AMSAT.ITK in case only is AMSAT.ITK here); as on POSIX, when nothing
// matches and the name ends in blanks it is tried once more without them.
// Devices (CON, NUL, COM1 and their kin) open as the system names them. The
// system's error codes become the program's error numbers in one table
// (windows_error_numbers.h). An empty name, or one holding a NUL byte,
// raises 64. Standard input, devices and pipes are streams, read as they
// come.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/file_system.h"

namespace tleconv {

class WindowsFileSystem : public FileSystem {
 public:
  // Relative names are looked up in `baseFolder` (an empty one is the current
  // folder), given in UTF-8.
  explicit WindowsFileSystem(std::string baseFolder = {});
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  // A stored file, or a stream (a device such as CON, NUL or COM1, or a
  // pipe); none for a folder or a name that reaches nothing.
  std::optional<NamedFile> fileNamed(std::string_view name) const override;
  Handle createFile(std::string_view name) override;
  // The own file is held by a lock on one byte far beyond any data
  // (LockFileEx): another run's lock on it fails, while every read and
  // write, the run's own appends through another handle among them, goes
  // on.
  Handle holdOwnFile(std::string_view name) override;
  Handle openOwnFile(std::string_view name) override;
  int fullMediumCode() const override;
  Handle openForReading(std::string_view name) override;
  Handle openStandardInput() override;
  Handle openForWriting(std::string_view name) override;
  void seekToEnd(Handle file) override;
  std::size_t read(Handle file, char* buffer, std::size_t size) override;
  std::size_t write(Handle file, const char* data, std::size_t size) override;
  void close(Handle file) noexcept override;
  std::optional<std::uint64_t> position(Handle file) noexcept override;
  bool truncate(Handle file, std::uint64_t size) noexcept override;
  std::size_t writeWithoutRaising(Handle file, const char* data, std::size_t size) noexcept override;
  bool isStream(Handle file) noexcept override;
  bool readWouldWait(Handle file) noexcept override;

 private:
  // The path the wide calls are given for a name: full, and in the long form
  // when it needs it.
  std::wstring pathOf(std::string_view name) const;
  // Opens the file the name matches with `access`; `creates` empties it, or
  // makes a file under the name as given when nothing matches.
  Handle openMatching(std::string_view name, unsigned long access, bool creates);
  Handle keep(void* handle);
  // The own file under exactly its name, opened for writing (created when
  // missing), never emptied: the system's handle.
  void* openOwnHandle(std::string_view name) const;
  void* handleOf(Handle file) const;
  // The handle, or null, without raising (the console control handler's
  // thread uses it).
  void* handleOrNull(Handle file) const noexcept;

  static constexpr std::size_t kMaxOpenFiles = 64;
  std::wstring baseFolder_;
  // The system's handles, by Handle; null when free. A fixed table: the
  // console control handler's thread may read it while a file is opened.
  std::array<void*, kMaxOpenFiles> open_{};
};

}  // namespace tleconv
