// Writing all of a buffer to a descriptor: the one loop that the terminal,
// the commands, the --help answer and the crash handler share. It calls
// nothing but write() and poll(), both safe in a signal handler, and
// allocates nothing, so the crash handler uses it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace lexiphon {

// What to do while a descriptor left non-blocking is full.
enum class WhenFull : std::uint8_t {
  Wait,    // sleep in poll() until it takes bytes again
  GiveUp,  // end with EAGAIN: a signal handler must not wait
};

// Writes every byte, again after a short write and after a signal
// (EINTR); stopAtSignal, where given, is asked after each signal, and true
// ends the writing with EINTR. Returns 0 once every byte is written,
// otherwise the errno that ended it (EIO for a write that took nothing).
int WriteAll(int descriptor, std::string_view bytes, WhenFull whenFull = WhenFull::Wait,
             bool (*stopAtSignal)() = nullptr) noexcept;

}  // namespace lexiphon
