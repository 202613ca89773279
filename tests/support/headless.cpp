/*
 * Feeds queued keys to a console and sleeps by moving a clock forward instead of waiting.
 */
#include "support/headless.h"

namespace lexiphon::testing {

Key HeadlessDevice::WaitKey(const Screen& screen, CursorShape cursor) {
  ++waits;
  if (recordScreens) screensAtWaits.push_back(screen);
  lastCursor = cursor;
  // An empty queue ends the input rather than blocking, so running out of keys cannot hang a test
  // here.
  if (keys.empty()) return Key::Named(KeyName::EndOfInput);
  Key key = keys.front();
  keys.pop_front();
  return key;
}

void HeadlessDevice::SleepUntil(const Screen&, double deadline) {
  if (deadline > clock) {
    slept += deadline - clock;
    clock = deadline;
  }
}

void HeadlessDevice::Type(std::string_view text) {
  for (char c : text) keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
}

HeadlessConsole::HeadlessConsole()
    : owned(std::make_unique<HeadlessDevice>()), device(owned.get()) {}

}  // namespace lexiphon::testing
