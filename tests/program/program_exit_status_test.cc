// The fatal report's exit status. Nothing in the built program raises an
// error inside a trap (the traps only write to the screen, which never
// fails), so the status is tested with a display that fails once.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "base/exit_status.h"
#include "console/console.h"
#include "files/channels.h"
#include "files/file_system_posix.h"
#include "program/program_driver.h"
#include "support/element_fixtures.h"
#include "support/scripted_terminal.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using ::tleconv::testing::elementFile;
using ::tleconv::testing::RecordingDisplay;
using ::tleconv::testing::ScriptedKeyboard;
using ::tleconv::testing::TemporaryFolder;
using ::tleconv::testing::writeFile;

// Raises error 5 the first time it is shown a red cell: inside the trap that
// writes a red bar, where no trap can catch it.
class FailingOnRed : public RecordingDisplay {
 public:
  void show(const ConsoleState& state, bool now) override {
    RecordingDisplay::show(state, now);
    const bool red = std::any_of(state.cells.begin(), state.cells.end(),
                                 [](const Cell& cell) { return cell.attribute == 0x47; });
    if (red && !failed_) {
      failed_ = true;
      raiseError(kIllegalFunctionCall);
    }
  }

 private:
  bool failed_ = false;
};

TEST(ProgramExitStatus, TheFatalReportGivesThreeWhateverCameBefore) {
  TemporaryFolder folder;
  writeFile(folder.file("a.tle"), elementFile(2));
  PosixFileSystem files(folder.path());
  ChannelTable channels(files);
  ScriptedKeyboard keyboard("a.tle\ro\rmissing.tle\ro\ra.tle\rn\r");
  FailingOnRed display;
  Console console(80, keyboard, display);

  EXPECT_EQ(runProgram(console, channels), kExitFatal);
  // The first file was converted; the missing one's trap failed and the
  // program ended there, with the report on the last row written.
  EXPECT_TRUE(display.finished);
  EXPECT_GT(keyboard.waiting(), 0u);
  bool reported = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (console.state().rowText(row).starts_with("Error 5  at pgm-ctr: 1500 ")) reported = true;
  }
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace tleconv
