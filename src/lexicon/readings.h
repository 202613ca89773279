// The readings of a telephone number that a dictionary finds: its places
// covered by pieces, each a word that spells consecutive places or places
// kept as they are. Best first: the lowest cost (reading_costs.h), then the
// fewest pieces, then the printed text.
#pragma once

#include <functional>
#include <string_view>

#include "lexicon/dictionary_index.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {

struct ReadingRules {
  int minLength = 1;       // the shortest word
  int keep = 0;            // the first places are kept as they are (an area code), at no cost
  bool names = true;       // names, brands and abbreviations take part
  bool offensive = false;  // the offensive words take part
};

struct Reading {
  std::string_view text;
  int cost = 0;
  int pieces = 0;
};

// The keys of every run of places that a word could cover: what an index
// needs to hold for these numbers.
void AddWantedKeys(const TelephoneNumber& number, const ReadingRules& rules, KeySet& keys);

// Calls emit(reading) for the readings in order, at most `most` of them (0:
// every one), until emit returns false. A reading holds at least one word.
// Printed: words in capitals, kept places as typed; between two pieces the
// separators typed there, or '-' where none were; a word runs across the
// separators within it. Typed letters are printed as typed, joined to the
// pieces beside them, so that readings which differ only in how typed
// letters are split are one reading, at its cheapest. Returns how many were
// given.
//
// Memory stays bounded by the number and the dictionary however many
// readings are given: the search collects the next few best at a time.
int FindReadings(const TelephoneNumber& number, const DictionaryIndex& index,
                 const ReadingRules& rules, int most,
                 const std::function<bool(const Reading&)>& emit);

}  // namespace lexiphon
