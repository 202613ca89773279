/*
 * Maps ASCII letters by their offset from the start of the alphabet; the string versions change a
 * copy byte by byte, so the length stays.
 */
#include "console/letter_case.h"

namespace lexiphon {

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  // A char argument selects the single-character overload defined below, so this is no recursion.
  for (char& c : result) c = LowerCase(c);
  return result;
}

char LowerCase(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

}  // namespace lexiphon
