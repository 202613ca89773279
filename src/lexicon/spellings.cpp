#include "lexicon/spellings.h"

namespace lexiphon {

Spellings::Spellings(const TelephoneNumber& number, const LetterTable& table,
                     const LetterTriples* triples)
    : table_(table), triples_(triples), line_(number.text + '\n') {
  int run = 0;
  for (const NumberPlace& place : number.places) {
    const int index = static_cast<int>(placeOffsets_.size());
    if (place.IsLetterDigit() && place.fixedLetter == '\0') {
      offsets_.push_back(place.offset);
      digits_.push_back(place.digit);
      rankLimits_.push_back(table.highestRank[place.digit]);
      placeOfVarying_.push_back(index);
    }
    run = place.IsLetterDigit() ? run + 1 : 0;
    placeOffsets_.push_back(place.offset);
    letterRun_.push_back(run);
    lastVarying_.push_back(static_cast<int>(offsets_.size()) - 1);
  }
  ranks_.assign(offsets_.size(), 0);
}

namespace {

// A block of at most this many lines and bytes: a few hundred words of a
// short number, one line of a long one.
constexpr int kBlockLines = 256;
constexpr std::size_t kBlockBytes = 16 * 1024;

}  // namespace

int Spellings::MakeBlock() {
  const int count = static_cast<int>(ranks_.size());
  int lines = 1;
  innerFirst_ = count;
  while (innerFirst_ > 0) {
    const int more = lines * (rankLimits_[innerFirst_ - 1] + 1);
    if (more > kBlockLines || more * line_.size() > kBlockBytes) break;
    lines = more;
    --innerFirst_;
  }
  SetLetters(line_, 0, count);
  const std::span<int> inner(ranks_.data() + innerFirst_, count - innerFirst_);
  const std::span<const int> innerLimits(rankLimits_.data() + innerFirst_, count - innerFirst_);
  block_.clear();
  int changed = 0;
  do {
    SetLetters(line_, innerFirst_ + changed, count);
    block_ += line_;
  } while ((changed = StepRanks(inner, innerLimits)) != kNoMoreWords);
  return lines;
}

void Spellings::PatchBlock(int varying) {
  const char letter = table_.At(digits_[varying], ranks_[varying]);
  for (std::size_t at = offsets_[varying]; at < block_.size(); at += line_.size()) {
    block_[at] = letter;
  }
}

bool Spellings::Pronounceable(int from) {
  for (int place = from; place < static_cast<int>(placeOffsets_.size()); ++place) {
    if (letterRun_[place] < 3) continue;
    const char first = line_[placeOffsets_[place - 2]];
    const char second = line_[placeOffsets_[place - 1]];
    const char third = line_[placeOffsets_[place]];
    if (triples_->Has(first, second, third)) continue;
    // With no varying place up to it, the fixed letters alone make the run:
    // every rank goes to its limit and nothing is left.
    for (int v = lastVarying_[place] + 1; v < static_cast<int>(ranks_.size()); ++v) {
      ranks_[v] = rankLimits_[v];
    }
    return false;
  }
  return true;
}

}  // namespace lexiphon
