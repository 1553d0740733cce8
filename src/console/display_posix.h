// What the POSIX terminal's displays offer beyond the console's Display: the
// console's width, and what goes on while the keyboard waits for a key.
#pragma once

#include "console/raw_keyboard_posix.h"
#include "console/terminal.h"

namespace tleconv {

class PosixDisplay : public Display, public KeyWait {
 public:
  // 80, or 40 on a terminal narrower than 80 columns.
  virtual int consoleWidth() const = 0;
  // True when the keys come one by one from a terminal in raw mode; false when
  // standard input's bytes are read as from a file (LF, CR or CR LF is Enter).
  virtual bool rawKeys() const = 0;
};

}  // namespace tleconv
