// A file system held in memory, for the channel tests that must see what the
// channels ask of the system: how many requests, with reads cut short at will
// and a medium that fills up. It needs no test framework, so the fuzz targets
// use it too.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "files/file_system.h"

namespace tleconv::testing {

// How a misuse by the caller (a request on a handle that is not open, a
// second close) is reported. Without a report set: a line on standard error,
// then abort(). The tests' main sets one that fails the running test.
using MisuseReport = void (*)(const std::string& what);
void setMisuseReport(MisuseReport report);

class MemoryFileSystem : public FileSystem {
 public:
  // The files by name, matched exactly.
  std::map<std::string, std::string, std::less<>> files;
  // What openStandardInput reads, and whether it is a stream (a pipe) or a
  // stored file redirected to it.
  std::string standardInput;
  bool standardInputIsStream = true;
  // The files that count as streams (fileNamed), by name.
  std::set<std::string, std::less<>> streams;
  // The most bytes one read returns.
  std::size_t readLimit = std::numeric_limits<std::size_t>::max();
  // Bytes the medium still takes; a write stores what fits and reports it.
  std::size_t spaceLeft = std::numeric_limits<std::size_t>::max();
  // When not 0, every read raises this error number.
  int readError = 0;

  int reads = 0;   // read requests so far
  int writes = 0;  // write requests so far
  int truncates = 0;  // truncate requests so far
  // Whether a stream's read would wait (readWouldWait), and how many times
  // that was asked.
  bool waitBeforeEachRead = false;
  int waitsAsked = 0;
  // When false, the files have no position and cannot be cut (as a pipe).
  bool seekable = true;
  int openFiles() const { return static_cast<int>(open_.size()); }

  Handle createFile(std::string_view name) override;
  std::optional<NamedFile> fileNamed(std::string_view name) const override;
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
  struct OpenFile {
    std::string name;
    std::size_t position = 0;
    bool standardInput = false;  // reads `standardInput`, not a file
  };
  Handle add(std::string_view name);
  OpenFile& handle(Handle file);

  std::map<Handle, OpenFile> open_;
  Handle nextHandle_ = 3;
};

}  // namespace tleconv::testing
