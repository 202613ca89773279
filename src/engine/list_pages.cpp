#include "engine/list_pages.h"

#include <span>

#include "lexicon/word_order.h"

namespace lexiphon {
namespace {

// The places that vary in the list: letter digits that no typed letter
// fixes, each with where it stands and its highest rank.
struct Varying {
  std::vector<int> offsets, digits, rankLimits;
};

Varying VaryingPlaces(const TelephoneNumber& number, const LetterTable& table) {
  Varying varying;
  for (const NumberPlace& place : number.places) {
    if (!place.IsLetterDigit() || place.IsTyped()) continue;
    varying.offsets.push_back(place.offset);
    varying.digits.push_back(place.digit);
    varying.rankLimits.push_back(table.highestRank[place.digit]);
  }
  return varying;
}

}  // namespace

std::uint64_t SpellingCount(const TelephoneNumber& number, const LetterTable& table) {
  std::uint64_t count = 1;
  for (int limit : VaryingPlaces(number, table).rankLimits) {
    count *= static_cast<std::uint64_t>(limit) + 1;
  }
  return count;
}

std::vector<std::string> SpellingsFrom(const TelephoneNumber& number, const LetterTable& table,
                                       std::uint64_t first, std::size_t count) {
  std::vector<std::string> words;
  if (first >= SpellingCount(number, table)) return words;
  const Varying varying = VaryingPlaces(number, table);
  // The word's place in the order, as digits in the ranks' mixed radix: the
  // last place counts fastest.
  std::vector<int> ranks(varying.rankLimits.size());
  for (std::size_t v = ranks.size(); v-- > 0;) {
    const std::uint64_t letters = static_cast<std::uint64_t>(varying.rankLimits[v]) + 1;
    ranks[v] = static_cast<int>(first % letters);
    first /= letters;
  }
  std::string word = number.text;
  do {
    for (std::size_t v = 0; v < ranks.size(); ++v) {
      word[varying.offsets[v]] = table.At(varying.digits[v], ranks[v]);
    }
    words.push_back(word);
  } while (words.size() < count && StepRanks(ranks, varying.rankLimits) != kNoMoreWords);
  return words;
}

}  // namespace lexiphon
