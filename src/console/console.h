// The Console: the program's only access to the text screen and the keyboard.
// It writes into the Screen model; a ConsoleDevice brings the real terminal
// (or a test's stand-in) up to date at every wait.
#pragma once

#include <memory>
#include <string_view>

#include "console/key.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/text_channel.h"

namespace lexiphon {

enum class CursorShape : std::uint8_t {
  Hidden,
  Underline,  // line entry, overwrite mode
  HalfBlock,  // line entry, insert mode
};

// What the Console needs from the outside world.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Shows the screen with the cursor in the given shape, then waits for the
  // next key (a buffered one at once). Returns EndOfInput when none can come.
  virtual Key WaitKey(const Screen& screen, CursorShape cursor) = 0;
  // Shows the screen, then sleeps until ClockSeconds reaches the deadline.
  virtual void SleepUntil(const Screen& screen, double deadline) = 0;
  // Brings the terminal up to date without waiting.
  virtual void Show(const Screen& screen) = 0;
  // Shows the screen and returns once the terminal shows it whole: while
  // the window is too small to hold it, that waits until it grows.
  virtual void ShowWhole(const Screen& screen) { Show(screen); }
  virtual void Beep() = 0;
  // Seconds from an origin of the device's choosing; never decreases.
  virtual double ClockSeconds() = 0;
  // Throws away every key typed and not yet read.
  virtual void DiscardPendingKeys() = 0;
  // True when keyboard and screen are both a terminal.
  virtual bool IsInteractive() const = 0;
  // Something other than the Console wrote to the terminal: what it shows
  // is unknown, and the next frame paints every cell.
  virtual void ScreenWrittenOver() {}
};

class Console final : public TextChannel {
 public:
  explicit Console(std::unique_ptr<ConsoleDevice> device) : device_(std::move(device)) {}
  // The last screen stays on the terminal: it is shown once more before the
  // device restores the terminal.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen() { screen_.ClearScreen(); }
  void MoveCursor(int row, int column) { screen_.MoveCursor(row, column); }
  void MoveToColumn(int column) { screen_.MoveToColumn(column); }
  void SetColours(Colours colours) { screen_.SetColours(colours); }
  void WriteText(std::string_view text) override { screen_.WriteText(text); }
  void WriteLine(std::string_view text) override { screen_.WriteLine(text); }
  void TabToColumn(int column) { screen_.TabToColumn(column); }

  // One key as the character it produces; a key without one reads as NUL.
  char ReadKey();
  // The next key with its name, for the line entry. Throws InputEnded.
  Key WaitKey(CursorShape cursor);
  void Beep() { device_->Beep(); }
  // The pause clock: seconds in steps of one hundredth.
  float ClockSeconds();
  // Sleeps until ClockSeconds has moved on by the given seconds, counted
  // from when the screen is shown whole.
  void Pause(float seconds);
  void Show() { device_->Show(screen_); }
  void DiscardPendingKeys() { device_->DiscardPendingKeys(); }
  // The printer wrote to the terminal that the screen is on.
  void ScreenWrittenOver() { device_->ScreenWrittenOver(); }
  bool IsInteractive() const { return device_->IsInteractive(); }

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

 private:
  Screen screen_;
  std::unique_ptr<ConsoleDevice> device_;
};

}  // namespace lexiphon
