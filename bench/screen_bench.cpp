// The cost of one short write to the screen model, and what the terminal
// receives for the title screen, the work screen and the channel menu against
// the UTF-8 bytes of the cells that changed (the renderer aims at no more than
// about 1.2 times those).
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/tty/renderer.h"
#include "frames/frames.h"
#include "program.h"
#include "session/driver.h"
#include "session/number_entry.h"

namespace lexiphon {
namespace {

// Records the screen at every wait; keys come from a script, and when it
// runs out the input ends.
class RecordingDevice final : public ConsoleDevice {
 public:
  explicit RecordingDevice(std::string keys) : keys_(keys.begin(), keys.end()) {}
  Key WaitKey(const Screen& screen, CursorShape) override {
    screens.push_back(screen);
    if (keys_.empty()) return Key::Named(KeyName::EndOfInput);
    Key key = Key::Char(static_cast<std::uint8_t>(keys_.front()));
    keys_.pop_front();
    return key;
  }
  void SleepUntil(const Screen& screen, double deadline) override {
    screens.push_back(screen);
    clock_ = deadline;
  }
  void Show(const Screen&) override {}
  void Beep() override {}
  double ClockSeconds() override { return clock_; }
  void DiscardPendingKeys() override { keys_.clear(); }
  bool IsInteractive() const override { return false; }

  std::vector<Screen> screens;

 private:
  std::deque<char> keys_;
  double clock_ = 0.0;
};

// The program's own screens: the title screen, the work screen waiting for
// the first digit, and the work screen with the channel menu.
struct ProgramScreens {
  Screen title;
  Screen work;
  Screen menu;
};

ProgramScreens DrawProgramScreens() {
  auto owned = std::make_unique<RecordingDevice>("5551234");
  RecordingDevice* device = owned.get();
  {
    Program program(std::move(owned), MakeSystemHost(), "");
    ShowTitleScreen(program);
    DrawWorkScreen(program);
    EnterPhoneNumber(program);
    try {
      ChooseChannel(program);
    } catch (const InputEnded&) {
      // The script ends at the menu.
    }
    ProgramScreens screens{device->screens.front(), device->screens.at(1), device->screens.back()};
    return screens;
  }
}

std::size_t ChangedUtf8Bytes(const Screen* before, const Screen& after) {
  std::size_t bytes = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = after.At(row, column);
      if (before != nullptr && before->At(row, column) == cell) continue;
      bytes += Glyph(cell.character, Charset::Utf8).size();
    }
  }
  return bytes;
}

void BM_WriteTextTwelveCharacters(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.MoveCursor(10, 3);
    screen.WriteText("JJJ1ADG     ");
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(BM_WriteTextTwelveCharacters);

// One frame from `before` (nothing known: a first paint) to `after`.
void RenderFrame(benchmark::State& state, const Screen* before, const Screen& after) {
  std::string out;
  std::size_t sent = 0;
  for (auto _ : state) {
    state.PauseTiming();  // only the frame to `after` is timed
    Renderer renderer{TerminalTraits{}};
    renderer.Invalidate(kScreenRows);
    if (before != nullptr) renderer.Render(*before, CursorShape::Hidden, out);
    out.clear();
    state.ResumeTiming();
    renderer.Render(after, CursorShape::Hidden, out);
    sent = out.size();
    benchmark::DoNotOptimize(out);
  }
  std::size_t changed = ChangedUtf8Bytes(before, after);
  state.counters["bytes_sent"] = static_cast<double>(sent);
  state.counters["changed_utf8_bytes"] = static_cast<double>(changed);
  state.counters["ratio"] = static_cast<double>(sent) / static_cast<double>(changed);
}

void BM_RenderTitleScreen(benchmark::State& state) {
  ProgramScreens screens = DrawProgramScreens();
  RenderFrame(state, nullptr, screens.title);
}
BENCHMARK(BM_RenderTitleScreen);

void BM_RenderWorkScreenAfterTitle(benchmark::State& state) {
  ProgramScreens screens = DrawProgramScreens();
  RenderFrame(state, &screens.title, screens.work);
}
BENCHMARK(BM_RenderWorkScreenAfterTitle);

void BM_RenderMenuAfterNumber(benchmark::State& state) {
  ProgramScreens screens = DrawProgramScreens();
  RenderFrame(state, &screens.work, screens.menu);
}
BENCHMARK(BM_RenderMenuAfterNumber);

}  // namespace
}  // namespace lexiphon

BENCHMARK_MAIN();
