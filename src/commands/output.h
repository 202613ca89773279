// The results on the standard output, through one large buffer, with every
// write checked: a reader that has gone (EPIPE) ends the output quietly,
// anything else is a failure that the command reports.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace lexiphon {

class Output {
 public:
  enum class State { Open, ReaderGone, Failed };

  explicit Output(int descriptor, std::size_t capacity = 128 * 1024);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // False once the output has ended; nothing more is written then.
  bool Write(std::string_view text) {
    if (text.size() > buffer_.size() - used_ && !Drain()) return false;
    if (text.size() > buffer_.size()) return WriteThrough(text);
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }
  // Writes out what the buffer holds.
  bool Flush() { return Drain(); }

  State state() const { return state_; }
  int error() const { return error_; }  // the errno of a failure

 private:
  bool Drain();
  bool WriteThrough(std::string_view text);
  // Writes the bytes out whole, or ends the output with the write's errno.
  bool Send(std::string_view bytes);

  int descriptor_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  State state_ = State::Open;
  int error_ = 0;
};

}  // namespace lexiphon
