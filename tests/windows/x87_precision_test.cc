// A thread made by CreateThread, as the console control handler's is, under
// wine: it starts at a 53-bit significand, and computes the number text
// exactly once it has set the 64-bit precision.
#include "base/x87_precision.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "number_text/general_text.h"

namespace tleconv {
namespace {

struct ThreadResult {
  std::uint16_t startingWord = 0;
  std::uint16_t wordAfterwards = 0;
  Text roundedBeforehand;
  Text exact;
};

// 1 + 2^-60 needs the 64-bit significand: at 53 bits the sum is 1.
Extended sumOfOneAndATiny() {
  volatile Extended tiny = 0x1p-60L;
  volatile Extended one = 1.0L;
  return (one + tiny) - one;
}

DWORD WINAPI computeOnSystemThread(void* parameter) {
  auto& result = *static_cast<ThreadResult*>(parameter);
  result.startingWord = x87ControlWord();
  result.roundedBeforehand = formatGeneral(sumOfOneAndATiny());
  useExtendedPrecision();
  result.wordAfterwards = x87ControlWord();
  result.exact = formatGeneral(sumOfOneAndATiny());
  return 0;
}

TEST(X87Precision, ASystemThreadComputesExactlyOnceItSetsThePrecision) {
  EXPECT_EQ(x87ControlWord(), kExtendedControlWord);
  const Text onMainThread = formatGeneral(sumOfOneAndATiny());
  ThreadResult result;
  HANDLE thread = ::CreateThread(nullptr, 0, computeOnSystemThread, &result, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  EXPECT_EQ(result.startingWord, 0x027F);
  EXPECT_EQ(result.roundedBeforehand, formatGeneral(0.0L));
  EXPECT_EQ(result.wordAfterwards, kExtendedControlWord);
  EXPECT_EQ(result.exact, onMainThread);
  EXPECT_NE(result.exact, result.roundedBeforehand);
}

}  // namespace
}  // namespace tleconv
