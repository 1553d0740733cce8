/*
 * Exercises the error trap as a small state machine: a step records its place, a raised error
 * travels as a C++ exception, and catchError decides from the trap's state whether the program
 * goes on at the trap's target. Resuming leaves the trap ready for another error, while a refused
 * error leads to the fatal report. The fixture shares one trap, console and channel table within a
 * test, and a temporary folder keeps the channel files apart.
 */
#include "console_files/error_traps.h"

#include <gtest/gtest.h>

#include "console_files/file_system_posix.h"
#include "support/scripted_terminal.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::RecordingDisplay;
using ::tleconv::testing::ScriptedKeyboard;
using ::tleconv::testing::TemporaryFolder;

constexpr int kTrapPlace = 1500;

class ErrorTraps : public ::testing::Test {
 protected:
  ErrorTraps() : files_(folder_.path()), channels_(files_), console_(80, keyboard_, display_) {
    startProgram(trap_);
  }

  // Raises the error from a step at `place` and catches it.
  bool raiseAndCatch(int number, int place) {
    setErrorPlace(place);
    try {
      raiseError(number);
    } catch (const RaisedError& error) {
      return catchError(trap_, error);
    }
    // Reached only if raiseError returns; the caller sees the same false as for an error that
    // catchError refused.
    return false;
  }

  std::string row(int r) const { return console_.state().rowText(r); }

  // Declaration order matters: the folder must exist before the file system built on its path, the
  // channels need that file system, and the console needs the keyboard and display.
  TemporaryFolder folder_;
  PosixFileSystem files_;
  ChannelTable channels_;
  ScriptedKeyboard keyboard_;
  RecordingDisplay display_;
  Console console_;
  ErrorTrap trap_;
};

TEST_F(ErrorTraps, ACaughtErrorEntersTheTrapUntilResumed) {
  setTrap(trap_, kTrapPlace);
  // A file that cannot be opened while the trap is set.
  setErrorPlace(700);
  try {
    channels_.openChannel(1, "missing.txt", ChannelMode::Input);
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
  // Resuming cleared the error number but kept the target, so setTrap need not be called again.
  EXPECT_EQ(trap_.trapTarget, kTrapPlace);
}

TEST_F(ErrorTraps, NoErrorIsCaughtBeforeTheFirstTrapOrInsideOne) {
  EXPECT_FALSE(raiseAndCatch(kBadFileName, 100));
  setTrap(trap_, kTrapPlace);
  EXPECT_TRUE(raiseAndCatch(kBadFileName, 700));
  EXPECT_FALSE(raiseAndCatch(kIllegalFunctionCall, kTrapPlace));
  // Though refused, the second error replaces the number of the one being handled.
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
  // A coloured background set beforehand shows that the report picks its own colours.
  console_.setBackground(4);
  fatalReport(trap_, console_, channels_);
  // A new row, light grey on black: "Error 20  at pgm-ctr: 1234 ", and no
  // new line after it.
  const std::string report = "Error 20  at pgm-ctr: 1234 ";
  EXPECT_EQ(row(2).substr(0, report.size()), report);
  for (int c = 1; c <= static_cast<int>(report.size()); ++c) {
    EXPECT_EQ(console_.state().cell(2, c).attribute, kLightGreyOnBlack) << c;
  }
  EXPECT_EQ(console_.cursorRow(), 2);
  // The report has 27 characters, its trailing blank included, so the cursor rests in column 28.
  EXPECT_EQ(console_.cursorColumn(), static_cast<int>(report.size()) + 1);
  EXPECT_TRUE(display_.finished);
  EXPECT_EQ(display_.beepWaits, 1);
  // The refused error 20 never entered the trap, although one was set.
  EXPECT_FALSE(trap_.inTrap);
}

TEST_F(ErrorTraps, EndProgramClosesEveryChannel) {
  channels_.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
  endProgram(console_, channels_);
  EXPECT_FALSE(channels_.isOpen(2));
  EXPECT_TRUE(display_.finished);
}

}  // namespace
}  // namespace tleconv
