/*
 * Collects the three-letter runs of words in one bit set, from dictionary lines checked against a
 * dial or from a dial's built-in list; both only add to it.
 */
#include "lexicon/letter_triples.h"

#include "lexicon/classic_triples.h"
#include "lexicon/line_ends.h"
#include "lexicon/modern_triples.h"

namespace lexiphon {

std::size_t LetterTriples::AddLines(std::string_view lines, const LetterTable& table) {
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
    // A single -1 makes the OR negative, which 0 to 25 cannot, so one bad byte drops the whole
    // line.
    for (std::size_t i = 0; i < length; ++i) invalid |= letter(line + i);
    if (invalid < 0) return;
    for (std::size_t i = 2; i < length; ++i) {
      // Must number runs as Index does, since Has reads them: CAT is (2 * 26 + 0) * 26 + 19 =
      // 1371.
      seen_[(letter(line + i - 2) * 26 + letter(line + i - 1)) * 26 + letter(line + i)] = true;
    }
  });
  return held;
}

void LetterTriples::AddBuiltIn(Dial dial) {
  ForEachLine(dial == Dial::Modern ? kModernTriples : kClassicTriples,
              [&](const char* line, std::size_t length) {
                // Nothing is trimmed here: a triple followed by a CR has length 4 and is skipped.
                if (length == 3 && line[0] != '#') AddWord(std::string_view(line, 3));
              });
}

}  // namespace lexiphon
