// The cost of one short write to the screen model, and the processor time the
// renderer takes to find the bytes for the real program's frames: the title
// screen on a terminal that shows something unknown, the work screen after
// it, the menu after the digits (a small change, as most frames are), and a
// listing screen after the one before (the frame that tries the most row
// shifts). The bytes themselves are bench/terminal_bytes' figures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/tty/renderer.h"
#include "support/session_frames.h"

namespace lexiphon::bench {

using testing::Frame;
using testing::RecordSession;

namespace {

void BM_WriteTextTwelveCharacters(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.MoveCursor(10, 3);
    screen.WriteText("JJJ1ADG     ");
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(BM_WriteTextTwelveCharacters);

const std::vector<Frame>& SessionFrames() {
  static const std::vector<Frame> frames = RecordSession();
  return frames;
}

std::size_t FrameNamed(const std::string& label) {
  const std::vector<Frame>& frames = SessionFrames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].label == label) return i;
  }
  return 0;
}

// Renders frame `index` after the frames before it; only that one is timed.
void RenderFrame(benchmark::State& state, const std::string& label) {
  const std::vector<Frame>& frames = SessionFrames();
  const std::size_t index = FrameNamed(label);
  std::string out;
  for (auto _ : state) {
    state.PauseTiming();
    Renderer renderer{TerminalTraits{}};
    renderer.Invalidate(kScreenRows);
    for (std::size_t i = 0; i < index; ++i)
      renderer.Render(frames[i].screen, frames[i].cursor, out);
    out.clear();
    state.ResumeTiming();
    renderer.Render(frames[index].screen, frames[index].cursor, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes_sent"] = static_cast<double>(out.size());
}

void BM_RenderTitleScreen(benchmark::State& state) { RenderFrame(state, "title screen"); }
BENCHMARK(BM_RenderTitleScreen)->Unit(benchmark::kMicrosecond);

void BM_RenderWorkScreenAfterTitle(benchmark::State& state) { RenderFrame(state, "work screen"); }
BENCHMARK(BM_RenderWorkScreenAfterTitle)->Unit(benchmark::kMicrosecond);

void BM_RenderMenuAfterTheDigits(benchmark::State& state) {
  RenderFrame(state, "digit 7 and the menu");
}
BENCHMARK(BM_RenderMenuAfterTheDigits)->Unit(benchmark::kMicrosecond);

void BM_RenderListingScreen(benchmark::State& state) { RenderFrame(state, "listing screen 2"); }
BENCHMARK(BM_RenderListingScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lexiphon::bench

BENCHMARK_MAIN();
