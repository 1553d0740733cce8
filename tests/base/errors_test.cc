/*
 * Checks that a raised error carries its number and place, that a recorded float failure waits for
 * its check, and that system and device codes map to error numbers. The place and the pending
 * failure outlive a single call, so the tests that use them set them first.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tleconv {
namespace {

TEST(RaiseError, CarriesTheNumberAndThePlaceOfTheRunningStep) {
  // A float failure left pending would replace the number given to raiseError.
  resetFloatState();
  setErrorPlace(700);
  try {
    raiseError(kFileNotFound);
    FAIL() << "raiseError returned";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), kFileNotFound);
    EXPECT_EQ(error.place(), 700);
  }
  setErrorPlace(0);
}

TEST(RaiseError, CheckFloatRaisesOnlyAPendingFailure) {
  resetFloatState();
  // An expected 0 means that nothing is raised.
  EXPECT_RAISES(0, checkFloat());
  recordFloatFailure(kOverflow);
  recordFloatFailure(kDivisionByZero);  // the first one stays
  EXPECT_EQ(pendingFloatError(), kOverflow);
  EXPECT_RAISES(kOverflow, checkFloat());
  // Raising has cleared the pending failure, so a second check would stay quiet.
  EXPECT_EQ(pendingFloatError(), 0);
}

TEST(ErrorTables, SystemFailureCodes) {
  constexpr int kExpected[19] = {51, 51, 53, 76, 67, 75, 51, 51, 7, 51, 51, 51, 51, 51, 51, 53, 75, 74, 53};
  for (int code = 0; code <= 18; ++code) EXPECT_EQ(systemErrorNumber(code), kExpected[code]) << code;
  // Every code above 18 counts as 0.
  EXPECT_EQ(systemErrorNumber(19), 51);
  EXPECT_EQ(systemErrorNumber(255), 51);
}

TEST(ErrorTables, DeviceFailureCodes) {
  constexpr int kExpected[16] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51};
  for (int code = 0; code <= 15; ++code) EXPECT_EQ(deviceErrorNumber(code), kExpected[code]) << code;
}

}  // namespace
}  // namespace tleconv
