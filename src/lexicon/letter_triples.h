// The runs of three letters that occur in a dictionary's words: what makes a
// letter word of a number pronounceable.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

#include "lexicon/letter_table.h"
#include "lexicon/line_ends.h"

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
  bool Has(char first, char second, char third) const {
    return seen_.test(Index(first, second, third));
  }

 private:
  static std::size_t Index(char first, char second, char third) {
    return ((first - 'A') * 26 + (second - 'A')) * 26 + (third - 'A');
  }
  std::bitset<26 * 26 * 26> seen_;
};

inline std::size_t LetterTriples::AddLines(std::string_view lines, const LetterTable& table) {
  // Each byte's letter, 0 to 25, or -1 where it is none on the dial.
  std::array<signed char, 256> letterOf;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    letterOf[byte] = static_cast<signed char>(DigitOfLetter(table, c) < 0 ? -1 : (c | 0x20) - 'a');
  }
  const auto letter = [&](const char* at) { return letterOf[static_cast<unsigned char>(*at)]; };
  std::size_t held = 0;
  ForEachLine(lines, [&](const char* line, std::size_t length) {
    while (length > 0 &&
           (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t')) {
      --length;
    }
    if (length == 0) return;
    ++held;
    int invalid = 0;
    for (std::size_t i = 0; i < length; ++i) invalid |= letter(line + i);
    if (invalid < 0) return;
    for (std::size_t i = 2; i < length; ++i) {
      seen_[(letter(line + i - 2) * 26 + letter(line + i - 1)) * 26 + letter(line + i)] = true;
    }
  });
  return held;
}

}  // namespace lexiphon
