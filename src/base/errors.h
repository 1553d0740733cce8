// Error numbers: the one way every operation of tleconv reports a failure.
//
// A failing operation calls raiseError with its number. The error carries the
// place of the program's step that was running (setErrorPlace) and travels as
// a C++ exception to the program's current trap (error_traps.h); the failing
// step is abandoned there and whatever it already did stays done.
//
// Floating failures are not raised where they happen: the arithmetic records
// the first one (recordFloatFailure) and the next checkFloat raises it. Only
// the first failure counts until it has been raised.
#pragma once

#include <exception>

namespace tleconv {

// The error numbers the program can meet. They have no texts: the number is
// the whole message, shown only in the fatal report.
inline constexpr int kIllegalFunctionCall = 5;  // cursor or colour out of range, invalid floating operation
inline constexpr int kOverflow = 6;             // a value too large for where it is stored
inline constexpr int kOutOfMemory = 7;          // the operating system has no memory for a request
inline constexpr int kDivisionByZero = 11;
inline constexpr int kOutOfStringSpace = 14;    // no room for a new text
inline constexpr int kStringTooLong = 15;       // a text over 32,767 bytes
inline constexpr int kResumeWithoutError = 20;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kDeviceError = 51;         // a failure without a more specific number
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;         // channel not open, or used against its mode
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceFault = 57;         // unit not recognised, general failure
inline constexpr int kDiskFull = 61;            // a write stored fewer bytes than asked
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kWriteProtected = 70;
inline constexpr int kDriveNotReady = 71;
inline constexpr int kMediumError = 72;         // data, seek, sector, read or write fault
inline constexpr int kPathFileAccess = 75;      // access denied
inline constexpr int kPathNotFound = 76;
inline constexpr int kNotSameDevice = 74;

// A raised error on its way to the current trap.
class RaisedError : public std::exception {
 public:
  RaisedError(int number, int place) : number_(number), place_(place) {}
  int number() const { return number_; }
  int place() const { return place_; }
  const char* what() const noexcept override;

 private:
  int number_;
  int place_;
};

// The place of the step now running; every error raised from here on carries
// it until another place is set. Places are stable numbers of the program's
// steps, each given once: the driver's and its traps' (program_driver.cc),
// the conversion pass's (conversion_pass.h).
void setErrorPlace(int place);
int currentErrorPlace();

// Raises an error: a pending floating failure takes the place of the number
// (and is then forgotten), the place of the running step is recorded, and the
// step is abandoned by throwing RaisedError.
[[noreturn]] void raiseError(int number);

// The floating failure recorded and not yet raised: 0, or 5, 6 or 11.
int pendingFloatError();
// Records a floating failure unless an earlier one is still pending.
void recordFloatFailure(int number);
// Raises the pending floating failure, if any.
void checkFloat();
// Forgets any pending floating failure (program start).
void resetFloatState();

// The error number for a failure code of an operating-system file request
// (codes above 18 count as 0) and for a device failure code (0 to 15).
int systemErrorNumber(int code);
int deviceErrorNumber(int code);

}  // namespace tleconv
