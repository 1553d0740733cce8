#include "program/process_signals.h"

namespace tleconv {

// Windows sends no signal for a full disk or a closed pipe: the write fails
// and says so. The console control handler (terminal_windows.cc) takes the
// place of the ending signals.
void setProcessSignals() {}

}  // namespace tleconv
