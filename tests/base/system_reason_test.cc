// The system's own text for a failure code: one line, as its tools say it,
// without the line end Windows adds.
#include "base/system_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tleconv {
namespace {

TEST(SystemReason, IsOneLineWithoutItsLineEnd) {
  for (int code : {1, 2, 3, 5, 13, 28, 32, 112}) {
    SCOPED_TRACE(code);
    const std::string text = systemReasonText(code);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(text.back(), ' ');
  }
}

}  // namespace
}  // namespace tleconv
