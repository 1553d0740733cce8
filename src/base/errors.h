// Error numbers: the one way every operation of tleconv reports a failure.
//
// A failing operation calls raiseError with its number. The error carries the
// place of the program's step that was running (setErrorPlace) and travels as
// a C++ exception to the program's current trap (error_traps.h); the failing
// step is abandoned there and whatever it already did stays done.
//
// An error may also carry why it happened, for the line the program writes
// on standard error (the screen shows only the trap's message): the
// operating system's own code for the failure (errno, or GetLastError on
// Windows) or a text of the program's own, and the name of the file it
// concerns. The number alone still decides everything the program does.
//
// Floating failures are not raised where they happen: the arithmetic records
// the first one (recordFloatFailure) and the next checkFloat raises it. Only
// the first failure counts until it has been raised.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace tleconv {

// The error numbers the program can meet. The screen never shows a text for
// them: the number is shown only in the fatal report (errorNumberText gives
// the line on standard error for an error that says nothing more).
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

// Why an error happened: the system's code for the failure (0 when no
// system request failed), or else a text of the program's own, and the name
// of the file concerned (empty when none is known yet).
struct ErrorCause {
  int systemCode = 0;
  std::string text;
  std::string fileName;
};

// A raised error on its way to the current trap.
class RaisedError : public std::exception {
 public:
  RaisedError(int number, int place) : number_(number), place_(place) {}
  RaisedError(int number, int place, ErrorCause cause);
  int number() const { return number_; }
  int place() const { return place_; }
  // Why it happened; every field empty when the raiser did not say.
  int systemCode() const { return cause_ ? cause_->systemCode : 0; }
  std::string_view causeText() const { return cause_ ? std::string_view(cause_->text) : std::string_view(); }
  std::string_view fileName() const { return cause_ ? std::string_view(cause_->fileName) : std::string_view(); }
  // The same error raised at another place, its cause kept.
  RaisedError atPlace(int place) const;
  // The same error naming `name` as its file, unless it names one already.
  RaisedError concerning(std::string_view name) const;
  const char* what() const noexcept override;

 private:
  int number_;
  int place_;
  // Shared, so that copying the error (as a throw may) never fails.
  std::shared_ptr<const ErrorCause> cause_;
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
// The same for a failed system request: the system's own code for the
// failure and the file it concerned go with the error.
[[noreturn]] void raiseSystemError(int number, int systemCode, std::string_view fileName = {});
// The same with a text of the program's own that says why (a malformed
// file, a file another run holds).
[[noreturn]] void raiseErrorBecause(int number, std::string_view why, std::string_view fileName = {});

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

// A short English text for an error number, for the reason of an error that
// carries neither a system code nor a text: "input past end of file" for 62.
std::string_view errorNumberText(int number);

}  // namespace tleconv
