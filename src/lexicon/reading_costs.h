// What a reading costs: one sum over its pieces, so that readings of one
// number, and numbers against each other, compare by a single figure.
// Every constant that weighs one thing against another is here.
#pragma once

#include <array>
#include <cstdint>

namespace lexiphon {

// How common a word is: scowl's size classes 10 (the commonest) to 95 (the
// rarest), as an index 0 to 9. A plain word list has one class for all.
inline constexpr std::array<int, 10> kSizeClasses = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};
inline constexpr int kPlainListClass = 4;       // 50: neither common nor rare
inline constexpr int kCommonestShortClass = 1;  // 20: the rarest class of short words

// Names include brands (scowl's upper-case and proper-name lists);
// abbreviations are scowl's own list of them.
enum class WordKind : std::uint8_t { Word, Name, Abbreviation };

// The costs, in points. They were set on numbers whose best reading is
// plain, judged by hand (the cases in tests/readings_test.cpp):
// - Every word costs kWordCost, so that one long word beats two short ones
//   of the same commonness (PAINTER before RAG-OVER).
// - A word of one or two letters adds kShortCost: such words fit in almost
//   anywhere but read as noise there (A-SKI-CRY, RE-UNDER); MY-APPLE still
//   beats what rarer words make of the same digits.
// - A word's class adds kClassCost: commoner words cost less. The steps grow
//   with rarity, since the rare classes are mostly words that no one knows.
// - A name or brand adds kNameCost, clearly more than a step of class, so
//   that common words beat it (QUIT-NOW before PUG-TONY) while it still
//   beats keeping its digits (ASK-GARY before ASK-4279); an abbreviation
//   adds more (GOT-JUNK before GMT-JUNK): most read as letters, not a word.
// - Every letter digit left as a digit (or typed letter left as typed)
//   costs kKeptCost: a common word with one digit kept (FLOWER-7, 10
//   points) beats a cover by two rare words, while a word of class 80 or 95
//   costs more than keeping the three digits it would cover (such words read
//   as noise, and digits at least read as a number).
inline constexpr int kWordCost = 4;
inline constexpr std::array<int, 3> kShortCost = {0, 8, 3};
inline constexpr std::array<int, 10> kClassCost = {0, 1, 2, 3, 5, 7, 10, 14, 19, 26};
inline constexpr int kNameCost = 8;
inline constexpr int kAbbreviationCost = 12;
inline constexpr int kKeptCost = 6;

constexpr int WordCost(int sizeClass, WordKind kind, int length) {
  const int kindCost = kind == WordKind::Name           ? kNameCost
                       : kind == WordKind::Abbreviation ? kAbbreviationCost
                                                        : 0;
  return kWordCost + kClassCost[sizeClass] + kindCost + (length < 3 ? kShortCost[length] : 0);
}

}  // namespace lexiphon
