/*
 * Checks how the console reads keys, tells the time and pauses, using a headless device in place
 * of a terminal. Each test feeds keys or clock values into the device and looks at what the
 * console makes of them. The fixture hands the device over to the console but keeps a reference,
 * so both ends stay within reach.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/headless.h"

namespace lexiphon {
namespace {

using testing::HeadlessDevice;

struct ConsoleFixture {
  ConsoleFixture()
      : owned(std::make_unique<HeadlessDevice>()), device(*owned), console(std::move(owned)) {}
  // Members are initialised in this order: the reference has to bind while the pointer still holds
  // the device, before the move into the console empties it.
  std::unique_ptr<HeadlessDevice> owned;
  HeadlessDevice& device;
  Console console;
};

TEST(ReadKey, EveryKeyIsOneCharacterAndKeysWithoutOneReadAsNul) {
  const std::pair<Key, char> cases[] = {
      {Key::Char('a'), 'a'},
      {Key::Char(13), '\r'},
      {Key::Char(27), '\x1b'},
      {Key::Char(8), '\b'},
      {Key::Char(3), '\x03'},
      {Key::Char(0x82), '\x82'},
      {Key::Named(KeyName::Up), '\0'},
      {Key::Named(KeyName::Function), '\0'},
      {Key::Named(KeyName::Unnamed, kAlt), '\0'},
      {Key::Named(KeyName::Left, kCtrl), '\0'},
  };
  ConsoleFixture f;
  for (auto [key, expected] : cases) f.device.Press(key);
  for (auto [key, expected] : cases) {
    EXPECT_EQ(f.console.ReadKey(), expected) << int(key.name) << "/" << int(key.code);
  }
  EXPECT_EQ(f.device.lastCursor, CursorShape::Hidden) << "nothing shows the cursor";
  EXPECT_THROW(f.console.ReadKey(), InputEnded) << "the input has ended";
}

TEST(ClockSeconds, MovesInHundredthsAndNeverBackwards) {
  ConsoleFixture f;
  f.device.clock = 12.3456;
  EXPECT_FLOAT_EQ(f.console.ClockSeconds(), 12.34F);
  f.device.clock = 12.3499;
  EXPECT_FLOAT_EQ(f.console.ClockSeconds(), 12.34F);
  f.device.clock = 12.35;
  EXPECT_FLOAT_EQ(f.console.ClockSeconds(), 12.35F);
}

TEST(Pause, LastsItsLengthOnThePauseClockAndKeepsTheKeys) {
  // A start of 0.009 reads as 0.00, so the noted time lies behind the real one; the last start
  // lets the pause cross the 86400-second mark.
  for (double start : {0.0, 0.009, 86399.995}) {
    ConsoleFixture f;
    f.device.clock = start;
    f.device.Type("5");
    const float noted = f.console.ClockSeconds();
    f.console.Pause(1.0F);
    EXPECT_GE(f.console.ClockSeconds(), noted + 1.0F) << start;
    EXPECT_LT(f.device.slept, 1.02) << start << ": the pause sleeps, once, not much longer";
    EXPECT_EQ(f.console.ReadKey(), '5') << "a key typed during the pause is read at once";
  }
}

}  // namespace
}  // namespace lexiphon
