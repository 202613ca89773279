/*
 * Empties Output's buffer into its descriptor and turns the first write error that cannot be
 * retried into a lasting state. Once that state is no longer Open, Drain refuses before any byte
 * is written.
 */
#include "commands/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lexiphon {

Output::Output(int descriptor, std::size_t capacity) : descriptor_(descriptor), buffer_(capacity) {}

bool Output::Drain() {
  if (state_ != State::Open) return false;
  const bool written = WriteAll(buffer_.data(), used_);
  used_ = 0;
  return written;
}

// Text longer than the whole buffer makes Write drain first, so the buffered bytes go out ahead of
// it and the order holds.
bool Output::WriteThrough(std::string_view text) { return WriteAll(text.data(), text.size()); }

bool Output::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor_, data, size);
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever made it: wait, do not spin.
      pollfd ready{descriptor_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    error_ = errno;
    state_ = errno == EPIPE ? State::ReaderGone : State::Failed;
    return false;
  }
  return true;
}

}  // namespace lexiphon
