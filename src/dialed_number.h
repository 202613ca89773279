// What the program knows of the current number: the DialedNumber as typed
// and the WordPlan of its words. The dial's letters are the LetterTable
// (lexicon/letter_table.h).
#pragma once

#include <array>
#include <string>

namespace lexiphon {

struct DialedNumber {
  std::array<int, 7> digitValues{};  // positions 1 to 7 at indices 0 to 6
  std::array<std::string, 7> digitTexts;
  std::string displayText;  // ddd-dddd
};

struct WordPlan {
  std::array<int, 7> rankLimit{};  // positions 1 to 7 at indices 0 to 6
  int fixedCount = 0;              // how many of the digits are 0 or 1
  int wordTotal = 0;
  std::string verb;
  std::string noun;
};

}  // namespace lexiphon
