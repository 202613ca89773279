// The one engine behind every front end, the command line and the web page
// alike: from a request (a number or a text, the options, the dictionary's
// index) to its answers, or to the message that says why there are none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lexicon/dictionary_index.h"
#include "lexicon/letter_table.h"
#include "lexicon/readings.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {

struct WordsRequest {
  Dial dial = Dial::Modern;
  ReadingRules rules;
  int most = 20;  // readings of a number; 0: every one
};

// A number as a request reads it: the number, or why it is none.
struct NumberInput {
  TelephoneNumber number;
  std::string fault;
};
NumberInput ReadNumber(std::string_view text, const WordsRequest& request);

// The readings of a number, best first: emit(reading) for each, until it
// returns false. Returns how many were given.
int AnswerWords(const TelephoneNumber& number, const WordsRequest& request,
                const DictionaryIndex& index, const std::function<bool(const Reading&)>& emit);

// A number's best reading, what numbers are ranked by.
struct BestReading {
  std::string text;
  int cost = 0;
  int pieces = 0;
  bool operator<(const BestReading& other) const {
    return cost != other.cost ? cost < other.cost : pieces < other.pieces;
  }
};
std::optional<BestReading> AnswerBest(const TelephoneNumber& number, const WordsRequest& request,
                                      const DictionaryIndex& index);

// A text with its letters (of either case) turned into the digits that dial
// them, everything else as it stands; or why it cannot be.
struct Dialled {
  std::string text;
  std::string fault;
};
Dialled DialLetters(std::string_view text, Dial dial);

}  // namespace lexiphon
