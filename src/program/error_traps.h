// Error traps and the program's start and end.
//
// The program names one of its places as the current trap; a raised error
// continues there. While a trap runs no second error can be caught: an error
// then, or an error while no trap is set, ends the program with the one-line
// fatal report. The program ends only through endProgram; its exit status
// comes from the driver (base/exit_status.h).
#pragma once

#include <string_view>

#include "files/channels.h"
#include "console/console.h"
#include "base/errors.h"

namespace tleconv {

inline constexpr int kNoTrap = 0;

struct ErrorTrap {
  int trapTarget = kNoTrap;  // the place where a caught error continues
  bool inTrap = false;       // from catching an error until resumeAt
  int errorNumber = 0;       // the number being handled; 0 when none
  int errorPlace = 0;        // the place of the failing step
};

// Resets the error state and the floating state.
void startProgram(ErrorTrap& trap);
// Makes the place the current trap target; it stays current until the next
// setTrap, also after it has caught an error.
void setTrap(ErrorTrap& trap, int place);
// Catches a raised error: true when the program continues at trapTarget (now
// in the trap), false when the error cannot be caught (no trap, or already in
// one) and the program must end with fatalReport.
bool catchError(ErrorTrap& trap, const RaisedError& error);
// Leaves the trap and gives the place to continue at. Without an error being
// handled it raises error 20, which no trap can catch.
int resumeAt(ErrorTrap& trap, int place);
// The untrapped error on a new row in light grey on black: "Error" and its
// number, " at pgm-ctr:" and its place, each number in its padded general
// text; no new line follows. Then endProgram with the reasons.
void fatalReport(ErrorTrap& trap, Console& console, ChannelTable& channels, std::string_view reasons = {});
// Waits out a beep, closes all channels and gives the screen back with the
// visible cursor at the console's cursor; the reasons (lines telling why the
// run's failures happened) go to standard error as the display ends
// (Display::finish). The caller then exits with the run's status.
void endProgram(Console& console, ChannelTable& channels, std::string_view reasons = {});

}  // namespace tleconv
