/*
 * Turns typed text into places in one pass. Each place holds an offset into the trimmed copy of
 * the text, so separators are recovered from the gaps between offsets. Faults of the whole number
 * are looked for only when no character was at fault.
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

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The view points into `text` and must not outlive it. In "555-1234" place 2 stands at offset 2
// and place 3 at offset 4, so the view for place 3 is the '-' at offset 3; adjacent places give an
// empty view.
std::string_view TelephoneNumber::SeparatorsBefore(int place) const {
  const int count = static_cast<int>(places.size());
  const int from = place == 0 ? 0 : places[place - 1].offset + 1;
  const int to = place == count ? static_cast<int>(text.size()) : places[place].offset;
  return std::string_view(text).substr(from, to - from);
}

NumberReading ReadTelephoneNumber(std::string_view text, const LetterTable& table) {
  NumberReading reading;
  TelephoneNumber& number = reading.number;
  number.text = TrimBlanks(text);
  const auto fault = [&](NumberFault kind, int offset) {
    if (reading.fault != NumberFault::None) return;
    reading.fault = kind;
    reading.letter = number.text[offset];
    reading.column = offset + 1;
  };
  for (int offset = 0; offset < static_cast<int>(number.text.size()); ++offset) {
    const char c = number.text[offset];
    if (IsSeparator(c)) continue;
    NumberPlace place{offset, c - '0', '\0'};
    if (c >= 'A' && c <= 'Z') {
      place = {offset, DigitOfLetter(table, c), c};
      if (place.digit < 0) fault(NumberFault::LetterNotOnDial, offset);
    } else if (c >= 'a' && c <= 'z') {
      fault(NumberFault::LowerCaseLetter, offset);
    } else if (c < '0' || c > '9') {
      fault(NumberFault::NotAllowed, offset);
    }
    // A character at fault still gets a place and counts in `places`, but its digit may be no key:
    // use the places only when the fault is None.
    number.places.push_back(place);
  }
  reading.places = static_cast<int>(number.places.size());
  if (reading.fault != NumberFault::None) return reading;
  if (number.text.empty()) {
    reading.fault = NumberFault::Empty;
  } else if (number.places.empty()) {
    reading.fault = NumberFault::NoDigit;
  } else if (reading.places > kMostPlaces) {
    reading.fault = NumberFault::TooManyPlaces;
  }
  return reading;
}

}  // namespace lexiphon
