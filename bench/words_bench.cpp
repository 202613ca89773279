// The cost of the word lists: one whole enumeration of 2187 words to a
// channel that discards everything, through the failure wrapper that the
// list file and the printer use, and into the screen model; the whole screen
// listing. What the terminal receives for the listing is bench/terminal_bytes'
// figure, from the real program's frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "frames/frames.h"
#include "listings/screen_listing.h"
#include "listings/word_list.h"
#include "program.h"
#include "session/number_entry.h"

// The replaced operator new below hands out malloc's blocks, so freeing them
// with free is right; GCC cannot see that once the operators are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Every allocation made anywhere, so that a benchmark can show that the
// enumeration keeps nothing per word.
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace lexiphon {
namespace {

constexpr int kAllWords = 2187;
constexpr char kNoZeroOrOne[] = "2345678";

// Keys from a script, a clock that jumps to every deadline, no terminal.
class ScriptedDevice : public ConsoleDevice {
 public:
  Key WaitKey(const Screen& screen, CursorShape cursor) override {
    Shown(screen, cursor);
    if (keys.empty()) return Key::Named(KeyName::EndOfInput);
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  void SleepUntil(const Screen& screen, double deadline) override {
    Shown(screen, CursorShape::Hidden);
    if (deadline > clock_) clock_ = deadline;
  }
  void Show(const Screen& screen) override { Shown(screen, CursorShape::Hidden); }
  void Beep() override {}
  double ClockSeconds() override { return clock_; }
  void DiscardPendingKeys() override { keys.clear(); }
  bool IsInteractive() const override { return false; }

  void Type(std::string_view text) {
    for (char c : text) keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
  }

  std::deque<Key> keys;

 protected:
  virtual void Shown(const Screen&, CursorShape) {}

 private:
  double clock_ = 1000.0;
};

class NullChannel final : public OutputChannel {
 public:
  void WriteText(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void WriteLine(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  bool IsOpen() const override { return false; }
  void Close() override {}
};

constexpr ListingChannel::Places kFilePlaces{
    FailurePlace::ListFileHeaderFirstPart, FailurePlace::ListFileHeaderSecondPart,
    FailurePlace::ListFileHeaderEmptyLine, FailurePlace::ListFileWordFirstLetters,
    FailurePlace::ListFileWordLastLetters, FailurePlace::ListFileWordLineEnd,
};

std::unique_ptr<Program> MakeProgram(std::unique_ptr<ScriptedDevice> device,
                                     std::string_view digits) {
  auto program = std::make_unique<Program>(std::move(device), MakeSystemHost(), "");
  LoadLetterTable(*program);
  DialedNumber& number = program->dialedNumber;
  for (int i = 0; i < 7; ++i) {
    number.digitValues[i] = digits[i] - '0';
    number.digitTexts[i] = std::string(1, digits[i]);
  }
  number.displayText = std::string(digits.substr(0, 3)) + "-" + std::string(digits.substr(3));
  PlanWords(*program);
  return program;
}

void ReportPerWord(benchmark::State& state, long allocationsDuring) {
  state.SetItemsProcessed(state.iterations() * kAllWords);
  state.counters["ns_per_word"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kAllWords),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_enumeration"] =
      static_cast<double>(allocationsDuring) / static_cast<double>(state.iterations());
}

template <class MakeChannel>
void Enumerate(benchmark::State& state, MakeChannel makeChannel) {
  auto program = MakeProgram(std::make_unique<ScriptedDevice>(), kNoZeroOrOne);
  auto channel = makeChannel(*program);
  long before = allocations.load();
  for (auto _ : state) {
    int wordCounter = 0;
    EnumerateWords(*program, channel, wordCounter);
    benchmark::DoNotOptimize(wordCounter);
  }
  ReportPerWord(state, allocations.load() - before);
}

NullChannel nullChannel;

void BM_EnumerateToNullChannel(benchmark::State& state) {
  Enumerate(state, [](Program&) { return ListingChannel(static_cast<TextChannel&>(nullChannel)); });
}
BENCHMARK(BM_EnumerateToNullChannel);

// The path of the list file and the printer: every operation runs through
// the failure wrapper and marks its start on the channel.
void BM_EnumerateThroughFailureWrapper(benchmark::State& state) {
  Enumerate(state, [](Program& program) {
    return ListingChannel(static_cast<OutputChannel&>(nullChannel), program.Layer(), kFilePlaces);
  });
}
BENCHMARK(BM_EnumerateThroughFailureWrapper);

// Into the 80 by 25 model, scrolling at every line end once the screen is
// full, as the screen listing does.
void BM_EnumerateToScreenModel(benchmark::State& state) {
  Enumerate(state, [](Program& program) { return ListingChannel(program.console); });
}
BENCHMARK(BM_EnumerateToScreenModel);

// The whole screen listing of 2187 words with a key at each of its stops;
// the pause costs nothing on the scripted clock.
void BM_ListToScreen(benchmark::State& state) {
  auto device = std::make_unique<ScriptedDevice>();
  ScriptedDevice& keys = *device;
  auto program = MakeProgram(std::move(device), kNoZeroOrOne);
  for (auto _ : state) {
    keys.Type("................");
    ListToScreen(*program);
  }
  ReportPerWord(state, 0);
}
BENCHMARK(BM_ListToScreen);

}  // namespace
}  // namespace lexiphon

BENCHMARK_MAIN();
