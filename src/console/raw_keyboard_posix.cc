#include "console/raw_keyboard_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tleconv {

namespace {

using std::chrono::milliseconds;

// A lone Esc is Esc once no further byte has come within this delay.
constexpr milliseconds kEscapeDelay{50};

}  // namespace

Key RawKeyboard::readKey() {
  char bytes[4096];
  for (;;) {
    if (decoder_.hasKey()) return decoder_.takeKey();
    if (inputEnded_) return Key{KeyKind::kEndOfInput, 0};
    wait_.catchUp();

    // Wait for a byte, for the end of an escape sequence's delay, for the
    // display's next due work, or for a signal's wake-up.
    int timeout = -1;
    const auto now = KeyWait::Clock::now();
    if (decoder_.awaitingSequence()) {
      const auto left = lastByteAt_ + kEscapeDelay - now;
      if (left <= KeyWait::Clock::duration::zero()) {
        decoder_.timeout();
        continue;
      }
      timeout = static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
    }
    if (const auto due = wait_.nextDue()) {
      const auto left = std::chrono::ceil<milliseconds>(*due - now).count();
      const int dueTimeout = static_cast<int>(std::max<long long>(left, 0));
      timeout = timeout < 0 ? dueTimeout : std::min(timeout, dueTimeout);
    }
    const int wakeRead = wait_.wakeDescriptor();
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = ::poll(waits, wakeRead >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      inputEnded_ = true;  // no way to wait for a key: there will be none
      decoder_.timeout();
      continue;
    }
    if (ready == 0) continue;  // a delay ran out: the loop looks again
    if (wakeRead >= 0 && (waits[1].revents & POLLIN) != 0) {
      char drain[64];
      while (::read(wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
      const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (count > 0) {
        lastByteAt_ = KeyWait::Clock::now();
        for (ssize_t i = 0; i < count; ++i) decoder_.feed(static_cast<std::uint8_t>(bytes[i]));
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // The end of standard input (or a terminal hung up): an Esc still
        // pending is a key, and then no key will ever come.
        inputEnded_ = true;
        decoder_.timeout();
      }
    }
  }
}

}  // namespace tleconv
