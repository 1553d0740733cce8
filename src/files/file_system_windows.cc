#include "files/file_system_windows.h"

#include <windows.h>

#include <functional>

#include "base/errors.h"
#include "base/wide_text_windows.h"
#include "files/long_path.h"
#include "files/windows_error_numbers.h"

namespace tleconv {
namespace {

// The name without the blanks at its end.
std::string_view withoutTrailingBlanks(std::string_view name) {
  std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

bool isMissing(unsigned long error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The program's number for the system's error, with the error itself and
// the file's name.
[[noreturn]] void raiseWindowsError(unsigned long error, std::string_view name = {}) {
  raiseSystemError(errorNumberForWindowsError(error), static_cast<int>(error), name);
}

// The byte the run's hold locks: far beyond any data, so that no read or
// write of the file ever meets it.
constexpr DWORD kHeldByteLow = 0xFFFFFFFE;
constexpr DWORD kHeldByteHigh = 0x7FFFFFFF;

}  // namespace

WindowsFileSystem::WindowsFileSystem(std::string baseFolder) : baseFolder_(wideFromUtf8(baseFolder)) {}

WindowsFileSystem::~WindowsFileSystem() {
  for (void* handle : open_) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
}

std::wstring WindowsFileSystem::pathOf(std::string_view name) const {
  std::wstring wide = wideFromUtf8(name);
  const bool relative = !(wide.size() >= 2 && wide[1] == L':') && !wide.starts_with(L"\\") && !wide.starts_with(L"/");
  if (relative && !baseFolder_.empty()) wide = baseFolder_ + L"\\" + wide;
  // A path that is already in the long form says exactly what it names.
  if (wide.starts_with(L"\\\\?\\")) return wide;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return wide;  // the open reports what is wrong with it
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  return longPathForm(full);
}

void* WindowsFileSystem::handleOrNull(Handle file) const noexcept {
  if (file < 0 || static_cast<std::size_t>(file) >= open_.size()) return nullptr;
  return open_[static_cast<std::size_t>(file)];
}

void* WindowsFileSystem::handleOf(Handle file) const {
  void* handle = handleOrNull(file);
  if (handle == nullptr) raiseError(systemErrorNumber(6));  // an invalid handle
  return handle;
}

FileSystem::Handle WindowsFileSystem::openMatching(std::string_view name, unsigned long access, bool creates) {
  // A NUL would end the name early for the system and so open another file
  // than the one named.
  if (name.empty() || name.find('\0') != std::string_view::npos) raiseError(kBadFileName);

  // Step 1: an existing file under the name, then without its trailing
  // blanks (a creating request empties it).
  const std::string_view candidates[2] = {name, withoutTrailingBlanks(name)};
  const int candidateCount = (candidates[1].size() < name.size() && !candidates[1].empty()) ? 2 : 1;
  unsigned long firstError = 0;
  for (int i = 0; i < candidateCount; ++i) {
    const std::wstring path = pathOf(candidates[i]);
    HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      if (creates && ::GetFileType(handle) == FILE_TYPE_DISK && !::SetEndOfFile(handle)) {
        const unsigned long error = ::GetLastError();
        ::CloseHandle(handle);
        raiseWindowsError(error, name);
      }
      return keep(handle);
    }
    const unsigned long error = ::GetLastError();
    if (firstError == 0) firstError = error;
    if (!isMissing(error)) raiseWindowsError(error, name);
  }

  // Step 2: nothing matches. A creating request makes the file under the name
  // as given.
  if (creates) {
    const std::wstring path = pathOf(name);
    HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return keep(handle);
    firstError = ::GetLastError();
  }
  raiseWindowsError(firstError, name);
}

FileSystem::Handle WindowsFileSystem::keep(void* handle) {
  for (std::size_t slot = 0; slot < open_.size(); ++slot) {
    if (open_[slot] == nullptr) {
      open_[slot] = handle;
      return static_cast<Handle>(slot);
    }
  }
  ::CloseHandle(handle);
  raiseError(systemErrorNumber(4));  // too many open files
}

std::optional<NamedFile> WindowsFileSystem::fileNamed(std::string_view name) const {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string_view candidates[2] = {name, withoutTrailingBlanks(name)};
  const int candidateCount = (candidates[1].size() < name.size() && !candidates[1].empty()) ? 2 : 1;
  for (int i = 0; i < candidateCount; ++i) {
    const std::wstring path = pathOf(candidates[i]);
    // Opened for no access at all: a file held by another program is still
    // found, and nothing is read.
    HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (isMissing(::GetLastError())) continue;
      return std::nullopt;
    }
    NamedFile found;
    const DWORD type = ::GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = false;
    if (type == FILE_TYPE_DISK) {
      known = ::GetFileInformationByHandle(handle, &information) &&
              (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
      found.identity = FileIdentity{information.dwVolumeSerialNumber,
                                    (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                                        information.nFileIndexLow};
    } else if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
      // A device or a pipe: read as it comes. Its identity is its full name.
      known = true;
      found.stream = true;
      found.identity = FileIdentity{~0ULL, std::hash<std::wstring>{}(path)};
    }
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return found;
  }
  return std::nullopt;
}

FileSystem::Handle WindowsFileSystem::openStandardInput() {
  // A handle of its own, so that closing the channel leaves standard input
  // itself open.
  HANDLE process = ::GetCurrentProcess();
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    raiseWindowsError(::GetLastError());
  }
  return keep(copy);
}

FileSystem::Handle WindowsFileSystem::createFile(std::string_view name) {
  return openMatching(name, GENERIC_WRITE, true);
}

void* WindowsFileSystem::openOwnHandle(std::string_view name) const {
  if (name.empty() || name.find('\0') != std::string_view::npos) raiseError(kBadFileName);
  HANDLE handle = ::CreateFileW(pathOf(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raiseWindowsError(::GetLastError(), name);
  return handle;
}

FileSystem::Handle WindowsFileSystem::holdOwnFile(std::string_view name) {
  // Opened without emptying it: the file is emptied only once it is held.
  HANDLE handle = openOwnHandle(name);
  // A device (NUL, CON) is neither held nor emptied.
  if (::GetFileType(handle) == FILE_TYPE_DISK) {
    OVERLAPPED at{};
    at.Offset = kHeldByteLow;
    at.OffsetHigh = kHeldByteHigh;
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const unsigned long error = ::GetLastError();
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        ::CloseHandle(handle);
        raiseErrorBecause(kPathFileAccess, kHeldByAnotherRun, name);
      }
      // A file system without locks: the run goes on without the hold.
      if (error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
        ::CloseHandle(handle);
        raiseWindowsError(error, name);
      }
    }
    if (!::SetEndOfFile(handle)) {
      const unsigned long error = ::GetLastError();
      ::CloseHandle(handle);
      raiseWindowsError(error, name);
    }
  }
  return keep(handle);
}

FileSystem::Handle WindowsFileSystem::openOwnFile(std::string_view name) {
  return keep(openOwnHandle(name));
}

int WindowsFileSystem::fullMediumCode() const { return ERROR_DISK_FULL; }

FileSystem::Handle WindowsFileSystem::openForReading(std::string_view name) {
  return openMatching(name, GENERIC_READ, false);
}

FileSystem::Handle WindowsFileSystem::openForWriting(std::string_view name) {
  return openMatching(name, GENERIC_WRITE, false);
}

void WindowsFileSystem::seekToEnd(Handle file) {
  HANDLE handle = handleOf(file);
  // A device has no end to move to; its writes go where it takes them.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return;
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_END)) raiseWindowsError(::GetLastError());
}

std::size_t WindowsFileSystem::read(Handle file, char* buffer, std::size_t size) {
  HANDLE handle = handleOf(file);
  DWORD got = 0;
  const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!::ReadFile(handle, buffer, asked, &got, nullptr)) {
    const unsigned long error = ::GetLastError();
    // A pipe whose writer has gone, or a device at its end: the end of the file.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    raiseWindowsError(error);
  }
  return got;
}

std::size_t WindowsFileSystem::write(Handle file, const char* data, std::size_t size) {
  HANDLE handle = handleOf(file);
  // The system may store fewer bytes than asked; the rest is asked again
  // until it stores nothing more or fails. What it stored stays stored.
  std::size_t stored = 0;
  while (stored < size) {
    const std::size_t left = size - stored;
    const DWORD asked = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!::WriteFile(handle, data + stored, asked, &put, nullptr)) {
      const unsigned long error = ::GetLastError();
      if (put > 0) stored += put;
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) break;  // the caller says 61
      raiseWindowsError(error);
    }
    if (put == 0) break;
    stored += put;
  }
  return stored;
}

void WindowsFileSystem::close(Handle file) noexcept {
  void* handle = handleOrNull(file);
  if (handle == nullptr) return;
  open_[static_cast<std::size_t>(file)] = nullptr;
  ::CloseHandle(handle);
}

std::optional<std::uint64_t> WindowsFileSystem::position(Handle file) noexcept {
  HANDLE handle = handleOrNull(file);
  if (handle == nullptr || ::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER at{};
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT)) return std::nullopt;
  return static_cast<std::uint64_t>(at.QuadPart);
}

bool WindowsFileSystem::truncate(Handle file, std::uint64_t size) noexcept {
  HANDLE handle = handleOrNull(file);
  if (handle == nullptr || size > static_cast<std::uint64_t>(INT64_MAX)) return false;
  LARGE_INTEGER length{};
  length.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
}

std::size_t WindowsFileSystem::writeWithoutRaising(Handle file, const char* data, std::size_t size) noexcept {
  HANDLE handle = handleOrNull(file);
  if (handle == nullptr) return 0;
  std::size_t stored = 0;
  while (stored < size) {
    const std::size_t left = size - stored;
    DWORD put = 0;
    const bool wrote = ::WriteFile(handle, data + stored, left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left),
                                   &put, nullptr);
    stored += put;
    if (!wrote || put == 0) break;
  }
  return stored;
}

bool WindowsFileSystem::isStream(Handle file) noexcept {
  HANDLE handle = handleOrNull(file);
  return handle == nullptr || ::GetFileType(handle) != FILE_TYPE_DISK;
}

bool WindowsFileSystem::readWouldWait(Handle file) noexcept {
  HANDLE handle = handleOrNull(file);
  if (handle == nullptr) return false;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return false;
    case FILE_TYPE_PIPE: {
      // A pipe whose writer has gone fails the peek: its read ends at once.
      DWORD waiting = 0;
      return ::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0;
    }
    default:
      // A device whose bytes cannot be counted without taking them: its read
      // may always wait.
      return true;
  }
}

}  // namespace tleconv
