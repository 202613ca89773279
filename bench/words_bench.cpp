// The cost of the word lists: one whole enumeration of 2187 words to a
// channel that discards everything, through the failure wrapper that the
// list file and the printer use, and into the screen model; the whole screen
// listing; and what the terminal receives for a 17-screen listing against the
// UTF-8 bytes of the cells that changed.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "console/cp437.h"
#include "console/tty/renderer.h"
#include "frames/frames.h"
#include "program.h"
#include "session/number_entry.h"
#include "words/screen_listing.h"
#include "words/word_list.h"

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
    number.digitValues[i] = static_cast<std::int16_t>(digits[i] - '0');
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
    std::int16_t wordCounter = 0;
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

// The bytes of escape sequences and line controls in a frame: what moves the
// cursor and sets colours rather than showing a character.
std::size_t ControlBytes(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      ++count;
    } else if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      count += end + 1 - i;
      i = end;
    }
  }
  return count;
}

// Renders every screen the program would show into terminal bytes, and adds
// up, from the first wait of the listing on, what the terminal receives and
// the UTF-8 bytes of the cells that changed since the last frame.
class RenderingDevice final : public ScriptedDevice {
 public:
  bool counting = false;
  std::size_t bytesSent = 0;
  std::size_t changedCellBytes = 0;
  std::size_t controlBytes = 0;  // escape sequences, CR and LF: all but glyphs
  int frames = 0;

 protected:
  void Shown(const Screen& screen, CursorShape cursor) override {
    out_.clear();
    renderer_.Render(screen, cursor, out_);
    std::size_t changed = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        Cell& last = last_[(row - 1) * kScreenColumns + (column - 1)];
        const Cell& cell = screen.At(row, column);
        if (cell == last) continue;
        changed += Glyph(cell.character, Charset::Utf8).size();
        last = cell;
      }
    }
    if (!counting) return;
    bytesSent += out_.size();
    controlBytes += ControlBytes(out_);
    changedCellBytes += changed;
    if (!out_.empty()) ++frames;
  }

 private:
  Renderer renderer_{TerminalTraits{}};
  std::string out_;
  std::array<Cell, kScreenRows * kScreenColumns> last_{};
};

// One whole session through the driver: the number, S, the 16 stops, the
// question. Counting starts once the terminal shows the menu.
void BM_TerminalBytesFor17Screens(benchmark::State& state) {
  std::size_t sent = 0;
  std::size_t changed = 0;
  std::size_t control = 0;
  int frames = 0;
  for (auto _ : state) {
    auto device = std::make_unique<RenderingDevice>();
    RenderingDevice& terminal = *device;
    auto program = MakeProgram(std::move(device), kNoZeroOrOne);
    terminal.Type(std::string(kNoZeroOrOne) + "s" + std::string(16, ' '));
    try {
      DrawWorkScreen(*program);
      EnterPhoneNumber(*program);
      PlanWords(*program);
      // The menu's wait: the last frame before the listing, not counted.
      std::string menuKey = program->console.ReadKey();
      benchmark::DoNotOptimize(menuKey);
      terminal.counting = true;
      ListToScreen(*program);
      program->console.WriteLine("");
      program->console.WriteLine("");
      program->console.MoveToColumn(3);
      program->console.WriteLine("Select another number?");
      program->console.ReadKey();  // the question's wait; no key is left
    } catch (const InputEnded&) {
    }
    sent = terminal.bytesSent;
    changed = terminal.changedCellBytes;
    control = terminal.controlBytes;
    frames = terminal.frames;
  }
  state.counters["bytes_sent"] = static_cast<double>(sent);
  state.counters["changed_cell_bytes"] = static_cast<double>(changed);
  state.counters["ratio"] = static_cast<double>(sent) / static_cast<double>(changed);
  state.counters["control_bytes"] = static_cast<double>(control);
  state.counters["frames"] = frames;
}
BENCHMARK(BM_TerminalBytesFor17Screens)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lexiphon

BENCHMARK_MAIN();
