#include "base/errors.h"

#include <atomic>
#include <utility>

namespace tleconv {
namespace {

// The place is the program's: a thread that raises while another sets it
// reads a whole value. The floating state is each thread's own, as its
// floating unit is.
std::atomic<int> gPlace{0};
thread_local int gPendingFloatError = 0;

}  // namespace

RaisedError::RaisedError(int number, int place, ErrorCause cause)
    : number_(number), place_(place), cause_(std::make_shared<const ErrorCause>(std::move(cause))) {}

RaisedError RaisedError::atPlace(int place) const {
  RaisedError moved = *this;
  moved.place_ = place;
  return moved;
}

RaisedError RaisedError::concerning(std::string_view name) const {
  if (!fileName().empty() || name.empty()) return *this;
  ErrorCause cause = cause_ ? *cause_ : ErrorCause{};
  cause.fileName = std::string(name);
  return RaisedError(number_, place_, std::move(cause));
}

const char* RaisedError::what() const noexcept { return "tleconv error"; }

void setErrorPlace(int place) { gPlace.store(place, std::memory_order_relaxed); }
int currentErrorPlace() { return gPlace.load(std::memory_order_relaxed); }

void raiseError(int number) {
  // The floating unit needs no reset here: every floating step of the
  // program runs in round-to-nearest with a 64-bit significand, and nothing
  // ever changes that setting.
  if (gPendingFloatError != 0) {
    number = gPendingFloatError;
    gPendingFloatError = 0;
  }
  throw RaisedError(number, currentErrorPlace());
}

namespace {

// A pending floating failure takes the place of the number, as in raiseError;
// the cause then says nothing, being no longer the failure's.
[[noreturn]] void raiseWithCause(int number, ErrorCause cause) {
  if (gPendingFloatError != 0) raiseError(number);
  throw RaisedError(number, currentErrorPlace(), std::move(cause));
}

}  // namespace

void raiseSystemError(int number, int systemCode, std::string_view fileName) {
  raiseWithCause(number, ErrorCause{systemCode, std::string(), std::string(fileName)});
}

void raiseErrorBecause(int number, std::string_view why, std::string_view fileName) {
  raiseWithCause(number, ErrorCause{0, std::string(why), std::string(fileName)});
}

int pendingFloatError() { return gPendingFloatError; }

void recordFloatFailure(int number) {
  if (gPendingFloatError == 0) gPendingFloatError = number;
}

void checkFloat() {
  if (gPendingFloatError != 0) raiseError(gPendingFloatError);
}

void resetFloatState() { gPendingFloatError = 0; }

int systemErrorNumber(int code) {
  // Index: the operating system's failure code 0 to 18; above 18 counts as 0.
  static constexpr int kByCode[19] = {
      kDeviceError,     // 0 none given
      kDeviceError,     // 1 invalid function
      kFileNotFound,    // 2 file not found
      kPathNotFound,    // 3 path not found
      kTooManyFiles,    // 4 too many open files
      kPathFileAccess,  // 5 access denied
      kDeviceError,     // 6 invalid handle
      kDeviceError,     // 7 memory control damaged
      kOutOfMemory,     // 8 not enough memory
      kDeviceError,     // 9 to 14: other invalid requests
      kDeviceError,  kDeviceError, kDeviceError, kDeviceError, kDeviceError,
      kFileNotFound,    // 15 invalid drive
      kPathFileAccess,  // 16 attempt to remove the current directory
      kNotSameDevice,   // 17 not the same device
      kFileNotFound,    // 18 no more files
  };
  if (code < 0 || code > 18) code = 0;
  return kByCode[code];
}

int deviceErrorNumber(int code) {
  static constexpr int kByCode[16] = {
      kWriteProtected,  // 0 medium is write-protected
      kDeviceFault,     // 1 unit not recognised
      kDriveNotReady,   // 2 drive not ready
      kDeviceError,     // 3 command not recognised
      kMediumError,     // 4 data error
      kDeviceError,     // 5 bad request length
      kMediumError,     // 6 seek error
      kMediumError,     // 7 medium type not recognised
      kMediumError,     // 8 sector not found
      kOutOfPaper,      // 9 printer out of paper
      kMediumError,     // 10 write fault
      kMediumError,     // 11 read fault
      kDeviceFault,     // 12 general failure
      kDeviceError,     // 13 to 15: any other
      kDeviceError,  kDeviceError,
  };
  if (code < 0 || code > 15) code = 13;
  return kByCode[code];
}

}  // namespace tleconv

namespace tleconv {

std::string_view errorNumberText(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "illegal function call";
    case kOverflow: return "overflow";
    case kOutOfMemory: return "out of memory";
    case kDivisionByZero: return "division by zero";
    case kOutOfStringSpace: return "out of string space";
    case kStringTooLong: return "string too long";
    case kResumeWithoutError: return "resume without error";
    case kOutOfPaper: return "out of paper";
    case kDeviceError: return "device error";
    case kFileNotFound: return "file not found";
    case kBadFileMode: return "bad file mode";
    case kFileAlreadyOpen: return "file already open";
    case kDeviceFault: return "device fault";
    case kDiskFull: return "disk full";
    case kInputPastEnd: return "input past end of file";
    case kBadFileName: return "bad file name";
    case kTooManyFiles: return "too many files";
    case kWriteProtected: return "write-protected";
    case kDriveNotReady: return "drive not ready";
    case kMediumError: return "medium error";
    case kPathFileAccess: return "path/file access error";
    case kPathNotFound: return "path not found";
    case kNotSameDevice: return "not the same device";
    default: return "error";
  }
}

}  // namespace tleconv
