/*
 * Checks the translation of Windows error codes into the program's own error numbers, one table
 * row per code. Several codes may share a number, and codes with no closer match must still give
 * one.
 */
#include "files/windows_error_numbers.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace tleconv {
namespace {

// The code has the type GetLastError returns; written as plain numbers, the codes need no Windows
// header here.
struct WindowsErrorCase {
  const char* name;
  unsigned long code;
  int expected;
};

// Rows 18 and 19 sit on the seam between two ranges: the first still gives kFileNotFound, the next
// kWriteProtected. Rows 109 and 0 pin the fallback, kDeviceError, which holds even when a failure
// left no code.
const WindowsErrorCase kWindowsErrorCases[] = {
    {"ERROR_FILE_NOT_FOUND", 2, kFileNotFound},
    {"ERROR_PATH_NOT_FOUND", 3, kPathNotFound},
    {"ERROR_TOO_MANY_OPEN_FILES", 4, kTooManyFiles},
    {"ERROR_ACCESS_DENIED", 5, kPathFileAccess},
    {"ERROR_NOT_ENOUGH_MEMORY", 8, kOutOfMemory},
    {"ERROR_INVALID_DRIVE", 15, kFileNotFound},
    {"ERROR_NOT_SAME_DEVICE", 17, kNotSameDevice},
    {"ERROR_NO_MORE_FILES, the last file-request code", 18, kFileNotFound},
    {"ERROR_WRITE_PROTECT, the first critical-error code", 19, kWriteProtected},
    {"ERROR_BAD_UNIT", 20, kDeviceFault},
    {"ERROR_NOT_READY", 21, kDriveNotReady},
    {"ERROR_CRC", 23, kMediumError},
    {"ERROR_WRITE_FAULT", 29, kMediumError},
    {"ERROR_GEN_FAILURE, the last critical-error code", 31, kDeviceFault},
    {"ERROR_SHARING_VIOLATION: a tracker holds the file", 32, kPathFileAccess},
    {"ERROR_LOCK_VIOLATION", 33, kPathFileAccess},
    {"ERROR_HANDLE_DISK_FULL", 39, kDiskFull},
    {"ERROR_DISK_FULL", 112, kDiskFull},
    {"ERROR_INVALID_NAME", 123, kPathNotFound},
    {"ERROR_FILENAME_EXCED_RANGE", 206, kPathNotFound},
    {"ERROR_BROKEN_PIPE: no more specific number", 109, kDeviceError},
    {"no error code", 0, kDeviceError},
};

TEST(WindowsErrorNumbers, FollowTheDosTables) {
  for (const auto& c : kWindowsErrorCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorNumberForWindowsError(c.code), c.expected);
  }
}

}  // namespace
}  // namespace tleconv
