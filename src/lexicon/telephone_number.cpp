/*
 * Splits typed text into places, one for each digit or capital, and keeps each one's offset in the
 * trimmed text so that the separators can stay where they were.
 */
#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool IsSeparator(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '-':
    case '.':
    case '/':
    case '(':
    case ')':
    case '+':
      return true;
    default:
      return false;
  }
}

// The result is a view into the caller's text, empty when there are only blanks.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

NumberReading ReadTelephoneNumber(std::string_view text, const LetterTable& table) {
  NumberReading reading;
  TelephoneNumber& number = reading.number;
  number.text = TrimBlanks(text);
  for (int offset = 0; offset < static_cast<int>(number.text.size()); ++offset) {
    const char c = number.text[offset];
    if (IsSeparator(c)) continue;
    NumberPlace place{offset, c - '0', '\0'};
    if (c >= 'A' && c <= 'Z') {
      place = {offset, DigitOfLetter(table, c), c};
      // Only the first lacking letter is recorded, and reading goes on: a later bad character or a
      // wrong count of places still turns the fault into NotANumber. The place is added with digit
      // -1, so the places are usable only when the fault is None.
      if (place.digit < 0 && reading.fault == NumberFault::None) {
        reading.fault = NumberFault::LetterNotOnDial;
        reading.lackingLetter = c;
      }
    } else if (c < '0' || c > '9') {
      reading.fault = NumberFault::NotANumber;
      return reading;
    }
    number.places.push_back(place);
  }
  const int places = static_cast<int>(number.places.size());
  if (places == 0 || places > kMostPlaces) reading.fault = NumberFault::NotANumber;
  return reading;
}

}  // namespace lexiphon
