// The order of a number's letter words, which the listings and `lexiphon
// list` share: one counting loop per place, the first place outermost, so
// that the last place changes fastest; each runs its rank from 0 up to its
// limit. Since a key's letters rise with the rank, the words come out in
// ascending order.
#pragma once

#include <span>

namespace lexiphon {

constexpr int kNoMoreWords = -1;

// Steps the ranks to the next word. Returns the first place whose rank
// changed (every place after it is back at rank 0), or kNoMoreWords once
// every rank has run out.
inline int StepRanks(std::span<int> ranks, std::span<const int> rankLimits) {
  for (int place = static_cast<int>(ranks.size()) - 1; place >= 0; --place) {
    if (ranks[place] < rankLimits[place]) {
      ++ranks[place];
      return place;
    }
    ranks[place] = 0;
  }
  return kNoMoreWords;
}

}  // namespace lexiphon
