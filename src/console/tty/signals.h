// Signals while the program owns the terminal. The handlers only note the
// signal and write one byte to a pipe that the wait loop watches; the loop
// acts on it. Crash signals are the exception: their handler puts the
// terminal back with write() and tcsetattr() alone and lets the signal kill
// the program as it would have.
#pragma once

#include <termios.h>

#include <string_view>

namespace lexiphon {

struct SignalEvents {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT, after the program was stopped
  int termination = 0;     // SIGTERM, SIGHUP, SIGINT or SIGQUIT, else 0
};

class SignalWatch {
 public:
  // Installs the handlers.
  SignalWatch();
  // Puts the previous handlers back.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The descriptor that becomes readable when a signal came.
  int Descriptor() const;
  // What came since the last call. Reads nothing: the handlers note each
  // signal before they write to the pipe.
  SignalEvents Take();
  // Empties the pipe, once poll has reported it readable.
  void Drain();
};

// What the crash handlers, a repeated termination signal and a stop put back:
// the terminal's saved modes (when fd is a terminal in raw mode) and the bytes
// that reset its colours, cursor and wrapping. Copied into storage that the
// handlers can read at any moment.
void SetEmergencyRestore(int inputFd, const termios* saved, int outputFd, std::string_view bytes);
void ClearEmergencyRestore();

}  // namespace lexiphon
