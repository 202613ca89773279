/*
 * Cuts a descriptor's bytes into lines. Next consumes the block between start_ and end_, calls
 * Fill when that range is empty, and gathers each line in line_, since a line may span blocks. The
 * view it gives points into line_ and holds until the next call of Next.
 */
#include "commands/input_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lexiphon {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

InputLines::InputLines(int descriptor, std::function<void()> beforeWait)
    : descriptor_(descriptor), beforeWait_(std::move(beforeWait)), block_(kBlock) {}

// Overwrites the block from its start, so call it only when start_ equals end_. After an end or an
// error ended_ stops further reads.
bool InputLines::Fill() {
  if (ended_) return false;
  if (beforeWait_) {
    // Only a read that would wait lets the results so far go out first.
    pollfd ready{descriptor_, POLLIN, 0};
    if (::poll(&ready, 1, 0) == 0) beforeWait_();
  }
  for (;;) {
    const ssize_t got = ::read(descriptor_, block_.data(), block_.size());
    if (got > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{descriptor_, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (got < 0) error_ = errno;
    ended_ = true;
    return false;
  }
}

InputLines::Result InputLines::Next(std::string_view& line) {
  line_.clear();
  bool tooLong = false;
  for (;;) {
    if (start_ == end_ && !Fill()) {
      if (error_ != 0) return Result::Failed;
      if (line_.empty() && !tooLong) return Result::End;
      break;  // a last line without a line end
    }
    const char* from = block_.data() + start_;
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
    const std::size_t length = newline ? static_cast<std::size_t>(newline - from) : end_ - start_;
    // A line read as pieces of 65536 and 4464 bytes fits at first, then sets tooLong; the rest is
    // skipped up to the newline, so the next call starts on a fresh line.
    if (line_.size() + length > kLongestLine) {
      tooLong = true;
    } else if (!tooLong) {
      line_.append(from, length);
    }
    start_ += length;
    if (newline) {
      ++start_;
      break;
    }
  }
  ++lineNumber_;
  if (tooLong) return Result::TooLong;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line = line_;
  return Result::Line;
}

bool InputLines::MoreFollow() {
  if (start_ < end_) return true;
  if (ended_) return false;
  pollfd ready{descriptor_, POLLIN, 0};
  if (::poll(&ready, 1, 0) == 0) return true;
  // A failure counts as more, so that the caller asks Next again and gets Failed.
  return Fill() || error_ != 0;
}

}  // namespace lexiphon
