// Every letter word of a telephone number, in the listings' order: each
// digit 2 to 9 replaced by each of its key's letters in turn, the last place
// fastest; 0, 1, fixed letters and separators stay where they stand.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"
#include "lexicon/letter_triples.h"
#include "lexicon/telephone_number.h"
#include "lexicon/word_order.h"

namespace lexiphon {

// `lexiphon list`'s words, in blocks of many lines. The interactive
// listings make the same words in the same order with EnumerateWords
// (listings/word_list.h), one word at a time as its own output operations,
// because a failed write there is retried from the operation it stopped in;
// both step their ranks with StepRanks.
class Spellings {
 public:
  // With triples, only the words whose every run of three letters (across
  // separators, not across a 0 or a 1) occurs among them.
  Spellings(const TelephoneNumber& number, const LetterTable& table,
            const LetterTriples* triples = nullptr);

  // Calls emit(lines, count) with the words in order, `count` lines at a
  // time, each line ended by '\n'; stops early when emit returns false.
  // False when it was stopped.
  template <class Emit>
  bool ForEach(Emit&& emit) {
    return triples_ != nullptr ? ForEachPronounceable(emit) : ForEachInBlocks(emit);
  }

 private:
  // The places that vary, from `first` to `last`, take the letters of their
  // ranks in `line`.
  void SetLetters(std::string& line, int first, int last) const {
    for (int v = first; v < last; ++v) line[offsets_[v]] = table_.At(digits_[v], ranks_[v]);
  }

  // The words of the last places (at most a few hundred lines) are made
  // once as a block, in order; then for each step of the places before them
  // the block gets their letters and goes out whole. Both levels step with
  // StepRanks, so the order is that of one loop per place.
  template <class Emit>
  bool ForEachInBlocks(Emit&& emit) {
    const int lines = MakeBlock();
    const std::span<int> outer(ranks_.data(), innerFirst_);
    const std::span<const int> outerLimits(rankLimits_.data(), innerFirst_);
    int changed = 0;
    do {
      for (int v = changed; v < innerFirst_; ++v) PatchBlock(v);
      if (!emit(std::string_view(block_), lines)) return false;
    } while ((changed = StepRanks(outer, outerLimits)) != kNoMoreWords);
    return true;
  }
  int MakeBlock();
  void PatchBlock(int varying);

  template <class Emit>
  bool ForEachPronounceable(Emit&& emit) {
    const int count = static_cast<int>(ranks_.size());
    int changed = 0;
    int checkFrom = 0;  // the first word's runs are checked from the first place
    do {
      SetLetters(line_, changed, count);
      if (Pronounceable(checkFrom) && !emit(std::string_view(line_), 1)) return false;
      changed = StepRanks(ranks_, rankLimits_);
      if (changed != kNoMoreWords) checkFrom = placeOfVarying_[changed];
    } while (changed != kNoMoreWords);
    return true;
  }
  // Whether the runs of three that end at the place `from` or later occur in
  // the dictionary's words (those before it are unchanged since they were
  // checked). When one does not, every word that shares the places up to it
  // fails too: the later ranks go to their limits, so that the next step
  // skips all of them.
  bool Pronounceable(int from);

  const LetterTable& table_;
  const LetterTriples* triples_;
  std::string line_;
  // The places that vary (the digits 2 to 9), and their ranks.
  std::vector<int> offsets_, digits_, rankLimits_, ranks_;
  std::vector<int> placeOfVarying_;
  // For each place of the number: where it stands, how many letter places
  // run up to it, and the last varying place at or before it.
  std::vector<int> placeOffsets_, letterRun_, lastVarying_;
  // The block of the last places' words, from the varying place innerFirst_.
  std::string block_;
  int innerFirst_ = 0;
};

}  // namespace lexiphon
