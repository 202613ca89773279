// The parts of `lexiphon words` in the process: the dictionary index built
// from the whole system list (every word, as for numbers read from the
// standard input, and only a 10-digit number's runs), and the search for
// the best readings of a 20-digit number.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lexicon/dictionary_index.h"
#include "lexicon/readings.h"

namespace lexiphon {
namespace {

const std::string& SystemWords() {
  static const std::string text = [] {
    std::ifstream file("/usr/share/dict/words");
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
  }();
  return text;
}

void BM_IndexEveryWord(benchmark::State& state) {
  if (SystemWords().empty()) return state.SkipWithError("no /usr/share/dict/words");
  for (auto _ : state) {
    DictionaryIndex index(DialTable(Dial::Classic), 3);
    index.AddEntries(SystemWords());
    index.Finish();
    benchmark::DoNotOptimize(index.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(SystemWords().size()));
}
BENCHMARK(BM_IndexEveryWord)->Unit(benchmark::kMillisecond);

void BM_IndexOneNumber(benchmark::State& state) {
  if (SystemWords().empty()) return state.SkipWithError("no /usr/share/dict/words");
  const LetterTable& table = DialTable(Dial::Classic);
  const TelephoneNumber number = ReadTelephoneNumber("724-683-7228", table).number;
  for (auto _ : state) {
    KeySet wanted;
    AddWantedKeys(number, {}, wanted);
    DictionaryIndex index(table, 3, &wanted);
    index.AddEntries(SystemWords());
    index.Finish();
    benchmark::DoNotOptimize(index.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(SystemWords().size()));
}
BENCHMARK(BM_IndexOneNumber)->Unit(benchmark::kMillisecond);

void BM_BestReadingsOfTwentyDigits(benchmark::State& state) {
  if (SystemWords().empty()) return state.SkipWithError("no /usr/share/dict/words");
  const LetterTable& table = DialTable(Dial::Classic);
  const TelephoneNumber number = ReadTelephoneNumber("72468372282345678923", table).number;
  DictionaryIndex index(table, 3);
  index.AddEntries(SystemWords());
  index.Finish();
  for (auto _ : state) {
    const int found = FindReadings(number, index, {}, 20, [](std::string_view) { return true; });
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_BestReadingsOfTwentyDigits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lexiphon
BENCHMARK_MAIN();
