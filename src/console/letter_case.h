// The case of the 26 ASCII letters, the only letters whose case the program
// changes (a list file's name, a key of the menu, a drive letter); the bytes
// of code page 437 beyond ASCII keep theirs.
#pragma once

#include <string>
#include <string_view>

namespace lexiphon {

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// One key's character, as the menu compares it.
char LowerCase(char character);

}  // namespace lexiphon
