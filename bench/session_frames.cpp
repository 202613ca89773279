/*
 * Runs the program in this process on a device that feeds it scripted keys and keeps a copy of
 * each screen it shows. The frames are then named by their position in the session. One renderer
 * turns them in order into terminal bytes, so each string is right only after those before it. A
 * separate count gives the bytes of the changed characters alone, as a yardstick.
 */
#include "session_frames.h"

#include <deque>
#include <memory>

#include "console/channels/host.h"
#include "console/cp437.h"
#include "program.h"
#include "session/driver.h"

namespace lexiphon::bench {
namespace {

class RecordingDevice final : public ConsoleDevice {
 public:
  RecordingDevice(std::string_view keys, std::vector<Frame>& frames)
      : keys_(keys.begin(), keys.end()), frames_(frames) {}

  Key WaitKey(const Screen& screen, CursorShape cursor) override {
    Record(screen, cursor);
    // Also the answer after DiscardPendingKeys, which drops the rest of the script.
    if (keys_.empty()) return Key::Named(KeyName::EndOfInput);
    // The cast keeps characters above 127 from turning negative where char is signed.
    Key key = Key::Char(static_cast<std::uint8_t>(keys_.front()));
    keys_.pop_front();
    return key;
  }
  void SleepUntil(const Screen& screen, double deadline) override {
    Record(screen, CursorShape::Hidden);
    // The clock jumps to the deadline, so pauses take no real time.
    clock_ = deadline;
  }
  void Show(const Screen& screen) override { Record(screen, CursorShape::Hidden); }
  void Beep() override {}
  double ClockSeconds() override { return clock_; }
  void DiscardPendingKeys() override { keys_.clear(); }
  bool IsInteractive() const override { return true; }

 private:
  void Record(const Screen& screen, CursorShape cursor) {
    // Only the latest frame is compared: a screen that comes back after a different one is
    // recorded again.
    if (!frames_.empty() && SameCells(frames_.back().screen, screen) &&
        frames_.back().cursor == cursor) {
      return;
    }
    frames_.push_back(Frame{"", screen, cursor});
  }
  static bool SameCells(const Screen& a, const Screen& b) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (!(a.At(row, column) == b.At(row, column))) return false;
      }
    }
    // A cursor that moved over unchanged cells still makes a new frame.
    return a.Row() == b.Row() && a.Column() == b.Column();
  }

  std::deque<char> keys_;
  // Outlives the device, which the console destroys after its last screen.
  std::vector<Frame>& frames_;
  double clock_ = 0.0;
};

void Label(std::vector<Frame>& frames) {
  // title, work screen, six digits, the seventh with the menu, the header,
  // 16 stops, the final screen, the closing notice
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Frame& frame = frames[i];
    if (i == 0) {
      frame.label = "title screen";
    } else if (i == 1) {
      frame.label = "work screen";
    } else if (i <= 7) {
      frame.label = "digit " + std::to_string(i - 1);
    } else if (i == 8) {
      frame.label = "digit 7 and the menu";
    } else if (i == 9) {
      frame.label = "listing header";
      frame.listing = true;
    } else if (i + 2 < frames.size()) {
      // With 28 frames, indices 10 to 25 become listing screens 1 to 16, index 26 the final one
      // and index 27 the closing notice.
      frame.label = "listing screen " + std::to_string(i - 9);
      frame.listing = true;
    } else if (i + 2 == frames.size()) {
      frame.label = "listing screen 17 (final)";
      frame.listing = true;
    } else {
      frame.label = "closing notice";
    }
  }
}

}  // namespace

std::vector<Frame> RecordSession() {
  std::vector<Frame> frames;
  {
    Program program(std::make_unique<RecordingDevice>(kSessionKeys, frames), MakeSystemHost(), "");
    RunProgram(program);
    // The console shows the last screen once more as it goes.
  }
  // The last names count back from the end, so this must wait until the program is destroyed and
  // its last frame is in.
  Label(frames);
  return frames;
}

std::vector<std::string> RenderFrames(const std::vector<Frame>& frames, TerminalTraits traits) {
  Renderer renderer(traits);
  renderer.Invalidate(kScreenRows);
  std::vector<std::string> out;
  for (const Frame& frame : frames) {
    out.emplace_back();
    renderer.Render(frame.screen, frame.cursor, out.back());
  }
  // One string more than there are frames: the hand-back of the terminal, so that all of them
  // joined make the whole output.
  out.emplace_back();
  renderer.Restore(out.back());
  return out;
}

std::size_t ChangedCellBytes(const Screen* before, const Screen& after) {
  std::size_t bytes = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = after.At(row, column);
      // Without a screen before, all 2000 cells count.
      if (before != nullptr && before->At(row, column) == cell) continue;
      // Characters only, no escape sequences: a letter adds 1 byte, a box-drawing character 3.
      bytes += Glyph(cell.character, Charset::Utf8).size();
    }
  }
  return bytes;
}

}  // namespace lexiphon::bench
