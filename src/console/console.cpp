#include "console/console.h"

#include <cmath>

namespace lexiphon {

Console::~Console() {
  if (!device_) return;
  try {
    device_->Show(screen_);
  } catch (...) {
    // Nothing can be done about a terminal that refuses the last screen.
  }
}

Key Console::WaitKey(CursorShape cursor) {
  Key key = device_->WaitKey(screen_, cursor);
  if (key.name == KeyName::EndOfInput) throw InputEnded{};
  return key;
}

char Console::ReadKey() {
  const Key key = WaitKey(CursorShape::Hidden);
  return key.name == KeyName::Character ? static_cast<char>(key.code) : keys::kNul;
}

float Console::ClockSeconds() {
  return static_cast<float>(std::floor(device_->ClockSeconds() * 100.0) / 100.0);
}

void Console::Pause(float seconds) {
  // A pause is for its screen to be seen: one begun while the window is too
  // small (only a notice to enlarge it stands) starts once it has grown.
  device_->ShowWhole(screen_);
  float start = ClockSeconds();
  // The reading is checked against the clock as ClockSeconds rounds it, so
  // the pause is never cut short by the rounding; the device sleeps between
  // readings instead of reading the clock in a busy loop.
  while (ClockSeconds() < start + seconds) {
    device_->SleepUntil(screen_, static_cast<double>(start + seconds) + 0.005);
  }
}

}  // namespace lexiphon
