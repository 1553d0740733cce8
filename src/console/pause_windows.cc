#include <windows.h>

#include "console/pause.h"

namespace tleconv {

void pauseFor(std::chrono::nanoseconds length) {
  if (length.count() <= 0) return;
  // Whole milliseconds, rounded up, so that a pause shorter than one still
  // waits instead of turning the caller's loop into a spin.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(length).count();
  ::Sleep(milliseconds > 0xFFFFFFF0 ? 0xFFFFFFF0 : static_cast<DWORD>(milliseconds));
}

}  // namespace tleconv
