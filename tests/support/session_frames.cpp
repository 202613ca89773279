/*
 * Plays a string of keys through the real program and keeps each distinct screen it shows as a
 * frame. RecordSession runs the program over a RecordingDevice, which fills the frame list, and
 * Label then names the frames purely by their order and a few tests of their content. RenderFrames
 * and ChangedCellBytes work on finished frames: one gives the renderer's output, the other a count
 * of glyph bytes to set beside it.
 */
#include "support/session_frames.h"

#include <deque>
#include <memory>

#include "console/channels/host.h"
#include "console/cp437.h"
#include "program.h"
#include "session/driver.h"

namespace lexiphon::testing {
namespace {

// Pauses take no real time, since the clock jumps straight to the deadline. Once the keys are used
// up or discarded, every wait answers with the end of input.
class RecordingDevice final : public ConsoleDevice {
 public:
  RecordingDevice(std::string_view keys, std::vector<Frame>& frames)
      : keys_(keys.begin(), keys.end()), frames_(frames) {}

  Key WaitKey(const Screen& screen, CursorShape cursor) override {
    Record(screen, cursor);
    if (keys_.empty()) return Key::Named(KeyName::EndOfInput);
    Key key = Key::Char(static_cast<std::uint8_t>(keys_.front()));
    keys_.pop_front();
    return key;
  }
  void SleepUntil(const Screen& screen, double deadline) override {
    Record(screen, CursorShape::Hidden);
    clock_ = deadline;
  }
  void Show(const Screen& screen) override { Record(screen, CursorShape::Hidden); }
  void Beep() override {}
  double ClockSeconds() override { return clock_; }
  void DiscardPendingKeys() override { keys_.clear(); }
  bool IsInteractive() const override { return true; }

 private:
  void Record(const Screen& screen, CursorShape cursor) {
    // Only the latest frame is compared, so a screen that comes back later is recorded again. The
    // same cells with another cursor shape or position also make a new frame.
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
    return a.Row() == b.Row() && a.Column() == b.Column();
  }

  std::deque<char> keys_;
  // Outlives the device, which the console destroys after its last screen.
  std::vector<Frame>& frames_;
  double clock_ = 0.0;
};

bool IsWorkScreen(const Frame& frame) {
  std::string row;
  for (int column = 1; column <= kScreenColumns; ++column) {
    row.push_back(static_cast<char>(frame.screen.At(10, column).character));
  }
  return row.find("Please type in the phone number:") != std::string::npos;
}

// The title, then for each number its work screen, its seven digits (the
// last with the menu) and its listing: on the screen the header, the stops
// and the final screen; to a file the name prompt, the writing and the
// completion. The closing notice is the last frame.
void Label(std::vector<Frame>& frames) {
  std::size_t i = 0;
  std::string round;
  auto next = [&](const std::string& label, bool listing = false) {
    // The last frame is never labelled here, and i stays on it, so frames[i] remains valid below
    // and the outer loop ends there.
    if (i + 1 >= frames.size()) return false;
    frames[i].label = label + round;
    frames[i++].listing = listing;
    return true;
  };
  next("title screen");
  while (next("work screen")) {
    for (int digit = 1; digit <= 6; ++digit) next("digit " + std::to_string(digit));
    next("digit 7 and the menu");
    // A visible cursor after the seventh digit's frame means that a file name is being asked for;
    // a screen listing goes on with it hidden.
    if (frames[i].cursor != CursorShape::Hidden) {
      next("file name prompt");
      next("writing to the file");
      next("disk write completed");
    } else {
      next("listing header", true);
      for (int stop = 1; i + 1 < frames.size() && !IsWorkScreen(frames[i]); ++stop) {
        next("listing screen " + std::to_string(stop), true);
      }
      // The loop stops one past the listing's last screen, so that screen is at i - 1.
      frames[i - 1].label += " (final)";
    }
    round = " (2nd number)";
  }
  frames.back().label = "closing notice";
}

}  // namespace

std::vector<Frame> RecordSession(std::string_view keys) {
  std::vector<Frame> frames;
  {
    // The program must be gone before Label runs, because its destruction can still add a frame
    // and Label takes the last one for the closing notice.
    Program program(std::make_unique<RecordingDevice>(keys, frames), MakeSystemHost(), "");
    RunProgram(program);
    // The console shows the last screen once more as it goes.
  }
  Label(frames);
  return frames;
}

std::vector<std::string> RenderFrames(const std::vector<Frame>& frames, TerminalTraits traits) {
  // One renderer serves all frames, so each string builds on the screens sent before it and the
  // strings make sense only in order.
  Renderer renderer(traits);
  renderer.Invalidate(kScreenRows);
  std::vector<std::string> out;
  for (const Frame& frame : frames) {
    out.emplace_back();
    renderer.Render(frame.screen, frame.cursor, out.back());
  }
  out.emplace_back();
  renderer.Restore(out.back());
  return out;
}

std::size_t ChangedCellBytes(const Screen* before, const Screen& after) {
  std::size_t bytes = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = after.At(row, column);
      if (before != nullptr && before->At(row, column) == cell) continue;
      // Counts the glyph alone, without cursor moves or colour codes: a changed letter adds 1
      // byte, a box-drawing character 3.
      bytes += Glyph(cell.character, Charset::Utf8).size();
    }
  }
  return bytes;
}

}  // namespace lexiphon::testing
