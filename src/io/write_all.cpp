/*
 * Keeps the unwritten rest in `bytes`, dropping its front after each write, until nothing is left
 * or an error ends the loop.
 */
#include "io/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lexiphon {

int WriteAll(int descriptor, std::string_view bytes, WhenFull whenFull,
             bool (*stopAtSignal)()) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) {
      if (stopAtSignal != nullptr && stopAtSignal()) return EINTR;
      continue;
    }
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && whenFull == WhenFull::Wait) {
      // However the wait ends, the loop goes back to write, whose own result decides what happens
      // next.
      pollfd writable{descriptor, POLLOUT, 0};
      ::poll(&writable, 1, -1);
      continue;
    }
    return errno;
  }
  return 0;
}

}  // namespace lexiphon
