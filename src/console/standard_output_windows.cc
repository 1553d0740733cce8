/*
 * Sends bytes to a standard handle piece by piece, silently dropping whatever is left at the first
 * failure.
 */
#include <windows.h>

#include "console/standard_output.h"

namespace tleconv {

namespace {

void writeAll(DWORD which, const char* data, std::size_t size) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (size > 0) {
    // WriteFile counts in a DWORD, so 150000 bytes go as 65536, 65536 and 18928.
    const DWORD asked = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A successful write of zero bytes must also stop, or the loop could spin forever.
    if (!::WriteFile(handle, data, asked, &written, nullptr) || written == 0) return;  // the output is gone
    data += written;
    size -= written;
  }
}

}  // namespace

void writeStandardOutput(const char* data, std::size_t size) { writeAll(STD_OUTPUT_HANDLE, data, size); }

void writeStandardError(const char* data, std::size_t size) { writeAll(STD_ERROR_HANDLE, data, size); }

}  // namespace tleconv
