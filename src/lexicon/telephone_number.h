// A telephone number as a user types it: 1 to 20 places, each a digit or a
// capital letter that stands for its own key and fixes that place to itself,
// with separators between them that stay where they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"

namespace lexiphon {

constexpr int kMostPlaces = 20;

struct NumberPlace {
  int offset = 0;           // where it stands in the text
  int digit = 0;            // 0 to 9; a letter's key
  char fixedLetter = '\0';  // the capital typed there, '\0' for a digit

  bool IsLetterDigit() const { return digit >= 2; }
  bool IsTyped() const { return fixedLetter != '\0'; }
};

struct TelephoneNumber {
  std::string text;  // as typed, without blanks at either end
  std::vector<NumberPlace> places;

  // The separators typed between place `place` and the one before it (for
  // place 0, those before the first place; for the place count, those after
  // the last).
  std::string_view SeparatorsBefore(int place) const;
};

enum class NumberFault {
  None,
  Empty,            // nothing but blanks
  NoDigit,          // separators only
  TooManyPlaces,    // more than kMostPlaces
  LowerCaseLetter,  // at `column`
  NotAllowed,       // the character at `column`
  LetterNotOnDial,  // the capital `letter`, at `column`
};

struct NumberReading {
  TelephoneNumber number;
  NumberFault fault = NumberFault::None;
  char letter = '\0';  // the character at fault
  int column = 0;      // where it stands in the trimmed text, from 1
  int places = 0;      // for TooManyPlaces: how many there are
};

// Blank, '-', '.', '/', '(', ')' and '+'.
bool IsSeparator(char c);
// The text without blanks (spaces, tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

// Reads a number on the dial; the text is trimmed of blanks first. Anything
// but digits, capitals and separators, no place or more than 20 are no
// telephone number; a capital that the dial lacks is a fault of its own.
// The first fault found is the one given.
NumberReading ReadTelephoneNumber(std::string_view text, const LetterTable& table);

}  // namespace lexiphon
