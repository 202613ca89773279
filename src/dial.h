// The telephone dial and what the program knows of the current number: the
// letter table, the dialled number and the plan of its words.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lexicon/letter_table.h"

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
