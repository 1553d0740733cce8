#include "console/standard_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tleconv {

namespace {

void writeAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{descriptor, POLLOUT, 0};
      if (::poll(&out, 1, 1000) <= 0) return;  // a stuck reader: drop the rest
    } else {
      return;  // the output is gone (a closed pipe, a full disk): nothing to do
    }
  }
}

}  // namespace

void writeStandardOutput(const char* data, std::size_t size) { writeAll(STDOUT_FILENO, data, size); }

void writeStandardErrorText(std::string_view text) { writeStandardError(text.data(), text.size()); }

void writeStandardError(const char* data, std::size_t size) { writeAll(STDERR_FILENO, data, size); }

}  // namespace tleconv
