/*
 * Turns rows of ten characters per rank into the two dial tables while compiling, so that asking
 * for a dial only picks a reference to a constant that lasts for the whole run.
 */
#include "lexicon/letter_table.h"

#include <string_view>

namespace lexiphon {
namespace {

using namespace std::string_view_literals;

// One row of ten digits per rank, filled in that order.
constexpr std::array<std::string_view, 3> kClassicRanks = {"01ADGJMPTW", "01BEHKNRUX",
                                                           "01CFILOSVY"};
// The sv suffix keeps all ten characters: from a plain literal the view would end at the first
// '\0', after 01, and MakeTable would read past it.
constexpr std::array<std::string_view, 4> kModernRanks = {"01ADGJMPTW", "01BEHKNQUX", "01CFILORVY",
                                                          "01\0\0\0\0\0S\0Z"sv};

template <std::size_t Ranks>
constexpr LetterTable MakeTable(const std::array<std::string_view, Ranks>& ranks) {
  LetterTable table;
  table.digitOfLetter.fill(-1);
  for (int rank = 0; rank < LetterTable::kRanks; ++rank) {
    for (int digit = 0; digit < LetterTable::kKeys; ++digit) {
      const char cell = rank < static_cast<int>(Ranks) ? ranks[rank][digit] : '\0';
      table.cells[digit + LetterTable::kKeys * rank] = digit <= 1 ? ranks[0][digit] : cell;
      if (digit <= 1 || cell == '\0') continue;
      // Ranks are visited upwards, so the last write is the highest: the modern 7 ends at 3 (S),
      // the modern 8 at 2 (V).
      table.highestRank[digit] = rank;
      table.digitOfLetter[cell - 'A'] = static_cast<signed char>(digit);
    }
  }
  return table;
}

constexpr LetterTable kClassic = MakeTable(kClassicRanks);
constexpr LetterTable kModern = MakeTable(kModernRanks);

}  // namespace

const LetterTable& DialTable(Dial dial) { return dial == Dial::Modern ? kModern : kClassic; }

}  // namespace lexiphon
