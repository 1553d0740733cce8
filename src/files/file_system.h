// What the text file channels need of the operating system's files. Every
// request that fails raises the program's error number for the failure, with
// the system's own code for it and, where the request names one, the file's
// name (errors.h); no request returns a failure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tleconv {

// Why holdOwnFile fails when another process holds the file.
inline constexpr std::string_view kHeldByAnotherRun = "another tleconv is writing this file";

// Which file a name leads to: two names lead to the same file when these match.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a name leads to, as found without opening it.
struct NamedFile {
  FileIdentity identity;
  // A FIFO, a pipe or a device: its bytes come as they come and are read
  // once, so it is opened once, for reading, and never written to.
  bool stream = false;
};

class FileSystem {
 public:
  using Handle = int;

  virtual ~FileSystem() = default;

  // The file that opening the name for reading would reach, found by the
  // same lookup without opening anything: a stored file or a stream; none
  // when the name reaches nothing, a folder or anything else. Never raises.
  virtual std::optional<NamedFile> fileNamed(std::string_view name) const = 0;

  // Creates the named file, or empties it when it exists, for writing.
  virtual Handle createFile(std::string_view name) = 0;
  // Opens an existing file for reading only; a missing file raises 53.
  virtual Handle openForReading(std::string_view name) = 0;
  // This process's standard input, open for reading only, read as a stream.
  virtual Handle openStandardInput() = 0;
  // Opens an existing file for writing only; a missing file raises 53.
  virtual Handle openForWriting(std::string_view name) = 0;
  // The program's own output file, under exactly the name given: its letter
  // case counts and no other file is matched, the name being the program's
  // and not a user's.
  //
  // Opens it for writing, creating it when missing, takes this process's
  // exclusive hold on it, then empties it, in that order: a file that another
  // process holds is never emptied. The hold lasts until the handle is
  // closed; it keeps out another process's hold only, never a write, so the
  // file can be opened again (openOwnFile) and appended to. Where the file
  // system keeps no holds the file is opened and emptied without one; a
  // stream (a FIFO) is held once its open has returned, and not emptied. A
  // file another process holds raises 75 with the text kHeldByAnotherRun.
  // The default is createFile's (a file system that keeps no holds and
  // matches names exactly).
  virtual Handle holdOwnFile(std::string_view name) { return createFile(name); }
  // Opens the own file for writing, under exactly the name given, creating
  // it when missing. The default is openForWriting's, then createFile's.
  virtual Handle openOwnFile(std::string_view name);
  // Moves the position of a file open for writing to its end.
  virtual void seekToEnd(Handle file) = 0;
  // Reads up to `size` bytes at the position; 0 at the end of the file.
  virtual std::size_t read(Handle file, char* buffer, std::size_t size) = 0;
  // Writes the bytes at the position and returns how many were stored, which
  // is fewer than `size` only when the medium is full.
  virtual std::size_t write(Handle file, const char* data, std::size_t size) = 0;
  // The system's code for a full medium (ENOSPC, ERROR_DISK_FULL): why a
  // write stored fewer bytes than asked. 0 when the system has none.
  virtual int fullMediumCode() const { return 0; }
  // Closes the file; every failure is ignored.
  virtual void close(Handle file) noexcept = 0;

  // For a writer that must leave a file holding whole records only. None of
  // these raises, and each is async-signal-safe where signals exist, so the
  // path that writes before a signal ends the program may use them.
  //
  // Where the next write goes, counted from the file's first byte; none when
  // the file has no position (a pipe) or the system cannot tell.
  virtual std::optional<std::uint64_t> position(Handle file) noexcept = 0;
  // Cuts the file to its first `size` bytes and moves the position there;
  // false when the system refuses.
  virtual bool truncate(Handle file, std::uint64_t size) noexcept = 0;
  // Writes the bytes at the position, asking again after a short write;
  // gives how many were stored, which is fewer than `size` after a failure.
  virtual std::size_t writeWithoutRaising(Handle file, const char* data, std::size_t size) noexcept = 0;

  // For a reader of a stream, which must show what it has done before it
  // waits for more. Neither raises.
  //
  // Whether the open file is a stream (a FIFO, a pipe, a device) rather than
  // a stored file; what cannot be told counts as a stream.
  virtual bool isStream(Handle file) noexcept = 0;
  // Whether a read of the file now would wait for bytes to come: none are
  // waiting, and the writer has not gone. False for a stored file, and when
  // the system cannot tell (the read then waits as it must).
  virtual bool readWouldWait(Handle file) noexcept = 0;
};

}  // namespace tleconv
