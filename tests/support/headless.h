// A console device for tests: keys come from a script, the clock is fake and
// moves only when the program pauses, and the screen model is read cell by
// cell. When the script runs out the keyboard input has ended.
#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace lexiphon::testing {

class HeadlessDevice final : public ConsoleDevice {
 public:
  Key WaitKey(const Screen& screen, CursorShape cursor) override;
  void SleepUntil(const Screen& screen, double deadline) override;
  void Show(const Screen& screen) override {
    if (recordScreens) screensShown.push_back(screen);
  }
  void Beep() override { ++beeps; }
  double ClockSeconds() override { return clock; }
  void DiscardPendingKeys() override {
    keys.clear();
    ++discards;
  }
  bool IsInteractive() const override { return interactive; }
  void ScreenWrittenOver() override { ++screenWrittenOver; }

  // Adds each byte of the text as a character key.
  void Type(std::string_view text);
  void Press(Key key) { keys.push_back(key); }

  std::deque<Key> keys;
  double clock = 1000.0;
  double slept = 0.0;  // seconds spent in pauses
  int beeps = 0;
  int waits = 0;
  int discards = 0;
  int screenWrittenOver = 0;
  bool interactive = false;
  // When set, the screen as it stood at every wait for a key, in order.
  bool recordScreens = false;
  std::vector<Screen> screensAtWaits;
  // ... and at every Show outside a wait.
  std::vector<Screen> screensShown;
  CursorShape lastCursor = CursorShape::Hidden;
};

// A Console over a HeadlessDevice, keeping a pointer to the device.
struct HeadlessConsole {
  HeadlessConsole();
  std::unique_ptr<HeadlessDevice> owned;
  HeadlessDevice* device;
};

}  // namespace lexiphon::testing
