#include "program/error_traps.h"

#include <gtest/gtest.h>

#include "support/headless_console.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

constexpr int kTrapPlace = 1500;

class ErrorTraps : public ::testing::Test, protected ::tleconv::testing::HeadlessConsole {
 protected:
  ErrorTraps() { startProgram(trap_); }

  // Raises the error from a step at `place` and catches it.
  bool raiseAndCatch(int number, int place) {
    setErrorPlace(place);
    try {
      raiseError(number);
    } catch (const RaisedError& error) {
      return catchError(trap_, error);
    }
    return false;
  }

  // A row's bytes, the blanks at its end included.
  std::string rowBytes(int r) const { return console.state().rowText(r); }

  ErrorTrap trap_;
};

TEST_F(ErrorTraps, ACaughtErrorEntersTheTrapUntilResumed) {
  setTrap(trap_, kTrapPlace);
  // A file that cannot be opened while the trap is set.
  setErrorPlace(700);
  try {
    channels.openChannel(1, "missing.txt", ChannelMode::Input);
    FAIL() << "the open did not fail";
  } catch (const RaisedError& error) {
    EXPECT_TRUE(catchError(trap_, error));
  }
  EXPECT_TRUE(trap_.inTrap);
  EXPECT_EQ(trap_.errorNumber, kFileNotFound);
  EXPECT_EQ(trap_.errorPlace, 700);
  EXPECT_EQ(resumeAt(trap_, 1100), 1100);
  EXPECT_FALSE(trap_.inTrap);
  EXPECT_EQ(trap_.errorNumber, 0);
  // The same trap catches the next failure too.
  EXPECT_TRUE(raiseAndCatch(kPathNotFound, 700));
  EXPECT_EQ(trap_.errorNumber, kPathNotFound);
  EXPECT_EQ(trap_.trapTarget, kTrapPlace);
}

TEST_F(ErrorTraps, NoErrorIsCaughtBeforeTheFirstTrapOrInsideOne) {
  EXPECT_FALSE(raiseAndCatch(kBadFileName, 100));
  setTrap(trap_, kTrapPlace);
  EXPECT_TRUE(raiseAndCatch(kBadFileName, 700));
  EXPECT_FALSE(raiseAndCatch(kIllegalFunctionCall, kTrapPlace));
  EXPECT_EQ(trap_.errorNumber, kIllegalFunctionCall);
}

TEST_F(ErrorTraps, AResumeWithoutAnErrorRaises20ThatNothingCatches) {
  setTrap(trap_, kTrapPlace);
  setErrorPlace(1234);
  try {
    resumeAt(trap_, 1100);
    FAIL() << "resumeAt returned";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), kResumeWithoutError);
    EXPECT_FALSE(catchError(trap_, error));
  }
  console.setBackground(4);
  fatalReport(trap_, console, channels);
  // A new row, light grey on black: "Error 20  at pgm-ctr: 1234 ", and no
  // new line after it.
  const std::string report = "Error 20  at pgm-ctr: 1234 ";
  EXPECT_EQ(rowBytes(2).substr(0, report.size()), report);
  for (int c = 1; c <= static_cast<int>(report.size()); ++c) {
    EXPECT_EQ(console.state().cell(2, c).attribute, kLightGreyOnBlack) << c;
  }
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), static_cast<int>(report.size()) + 1);
  EXPECT_TRUE(display.finished);
  EXPECT_EQ(display.beepWaits, 1);
  EXPECT_FALSE(trap_.inTrap);
}

TEST_F(ErrorTraps, EndProgramClosesEveryChannel) {
  channels.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
  endProgram(console, channels);
  EXPECT_FALSE(channels.isOpen(2));
  EXPECT_TRUE(display.finished);
}

}  // namespace
}  // namespace tleconv
