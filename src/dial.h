// The telephone dial and what the program knows of the current number: the
// letter table, the dialled number and the plan of its words.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lexiphon {

// Cell (digit d, rank r) is element d + 10 * r: stored rank-major.
struct LetterTable {
  std::array<std::string, 30> cells;
  const std::string& At(int digit, int rank) const { return cells[digit + 10 * rank]; }
};

struct DialedNumber {
  std::array<std::int16_t, 7> digitValues{};  // positions 1 to 7 at indices 0 to 6
  std::array<std::string, 7> digitTexts;
  std::string displayText;  // ddd-dddd
};

struct WordPlan {
  std::array<std::int16_t, 7> rankLimit{};  // positions 1 to 7 at indices 0 to 6
  std::int16_t fixedCount = 0;
  std::int16_t wordTotal = 0;
  std::string verb;
  std::string noun;
};

}  // namespace lexiphon
