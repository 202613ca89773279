// The readings of a telephone number that a dictionary finds: its places
// covered by pieces, each a word of at least minLength letters that spells
// consecutive places, or places kept as they are. Best first: the fewest
// letter places left kept, then the fewest pieces, then alphabetical.
#pragma once

#include <functional>
#include <string_view>

#include "lexicon/dictionary_index.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {

struct ReadingRules {
  int minLength = 3;
  int keep = 0;  // the first places are kept as they are (an area code)
};

// The keys of every run of places that a word could cover: what an index
// needs to hold for these numbers.
void AddWantedKeys(const TelephoneNumber& number, const ReadingRules& rules, KeySet& keys);

// Calls emit(text) for the readings in order, at most `most` of them (0:
// every one), until emit returns false. A reading holds at least one word.
// Printed: kept places with the separators between them as typed, words in
// capitals, '-' between two pieces. Returns how many were given.
//
// The search never lists every reading (their count grows exponentially with
// the length): it takes partial readings best first, ranked by what they
// have plus the best that their rest can still have, and then by their text;
// a partial reading's text starts every reading that grows from it, so the
// first complete one taken is the best one left.
int FindReadings(const TelephoneNumber& number, const DictionaryIndex& index,
                 const ReadingRules& rules, int most,
                 const std::function<bool(std::string_view)>& emit);

}  // namespace lexiphon
