/*
 * Checks how a failure becomes a RaisedError: which number, place, system code, cause text and
 * file name it carries, and how system and device codes map to error numbers. The pending floating
 * failure and the error place are state shared between calls, so the raising tests clear the first
 * before they start, and those that set a place put it back to 0. A raise looks at the pending
 * failure first, which then replaces the requested number and is used up.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tleconv {
namespace {

TEST(RaiseError, CarriesTheNumberAndThePlaceOfTheRunningStep) {
  // A failure left pending by earlier code would be raised in place of kFileNotFound.
  resetFloatState();
  setErrorPlace(700);
  try {
    raiseError(kFileNotFound);
    // Without this, a raiseError that simply returned would skip the catch block and the test
    // would pass.
    FAIL() << "raiseError returned";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), kFileNotFound);
    EXPECT_EQ(error.place(), 700);
  }
  setErrorPlace(0);
}

TEST(RaiseError, CheckFloatRaisesOnlyAPendingFailure) {
  resetFloatState();
  // An expected number of 0 means that nothing is raised.
  EXPECT_RAISES(0, checkFloat());
  recordFloatFailure(kOverflow);
  recordFloatFailure(kDivisionByZero);  // the first one stays
  EXPECT_EQ(pendingFloatError(), kOverflow);
  // The check also clears the failure, so the next line finds 0.
  EXPECT_RAISES(kOverflow, checkFloat());
  EXPECT_EQ(pendingFloatError(), 0);
}

TEST(ErrorTables, SystemFailureCodes) {
  // Indexed by the system's code: 2 gives 53, 3 gives 76.
  constexpr int kExpected[19] = {51, 51, 53, 76, 67, 75, 51, 51, 7, 51, 51, 51, 51, 51, 51, 53, 75, 74, 53};
  for (int code = 0; code <= 18; ++code) EXPECT_EQ(systemErrorNumber(code), kExpected[code]) << code;
  // Every code above 18 counts as 0.
  EXPECT_EQ(systemErrorNumber(19), 51);
  EXPECT_EQ(systemErrorNumber(255), 51);
}

TEST(ErrorTables, DeviceFailureCodes) {
  // Indexed by the device's code: 0 gives 70, 9 gives 27.
  constexpr int kExpected[16] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51};
  for (int code = 0; code <= 15; ++code) EXPECT_EQ(deviceErrorNumber(code), kExpected[code]) << code;
}

}  // namespace
}  // namespace tleconv

namespace tleconv {
namespace {

TEST(RaiseError, ASystemFailureCarriesItsCodeAndItsFile) {
  resetFloatState();
  setErrorPlace(400);
  try {
    raiseSystemError(kPathFileAccess, 13, "AMSAT.ITK");
    FAIL() << "raiseSystemError returned";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), kPathFileAccess);
    EXPECT_EQ(error.place(), 400);
    EXPECT_EQ(error.systemCode(), 13);
    EXPECT_EQ(error.causeText(), "");
    EXPECT_EQ(error.fileName(), "AMSAT.ITK");
    // Raised again elsewhere, or handed on by a channel, it keeps them.
    const RaisedError moved = error.atPlace(950);
    EXPECT_EQ(moved.place(), 950);
    EXPECT_EQ(moved.systemCode(), 13);
    // A file name already set wins; concerning() fills in only an empty one.
    EXPECT_EQ(error.concerning("other.tle").fileName(), "AMSAT.ITK");
  }
  setErrorPlace(0);
}

TEST(RaiseError, AnErrorOfTheProgramsOwnCarriesItsText) {
  resetFloatState();
  try {
    raiseErrorBecause(kInputPastEnd, "malformed JSON");
    FAIL() << "raiseErrorBecause returned";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), kInputPastEnd);
    EXPECT_EQ(error.systemCode(), 0);
    EXPECT_EQ(error.causeText(), "malformed JSON");
    EXPECT_EQ(error.fileName(), "");
    const RaisedError named = error.concerning("a.json");
    EXPECT_EQ(named.fileName(), "a.json");
    EXPECT_EQ(named.causeText(), "malformed JSON");
    EXPECT_EQ(named.number(), kInputPastEnd);
  }
  // A plain error says nothing more, until a channel names its file.
  const RaisedError plain(kDiskFull, 950);
  EXPECT_EQ(plain.systemCode(), 0);
  EXPECT_EQ(plain.concerning("AMSAT.ITK").fileName(), "AMSAT.ITK");
  EXPECT_EQ(plain.concerning("AMSAT.ITK").number(), kDiskFull);
}

TEST(RaiseError, APendingFloatingFailureStillTakesThePlaceOfTheNumber) {
  resetFloatState();
  recordFloatFailure(kOverflow);
  // Overflow is raised although the call asks for kDiskFull.
  EXPECT_RAISES(kOverflow, raiseSystemError(kDiskFull, 28, "AMSAT.ITK"));
  EXPECT_EQ(pendingFloatError(), 0);
}

TEST(ErrorTables, EveryNumberHasAText) {
  // This list is kept by hand: a new error number is checked only once it is added here.
  for (int number : {kIllegalFunctionCall, kOverflow, kOutOfMemory, kDivisionByZero, kOutOfStringSpace,
                     kStringTooLong, kResumeWithoutError, kOutOfPaper, kDeviceError, kFileNotFound, kBadFileMode,
                     kFileAlreadyOpen, kDeviceFault, kDiskFull, kInputPastEnd, kBadFileName, kTooManyFiles,
                     kWriteProtected, kDriveNotReady, kMediumError, kPathFileAccess, kPathNotFound,
                     kNotSameDevice}) {
    EXPECT_NE(errorNumberText(number), "error") << number;
  }
  EXPECT_EQ(errorNumberText(kInputPastEnd), "input past end of file");
}

}  // namespace
}  // namespace tleconv
