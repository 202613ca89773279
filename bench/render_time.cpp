// The processor time the renderer takes for each frame of a session of the
// real program (title, 234-5678 listed to the end on the screen, the same
// to a file, no more numbers), against ncursesw's doupdate on the same
// frames, in one process: the two interleaved frame by frame, each timed in
// thread CPU time, over many rounds that each start on a terminal that shows
// something unknown. Prints each frame's median and the sums, with the bytes
// each sends; exits 1 when a strict terminal does not show every frame of
// the renderer exactly.
//
// Usage: render_time [ROUNDS]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/tty/renderer.h"
#include "ncurses_player.h"
#include "support/fake_terminal.h"
#include "support/session_frames.h"

namespace lexiphon::bench {

using testing::Frame;
using testing::kScreenAndDiskKeys;
using testing::RecordSession;

namespace {

constexpr int kDefaultRounds = 200;
// Of ncurses' time on the same frame, and on the whole session.
constexpr double kFrameRatioTarget = 1.0;
constexpr double kSessionRatioTarget = 0.5;

double ThreadMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

template <class Work>
double Timed(Work work) {
  double start = ThreadMicroseconds();
  work();
  return ThreadMicroseconds() - start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The session's frames, recorded in a scratch directory for its list file.
std::vector<Frame> Frames() {
  const auto previous = std::filesystem::current_path();
  char pattern[] = "/tmp/lexiphon-render-time-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  std::filesystem::current_path(directory);
  std::vector<Frame> frames = RecordSession(kScreenAndDiskKeys);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
  return frames;
}

// Whether a strict terminal shows every frame exactly after the bytes, both
// where shifts bring in lines in the pen's background and in the default's.
bool Exact(const std::vector<Frame>& frames, const std::vector<std::string>& bytes) {
  bool exact = true;
  for (bool linesInDefaultColours : {false, true}) {
    testing::FakeTerminal terminal({.linesInDefaultColours = linesInDefaultColours});
    for (std::size_t i = 0; i < frames.size(); ++i) {
      terminal.Feed(bytes[i]);
      if (!terminal.errors.empty() ||
          !terminal.Differences(frames[i].screen, kScreenRows).empty()) {
        std::printf("FAIL: %s not shown exactly\n", frames[i].label.c_str());
        exact = false;
      }
    }
  }
  return exact;
}

int Run(int rounds) {
  const std::vector<Frame> frames = Frames();
  const std::vector<std::size_t> theirBytes = NcursesBytes(frames, "xterm-256color");
  std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) throw std::runtime_error("no /dev/null");
  std::vector<std::vector<double>> ours(frames.size()), theirs(frames.size());
  std::vector<std::string> bytes(frames.size());
  {
    NcursesPlayer player("xterm-256color", sink);
    for (int round = 0; round < rounds; ++round) {
      Renderer renderer{TerminalTraits{}};
      renderer.Invalidate(kScreenRows);
      player.Invalidate();
      for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string out;
        auto render = [&] { renderer.Render(frames[i].screen, frames[i].cursor, out); };
        player.Load(frames[i]);
        auto update = [&] { player.Update(); };
        // Each goes first in every other round, so that neither gains from
        // the other's warm caches.
        if (round % 2 == 0) {
          ours[i].push_back(Timed(render));
          theirs[i].push_back(Timed(update));
        } else {
          theirs[i].push_back(Timed(update));
          ours[i].push_back(Timed(render));
        }
        if (round == 0) bytes[i] = out;
      }
    }
  }
  std::fclose(sink);

  std::printf("Renderer against ncursesw's doupdate, thread CPU time, median of %d rounds\n",
              rounds);
  std::printf("%-40s %8s %8s %6s %9s %9s\n", "frame", "ours us", "ncurses", "ratio", "our bytes",
              "ncurses");
  double ourSum = 0;
  double theirSum = 0;
  std::size_t ourBytes = 0;
  std::size_t allTheirBytes = 0;
  std::vector<std::string> missed;
  std::size_t worst = 0;
  double worstRatio = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    double a = Median(ours[i]);
    double b = Median(theirs[i]);
    ourSum += a;
    theirSum += b;
    ourBytes += bytes[i].size();
    allTheirBytes += theirBytes[i];
    bool meets = a <= kFrameRatioTarget * b;
    if (!meets) missed.push_back(frames[i].label);
    if (a / b > worstRatio) std::tie(worst, worstRatio) = std::pair(i, a / b);
    std::printf("%-40s %8.1f %8.1f %6.2f %9zu %9zu%s\n", frames[i].label.c_str(), a, b, a / b,
                bytes[i].size(), theirBytes[i], meets ? "" : "  over target");
  }
  std::printf("\n%-40s %8.1f %8.1f %6.2f %9zu %9zu\n", "whole session (sum)", ourSum, theirSum,
              ourSum / theirSum, ourBytes, allTheirBytes);
  std::printf("worst frame: %s at %.2f times ncurses'\n", frames[worst].label.c_str(), worstRatio);
  std::printf(
      "targets: the session at most %.1f times ncurses' (%s); every frame at most %.1f times "
      "(%s)\n",
      kSessionRatioTarget, ourSum <= kSessionRatioTarget * theirSum ? "met" : "missed",
      kFrameRatioTarget,
      missed.empty() ? "met" : ("missed: " + std::to_string(missed.size()) + " frames").c_str());
  return Exact(frames, bytes) ? 0 : 1;
}

}  // namespace
}  // namespace lexiphon::bench

int main(int argc, char** argv) {
  try {
    int rounds = argc > 1 ? std::atoi(argv[1]) : lexiphon::bench::kDefaultRounds;
    return lexiphon::bench::Run(std::max(rounds, 1));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "render_time: %s\n", failure.what());
    return 1;
  }
}
