/*
 * Answers file requests from strings in memory, so a test can count the requests and shape their
 * results. Each open stores a name and a position under a new handle; later requests look the
 * handle up and reach the bytes through that name. Two handles on one name therefore share the
 * content but keep separate positions.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/errors.h"

namespace tleconv::testing {

namespace {

MisuseReport gMisuseReport = nullptr;

// With a report set this returns, so callers need their own way out: handle() and write() raise
// kDeviceError afterwards.
void reportMisuse(const std::string& what) {
  if (gMisuseReport != nullptr) {
    gMisuseReport(what);
    return;
  }
  std::fprintf(stderr, "MemoryFileSystem misused: %s\n", what.c_str());
  std::abort();
}

}  // namespace

void setMisuseReport(MisuseReport report) { gMisuseReport = report; }

// Handle numbers only count up: after 3 is closed the next open gives 4, so a late request on 3 is
// still caught as misuse.
FileSystem::Handle MemoryFileSystem::add(std::string_view name) {
  open_[nextHandle_] = OpenFile{std::string(name), 0};
  return nextHandle_++;
}

MemoryFileSystem::OpenFile& MemoryFileSystem::handle(Handle file) {
  auto found = open_.find(file);
  if (found == open_.end()) {
    reportMisuse("request on handle " + std::to_string(file) + ", which is not open");
    raiseError(kDeviceError);
  }
  return found->second;
}

FileSystem::Handle MemoryFileSystem::createFile(std::string_view name) {
  files[std::string(name)].clear();
  return add(name);
}

FileSystem::Handle MemoryFileSystem::openForReading(std::string_view name) {
  if (files.find(name) == files.end()) raiseError(kFileNotFound);
  return add(name);
}

std::optional<NamedFile> MemoryFileSystem::fileNamed(std::string_view name) const {
  const auto found = files.find(name);
  if (found == files.end()) return std::nullopt;
  // The number is the name's place in the sorted map plus one: with files "a" and "b", "b" gets 2.
  // Adding "aa" moves "b" to 3, so compare identities only while the set of names is unchanged.
  const auto inode = static_cast<unsigned long long>(std::distance(files.begin(), found)) + 1;
  return NamedFile{FileIdentity{0, inode}, streams.contains(name)};
}

FileSystem::Handle MemoryFileSystem::openStandardInput() {
  const Handle file = add("");
  open_[file].standardInput = true;
  return file;
}

FileSystem::Handle MemoryFileSystem::openForWriting(std::string_view name) {
  // The file must already exist. Its content is kept and the position starts at 0, so writes
  // overwrite from the start unless seekToEnd comes first.
  return openForReading(name);
}

void MemoryFileSystem::seekToEnd(Handle file) {
  OpenFile& open = handle(file);
  open.position = files[open.name].size();
}

std::size_t MemoryFileSystem::read(Handle file, char* buffer, std::size_t size) {
  ++reads;
  OpenFile& open = handle(file);
  if (readError != 0) raiseError(readError);
  const std::string& bytes = open.standardInput ? standardInput : files[open.name];
  // The inner min keeps the subtraction from wrapping when the position lies past the end, as
  // after another handle's cut. With 10 bytes, position 8 and size 4, the count is 2, then 0.
  std::size_t count = std::min({size, readLimit, bytes.size() - std::min(open.position, bytes.size())});
  std::copy_n(bytes.data() + open.position, count, buffer);
  open.position += count;
  return count;
}

std::size_t MemoryFileSystem::write(Handle file, const char* data, std::size_t size) {
  ++writes;
  OpenFile& open = handle(file);
  if (open.standardInput) {
    reportMisuse("write on standard input");
    raiseError(kDeviceError);
  }
  std::string& bytes = files[open.name];
  // With spaceLeft 3, a write of 5 bytes stores 3 and returns 3; the next returns 0. Overwriting
  // uses up space too.
  std::size_t count = std::min(size, spaceLeft);
  // Taking the larger size keeps the bytes behind an overwrite in the middle.
  bytes.resize(std::max(bytes.size(), open.position + count));
  std::copy_n(data, count, bytes.data() + open.position);
  open.position += count;
  spaceLeft -= count;
  return count;
}

std::optional<std::uint64_t> MemoryFileSystem::position(Handle file) noexcept {
  if (!seekable) return std::nullopt;
  return handle(file).position;
}

bool MemoryFileSystem::truncate(Handle file, std::uint64_t size) noexcept {
  ++truncates;
  if (!seekable) return false;
  OpenFile& open = handle(file);
  std::string& bytes = files[open.name];
  // Only ever shortens the file, though the position moves to `size` in either case.
  if (size < bytes.size()) bytes.resize(size);
  open.position = size;
  return true;
}

std::size_t MemoryFileSystem::writeWithoutRaising(Handle file, const char* data, std::size_t size) noexcept {
  return write(file, data, size);
}

void MemoryFileSystem::close(Handle file) noexcept {
  if (open_.erase(file) == 0) reportMisuse("handle " + std::to_string(file) + " closed twice");
}

bool MemoryFileSystem::isStream(Handle file) noexcept {
  const OpenFile& open = handle(file);
  return open.standardInput ? standardInputIsStream : streams.contains(open.name);
}

bool MemoryFileSystem::readWouldWait(Handle file) noexcept {
  const OpenFile& open = handle(file);
  if (!(open.standardInput ? standardInputIsStream : streams.contains(open.name))) return false;
  // Counted for streams only; a stored file has already returned false.
  ++waitsAsked;
  return waitBeforeEachRead;
}

}  // namespace tleconv::testing
