#include "commands/rank_command.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/reading_setup.h"
#include "engine/answers.h"

namespace lexiphon {
namespace {

struct Ranked {
  BestReading best;
  std::uint64_t order;  // of the number in the input: earlier first among equals
  std::string number;
  bool operator<(const Ranked& other) const {
    if (best < other.best) return true;
    if (other.best < best) return false;
    return order < other.order;
  }
};

// The best `most` numbers so far (every one when most is 0): a heap with the
// worst on top, so that memory holds what is printed and no more.
class Ranking {
 public:
  explicit Ranking(std::size_t most) : most_(most) {}

  void Offer(Ranked ranked) {
    if (most_ > 0 && kept_.size() == most_) {
      if (!(ranked < kept_.front())) return;
      std::pop_heap(kept_.begin(), kept_.end());
      kept_.pop_back();
    }
    kept_.push_back(std::move(ranked));
    std::push_heap(kept_.begin(), kept_.end());
  }
  std::vector<Ranked> Best() {
    std::sort_heap(kept_.begin(), kept_.end());
    return std::move(kept_);
  }

 private:
  std::size_t most_;
  std::vector<Ranked> kept_;
};

}  // namespace

void RunRank(const CommandOptions& options, CommandRun& run) {
  ReadingSetup setup;
  if (!PrepareReadings(options, run, setup)) return;
  Ranking ranking(static_cast<std::size_t>(options.most));
  std::uint64_t order = 0;
  run.ForEachText(options.operands, [&](std::string_view text, int line) {
    const NumberInput input = ReadNumber(text, setup.request);
    if (!input.fault.empty()) return run.Error(line, input.fault);
    std::optional<BestReading> best = AnswerBest(input.number, setup.request, *setup.index);
    if (best) ranking.Offer({std::move(*best), order++, input.number.text});
  });
  std::string line;
  for (const Ranked& ranked : ranking.Best()) {
    run.ResultPrinted();
    line = ranked.number + '\t' + ranked.best.text + '\t' + std::to_string(ranked.best.cost) + '\n';
    if (!run.output.Write(line)) return;
  }
}

}  // namespace lexiphon
