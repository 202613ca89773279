// The parts of `lexiphon words` in the process, on Debian's scowl lists (the
// default dictionary): the index of every word (as for numbers read from the
// standard input) and of a 10-digit number's runs only, the index of many
// words of one key (which must grow near linearly), and the search for the
// best readings of a 10- and a 20-digit number.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dictionaries.h"
#include "lexicon/dictionary_index.h"
#include "lexicon/readings.h"

namespace lexiphon {
namespace {

const LetterTable& Modern() { return DialTable(Dial::Modern); }

bool HaveScowl(benchmark::State& state) {
  DictionaryIndex probe(Modern());
  if (LoadDictionary(std::string(kScowlDirectory), probe).error.empty()) return true;
  state.SkipWithError("no scowl lists in /usr/share/dict/scowl (tools/deps installs them)");
  return false;
}

void BM_IndexEveryWord(benchmark::State& state) {
  if (!HaveScowl(state)) return;
  for (auto _ : state) {
    DictionaryIndex index(Modern());
    LoadDictionary(std::string(kScowlDirectory), index);
    benchmark::DoNotOptimize(index.size());
  }
}
BENCHMARK(BM_IndexEveryWord)->Unit(benchmark::kMillisecond);

void BM_IndexOneNumber(benchmark::State& state) {
  if (!HaveScowl(state)) return;
  const TelephoneNumber number = ReadTelephoneNumber("724-683-7228", Modern()).number;
  for (auto _ : state) {
    KeySet wanted;
    AddWantedKeys(number, {}, wanted);
    DictionaryIndex index(Modern(), &wanted);
    LoadDictionary(std::string(kScowlDirectory), index);
    benchmark::DoNotOptimize(index.size());
  }
}
BENCHMARK(BM_IndexOneNumber)->Unit(benchmark::kMillisecond);

// The scan alone, on one thread, of scowl's lists already in memory: what
// finding the lines and judging each by its start costs, without the
// mapping, the page faults and the threads of a load.
void BM_SiftOneThread(benchmark::State& state) {
  if (!HaveScowl(state)) return;
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(kScowlDirectory)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text += bytes.str();
  }
  const TelephoneNumber number = ReadTelephoneNumber("724-683-7228", Modern()).number;
  KeySet wanted;
  AddWantedKeys(number, {}, wanted);
  const DictionaryIndex index(Modern(), &wanted);
  std::vector<std::string_view> taken;
  for (auto _ : state) {
    taken.clear();
    std::size_t passedOver = 0;
    index.Candidates(text, {}, taken, passedOver);
    benchmark::DoNotOptimize(passedOver);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["taken"] = static_cast<double>(taken.size());
}
BENCHMARK(BM_SiftOneThread)->Unit(benchmark::kMillisecond);

// Twenty-letter words of A, B and C only: every one of them is key
// 22222222222222222222. The time per word must not grow with the count.
void BM_IndexWordsOfOneKey(benchmark::State& state) {
  std::string text;
  for (long n = 0; n < state.range(0); ++n) {
    std::string word;
    for (long rest = n, i = 0; i < 20; ++i, rest /= 3) word += static_cast<char>('a' + rest % 3);
    text += word + "\n";
  }
  for (auto _ : state) {
    DictionaryIndex index(Modern());
    index.AddEntries(text, {});
    index.Finish();
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexWordsOfOneKey)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void Readings(benchmark::State& state, const char* digits, int most) {
  if (!HaveScowl(state)) return;
  const TelephoneNumber number = ReadTelephoneNumber(digits, Modern()).number;
  DictionaryIndex index(Modern());
  LoadDictionary(std::string(kScowlDirectory), index);
  for (auto _ : state) {
    const int found = FindReadings(number, index, {}, most, [](const Reading&) { return true; });
    benchmark::DoNotOptimize(found);
  }
}
void BM_BestReadingOfTenDigits(benchmark::State& state) { Readings(state, "7246837228", 1); }
BENCHMARK(BM_BestReadingOfTenDigits)->Unit(benchmark::kMicrosecond);
void BM_BestReadingsOfTwentyDigits(benchmark::State& state) {
  Readings(state, "72468372282345678923", 20);
}
BENCHMARK(BM_BestReadingsOfTwentyDigits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lexiphon
BENCHMARK_MAIN();
