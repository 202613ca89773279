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
  bool resized = false;      // SIGWINCH
  bool continued = false;    // SIGCONT, after the program was stopped
  int termination = 0;       // SIGTERM, SIGHUP, SIGINT or SIGQUIT, else 0
};

class SignalWatch {
 public:
  // Installs the handlers; SIGPIPE and SIGXFSZ are ignored from here on, so
  // that a write that fails returns an error instead of ending the program.
  SignalWatch();
  // Puts the previous handlers back (the two ignored signals stay ignored).
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The descriptor that becomes readable when a signal came.
  int Descriptor() const;
  // What came since the last call; empties the pipe.
  SignalEvents Take();
};

// The termination signal that has come and that no wait has acted on yet,
// else 0. Such a signal interrupts a call blocked outside the wait loop (a
// write to a reader that has stopped reading) instead of letting it resume,
// and the interrupted call asks this whether to give up.
int PendingTermination();

// What the crash handlers, a repeated termination signal and a stop put back:
// the terminal's saved modes (when fd is a terminal in raw mode) and the bytes
// that reset its colours, cursor and wrapping. Copied into storage that the
// handlers can read at any moment.
void SetEmergencyRestore(int inputFd, const termios* saved, int outputFd, std::string_view bytes);
void ClearEmergencyRestore();

}  // namespace lexiphon
