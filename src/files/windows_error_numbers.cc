/*
 * Maps a Windows error code to the program's error number, by range for the low codes and by name
 * for a few higher ones, so that callers raise the same numbers as on POSIX.
 */
#include "files/windows_error_numbers.h"

#include "base/errors.h"

namespace tleconv {

namespace {

// The Windows error codes the table names (winerror.h).
constexpr unsigned long kFirstCriticalError = 19;  // ERROR_WRITE_PROTECT
constexpr unsigned long kLastCriticalError = 31;   // ERROR_GEN_FAILURE
constexpr unsigned long kSharingViolation = 32;
constexpr unsigned long kLockViolation = 33;
constexpr unsigned long kHandleDiskFull = 39;
constexpr unsigned long kDiskFullError = 112;
constexpr unsigned long kInvalidName = 123;
constexpr unsigned long kBadPathname = 161;
constexpr unsigned long kFilenameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
constexpr unsigned long kNotAFolder = 267;       // ERROR_DIRECTORY

// The DOS codes the program's tables are written for.
constexpr int kDosNoReason = 0;
constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;

}  // namespace

int errorNumberForWindowsError(unsigned long error) {
  // Codes 1 to 18 pass unchanged as DOS codes; 0 fails both range tests and reaches the default.
  if (error >= 1 && error < kFirstCriticalError) return systemErrorNumber(static_cast<int>(error));
  if (error >= kFirstCriticalError && error <= kLastCriticalError) {
    // Device codes count from 0: 19 gives 0, 29 gives 10, 31 gives 12.
    return deviceErrorNumber(static_cast<int>(error - kFirstCriticalError));
  }
  switch (error) {
    case kSharingViolation:
    case kLockViolation:
      return systemErrorNumber(kDosAccessDenied);
    // WindowsFileSystem::write stops short on these two instead of raising, so they come from
    // other calls, such as SetEndOfFile.
    case kHandleDiskFull:
    case kDiskFullError:
      return kDiskFull;
    case kInvalidName:
    case kBadPathname:
    case kFilenameTooLong:
    case kNotAFolder:
      return systemErrorNumber(kDosPathNotFound);
    default:
      return systemErrorNumber(kDosNoReason);
  }
}

}  // namespace tleconv
