// The letters of a telephone dial: the program's own dial, and the keypad of
// today's phones as a second table of the same shape.
#pragma once

#include <array>

namespace lexiphon {

// Ten keys of up to four letters. Cell (digit d, rank r) is element
// d + 10 * r: stored rank-major, the ten cells of rank 0 first. 0 and 1
// stand for themselves in every rank; a key's letters rise with the rank,
// and the cells past its highest rank are '\0'.
struct LetterTable {
  static constexpr int kKeys = 10;
  static constexpr int kRanks = 4;

  std::array<char, kKeys * kRanks> cells{};
  std::array<int, kKeys> highestRank{};  // 0 for 0 and 1, 2 or 3 for a key of letters
  // The key of each capital A to Z, or -1 where the dial lacks the letter.
  std::array<signed char, 26> digitOfLetter{};

  char At(int digit, int rank) const { return cells[digit + kKeys * rank]; }
};

enum class Dial { Classic, Modern };

// Classic: 7 = PRS and 9 = WXY, no Q and no Z (the program's dial).
// Modern: 7 = PQRS and 9 = WXYZ, as on every phone today.
const LetterTable& DialTable(Dial dial);

// The key that a letter of either case stands on, or -1 when it is no ASCII
// letter or the dial lacks it.
inline int DigitOfLetter(const LetterTable& table, char letter) {
  const unsigned index = static_cast<unsigned char>(letter | 0x20) - 'a';
  return index < 26 ? table.digitOfLetter[index] : -1;
}

}  // namespace lexiphon
