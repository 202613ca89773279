#include "console/tty/raw_mode.h"

#include <unistd.h>

#include <cerrno>

namespace lexiphon {
namespace {

// No echo, no line editing, no signals or flow control from keys (Ctrl+C,
// Ctrl+Z, Ctrl+S and Ctrl+Q reach the program as keys), no CR/LF translation
// either way, eight clean bits, and a read returns as soon as one byte is
// there.
termios RawFrom(const termios& original) {
  termios raw = original;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

int SetModes(int fd, int when, const termios& modes) {
  int result;
  do {
    result = tcsetattr(fd, when, &modes);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool RawMode::Enter(int fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return false;
  raw_ = RawFrom(saved_);
  // At once, without flushing: keys typed before the start stay queued.
  if (SetModes(fd, TCSANOW, raw_) != 0) return false;
  fd_ = fd;
  active_ = true;
  return true;
}

void RawMode::Reapply() const {
  if (active_) SetModes(fd_, TCSANOW, raw_);
}

void RawMode::Leave() {
  if (!active_) return;
  SetModes(fd_, TCSADRAIN, saved_);
  active_ = false;
}

}  // namespace lexiphon
