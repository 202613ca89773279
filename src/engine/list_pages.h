// The letter words of a number in `lexiphon list`'s order, a page at a
// time: how many there are, and the words from any place in that order,
// made directly from their place, never by listing the words before them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lexicon/letter_table.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {

// How many letter words the number has on the dial: the product of its
// letter digits' letter counts (at most 4^20, which a uint64 holds).
std::uint64_t SpellingCount(const TelephoneNumber& number, const LetterTable& table);

// The words from place `first` (0 is the first word), at most `count` of
// them, as `lexiphon list` prints them (without line ends).
std::vector<std::string> SpellingsFrom(const TelephoneNumber& number, const LetterTable& table,
                                       std::uint64_t first, std::size_t count);

}  // namespace lexiphon
