// The runs of three letters that occur in a dictionary's words: what makes a
// letter word of a number pronounceable.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

#include "lexicon/letter_table.h"

namespace lexiphon {

class LetterTriples {
 public:
  // A word of capitals A to Z.
  void AddWord(std::string_view capitals) {
    for (std::size_t i = 2; i < capitals.size(); ++i) {
      seen_.set(Index(capitals[i - 2], capitals[i - 1], capitals[i]));
    }
  }
  // Lines of a dictionary: each line of letters that the dial has, of
  // either case, is a word (a CR or blanks at its end go). Returns how many
  // lines held anything.
  std::size_t AddLines(std::string_view lines, const LetterTable& table);
  // The runs of three of scowl's common words that the program holds
  // built in (tools/triples writes them), for the dial.
  void AddBuiltIn(Dial dial);
  bool Has(char first, char second, char third) const {
    return seen_.test(Index(first, second, third));
  }

 private:
  static std::size_t Index(char first, char second, char third) {
    return ((first - 'A') * 26 + (second - 'A')) * 26 + (third - 'A');
  }
  std::bitset<26 * 26 * 26> seen_;
};

}  // namespace lexiphon
