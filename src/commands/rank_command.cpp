/*
 * Finds the best reading of each number and prints the numbers from best to worst. RunRank
 * prepares the dictionary's index, then AnswerEach runs answer to fill a LineAnswer and deliver to
 * report its error or offer it to the Ranking. Results are printed only after all input is
 * answered, since a later number may still rank first.
 */
#include "commands/rank_command.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/batch.h"
#include "commands/reading_setup.h"
#include "engine/answers.h"

namespace lexiphon {
namespace {

struct Ranked {
  int cost, pieces;
  std::uint64_t order;  // of the number in the input: earlier first among equals
  std::string line;     // as printed
  // Less means better: a cost of 3 in two pieces goes before a cost of 5 in one, and pieces count
  // only between equal costs.
  bool operator<(const Ranked& other) const {
    if (cost != other.cost) return cost < other.cost;
    if (pieces != other.pieces) return pieces < other.pieces;
    return order < other.order;
  }
};

// The best `most` numbers so far (every one when most is 0): a heap with the
// worst on top, so that memory holds what is printed and no more.
class Ranking {
 public:
  explicit Ranking(std::size_t most) : most_(most) {}

  // With most 2 and costs 5 and 9 kept, a cost of 7 pushes out the 9, while a 10 is turned away at
  // once. pop_heap moves the worst to the back, where pop_back can remove it.
  void Offer(Ranked ranked) {
    if (most_ > 0 && kept_.size() == most_) {
      if (!(ranked < kept_.front())) return;
      std::pop_heap(kept_.begin(), kept_.end());
      kept_.pop_back();
    }
    kept_.push_back(std::move(ranked));
    std::push_heap(kept_.begin(), kept_.end());
  }
  // Sorts best first and moves the entries out, so call it once, after the last Offer.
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
  const auto answer = [&](const InputText& input, LineAnswer& into) {
    const NumberInput number = ReadNumber(input.text, setup.request);
    if (!number.fault.empty()) return void(into.error = number.fault);
    const std::optional<BestReading> best = AnswerBest(number.number, setup.request, *setup.index);
    // A number without a reading leaves found unset and is passed over without a message.
    if (!best) return;
    into.found = true;
    into.cost = best->cost;
    into.pieces = best->pieces;
    into.out = number.number.text + '\t' + best->text + '\t' + std::to_string(best->cost) + '\n';
  };
  Ranking ranking(static_cast<std::size_t>(options.most));
  std::uint64_t order = 0;
  const auto deliver = [&](int line, LineAnswer& answer) {
    if (!answer.error.empty()) run.Error(line, answer.error);
    if (answer.found) ranking.Offer({answer.cost, answer.pieces, order++, std::move(answer.out)});
  };
  AnswerEach(run, options.operands, options.jobs, true, answer, deliver);
  for (const Ranked& ranked : ranking.Best()) {
    run.ResultPrinted();
    if (!run.output.Write(ranked.line)) return;
  }
}

}  // namespace lexiphon
