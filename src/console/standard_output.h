// Writing bytes to this process's standard output or error, for the
// terminal's parts.
#pragma once

#include <cstddef>
#include <string_view>

namespace tleconv {

// Writes the bytes to standard output, retrying after EINTR and waiting for a
// non-blocking output to drain (up to a second at a time). Errors are
// ignored: with the output gone (a closed pipe, a full disk) there is no one
// to tell. Async-signal-safe (write and poll only), so the signal handlers use
// it too.
void writeStandardOutput(const char* data, std::size_t size);
inline void writeStandardOutput(std::string_view bytes) { writeStandardOutput(bytes.data(), bytes.size()); }
// The same for standard error.
void writeStandardError(const char* data, std::size_t size);
inline void writeStandardError(std::string_view bytes) { writeStandardError(bytes.data(), bytes.size()); }
// Text in UTF-8 (bytes beyond it taken as code page 437 on Windows) on
// standard error, as the system shows text there: as the bytes on POSIX; on
// Windows through the console's own call (WriteConsoleW) when standard error
// is a console, and as UTF-8 when it is redirected. Not for signal handlers.
void writeStandardErrorText(std::string_view text);

}  // namespace tleconv
