/*
 * Sends the buffered results to the descriptor: Drain empties the buffer, WriteThrough takes text
 * larger than the buffer, and both rely on Send to record a failed write in state_ and error_.
 */
#include "commands/output.h"

#include <cerrno>

#include "io/write_all.h"

namespace lexiphon {

Output::Output(int descriptor, std::size_t capacity) : descriptor_(descriptor), buffer_(capacity) {}

bool Output::Drain() {
  if (state_ != State::Open) return false;
  const bool written = Send(std::string_view(buffer_.data(), used_));
  // The buffer is emptied even when the write failed, so those bytes are not tried again.
  used_ = 0;
  return written;
}

bool Output::WriteThrough(std::string_view text) { return Send(text); }

bool Output::Send(std::string_view bytes) {
  const int error = WriteAll(descriptor_, bytes);
  if (error == 0) return true;
  error_ = error;
  state_ = error == EPIPE ? State::ReaderGone : State::Failed;
  return false;
}

}  // namespace lexiphon
