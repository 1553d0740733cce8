/*
 * Error handling as plain state: the caller owns one ErrorTrap and passes it in, catchError enters
 * the trap and resumeAt leaves it, and the caller does the jump to the place they yield.
 */
#include "program/error_traps.h"

#include "number_text/general_text.h"

namespace tleconv {

void startProgram(ErrorTrap& trap) {
  // Clears the target too, so until the first setTrap an error makes catchError return false.
  trap = ErrorTrap{};
  resetFloatState();
  setErrorPlace(0);
}

void setTrap(ErrorTrap& trap, int place) { trap.trapTarget = place; }

bool catchError(ErrorTrap& trap, const RaisedError& error) {
  trap.errorNumber = error.number();
  trap.errorPlace = error.place();
  // Number and place are already stored here, so fatalReport can print an uncaught error; one
  // raised inside a trap replaces the error being handled.
  if (trap.inTrap || trap.trapTarget == kNoTrap) return false;
  trap.inTrap = true;
  return true;
}

int resumeAt(ErrorTrap& trap, int place) {
  if (!trap.inTrap) {
    // A resume with no error being handled: error 20, which is raised while
    // "in the trap" so that nothing can catch it.
    trap.inTrap = true;
    raiseError(kResumeWithoutError);
  }
  trap.inTrap = false;
  // errorPlace and trapTarget keep their values, so the same trap can catch the next error.
  trap.errorNumber = 0;
  return place;
}

void fatalReport(ErrorTrap& trap, Console& console, ChannelTable& channels, std::string_view reasons) {
  console.setAttribute(kLightGreyOnBlack);
  console.newLine();
  console.writeBytes("Error" + formatPaddedGeneral(trap.errorNumber));
  console.writeBytes(" at pgm-ctr:" + formatPaddedGeneral(trap.errorPlace));
  trap.inTrap = false;
  endProgram(console, channels, reasons);
}

void endProgram(Console& console, ChannelTable& channels, std::string_view reasons) {
  console.display().waitForBeep();
  channels.closeAll();
  console.display().finish(console.state(), reasons);
}

}  // namespace tleconv
