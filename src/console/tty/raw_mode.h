// The keyboard's terminal modes: raw input while the program runs, the
// user's own modes back at the end.
#pragma once

#include <termios.h>

namespace lexiphon {

class RawMode {
 public:
  // Saves the modes of the terminal on fd and switches it to raw input at
  // once, keeping what was typed before. False when fd is no terminal.
  bool Enter(int fd);
  // Switches to raw input again, after the modes were changed from outside
  // (the program was stopped and continued).
  void Reapply() const;
  // Puts the saved modes back once all output has reached the terminal.
  void Leave();
  bool Active() const { return active_; }
  const termios& Saved() const { return saved_; }

 private:
  int fd_ = -1;
  bool active_ = false;
  termios saved_{};
  termios raw_{};
};

}  // namespace lexiphon
