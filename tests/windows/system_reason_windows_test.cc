// The Windows system's texts for its failure codes (FormatMessageW), in
// UTF-8, as wine gives them in the tests' fixed locale.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/system_reason.h"

namespace tleconv {
namespace {

TEST(SystemReasonWindows, GivesTheSystemsOwnWords) {
  EXPECT_EQ(systemReasonText(ERROR_FILE_NOT_FOUND), "File not found.");
  EXPECT_EQ(systemReasonText(ERROR_ACCESS_DENIED), "Access denied.");
  EXPECT_EQ(systemReasonText(ERROR_SHARING_VIOLATION), "Sharing violation.");
}

TEST(SystemReasonWindows, ACodeWithoutATextIsNamedByItsNumber) {
  EXPECT_EQ(systemReasonText(0x2FFFFFFF), "system error 805306367");
}

}  // namespace
}  // namespace tleconv
