#include "base/errors.h"

#include <atomic>

namespace tleconv {
namespace {

// The place is the program's: a thread that raises while another sets it
// reads a whole value. The floating state is each thread's own, as its
// floating unit is.
std::atomic<int> gPlace{0};
thread_local int gPendingFloatError = 0;

}  // namespace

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
