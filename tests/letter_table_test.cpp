// The two dials: their letters key by key, the lookup from a letter back to
// its key, and the order in which the ranks of a number's places step.
#include "lexicon/letter_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexicon/word_order.h"

namespace lexiphon {
namespace {

std::string KeyLetters(const LetterTable& table, int digit) {
  std::string letters;
  // The highest rank is itself a valid rank, hence the inclusive loop: a key with three letters
  // has highest rank 2, and 0 and 1 have highest rank 0.
  for (int rank = 0; rank <= table.highestRank[digit]; ++rank) letters += table.At(digit, rank);
  return letters;
}

TEST(DialTable, LettersOfEveryKey) {
  const std::vector<std::string> classic = {"0",   "1",   "ABC", "DEF", "GHI",
                                            "JKL", "MNO", "PRS", "TUV", "WXY"};
  const std::vector<std::string> modern = {"0",   "1",   "ABC",  "DEF", "GHI",
                                           "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
  for (int digit = 0; digit <= 9; ++digit) {
    EXPECT_EQ(KeyLetters(DialTable(Dial::Classic), digit), classic[digit]) << digit;
    EXPECT_EQ(KeyLetters(DialTable(Dial::Modern), digit), modern[digit]) << digit;
  }
  // Both are stored rank-major; 0 and 1 fill every rank with themselves.
  const LetterTable& table = DialTable(Dial::Modern);
  // A cell's index is the digit plus ten times the rank, so 7 + 30 = 37 holds the fourth letter of
  // key 7. Key 2 has only three letters, and its fourth cell is a zero character.
  EXPECT_EQ(table.cells[7 + 10 * 3], 'S');
  EXPECT_EQ(table.cells[1 + 10 * 3], '1');
  EXPECT_EQ(table.cells[2 + 10 * 3], '\0');
}

TEST(DialTable, LetterBackToItsKey) {
  const LetterTable& classic = DialTable(Dial::Classic);
  const LetterTable& modern = DialTable(Dial::Modern);
  std::string classicKeys, modernKeys;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int key = DigitOfLetter(classic, letter);
    classicKeys += key < 0 ? '-' : static_cast<char>('0' + key);
    // Every letter has a key on this dial, so there is no dash branch; a -1 would show up as a
    // slash and fail the comparison.
    modernKeys += static_cast<char>('0' + DigitOfLetter(modern, letter));
  }
  EXPECT_EQ(classicKeys, "2223334445556667-77888999-");
  EXPECT_EQ(DigitOfLetter(classic, 'Q'), -1);
  EXPECT_EQ(DigitOfLetter(classic, 'Z'), -1);
  EXPECT_EQ(modernKeys, "22233344455566677778889999");
  EXPECT_EQ(DigitOfLetter(modern, 'q'), 7) << "either case";
  EXPECT_EQ(DigitOfLetter(classic, 's'), 7);
  // The signs next to A, Z, a and z in ASCII catch range checks that are off by one; the last
  // value is negative where char is signed.
  for (char other : {'0', '-', '@', '[', '`', '{', '\0', '\xc3'}) {
    EXPECT_EQ(DigitOfLetter(modern, other), -1) << static_cast<int>(other);
  }
}

TEST(StepRanks, LastPlaceFastestAndTheFirstChangedPlace) {
  std::vector<int> ranks = {0, 0, 0};
  // Limits are highest ranks, not counts: 2 x 1 x 3 gives six words.
  const std::vector<int> limits = {1, 0, 2};
  std::vector<std::string> seen;
  std::vector<int> changed;
  int place = 0;
  do {
    seen.push_back(std::to_string(ranks[0]) + std::to_string(ranks[1]) + std::to_string(ranks[2]));
    changed.push_back(place);
    // Gives the leftmost place that changed: 000 to 001 returns 2, while 002 to 100 resets the
    // last place and returns 0. The first word is recorded with 0 because all its places are new.
    place = StepRanks(ranks, limits);
  } while (place != kNoMoreWords);
  EXPECT_EQ(seen, (std::vector<std::string>{"000", "001", "002", "100", "101", "102"}));
  EXPECT_EQ(changed, (std::vector<int>{0, 2, 2, 0, 2, 2}));
  EXPECT_EQ(ranks, (std::vector<int>{0, 0, 0})) << "every rank back at 0 at the end";
}

}  // namespace
}  // namespace lexiphon
