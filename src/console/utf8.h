// UTF-8, the form in which the terminal and the file system hand the program
// text beyond ASCII: the one encoder, the one strict decoder, and the one
// test of whether a codeset's name is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexiphon {

// Appends the UTF-8 form of a Unicode character.
void AppendUtf8(std::string& out, char32_t character);

enum class Utf8Result : std::uint8_t {
  Character,
  Incomplete,  // every byte there so far is right, but the character needs more
  Invalid,     // the first byte starts no character, or a later one breaks it
};

struct Utf8Step {
  Utf8Result result;
  char32_t character = 0;  // for a Character
  std::size_t length = 0;  // for a Character: its bytes
};

// The character that the bytes (at least one) begin with, strictly: no
// overlong form, no surrogate, nothing past U+10FFFF. A byte that is wrong
// is found before a missing one.
Utf8Step DecodeUtf8(std::string_view bytes);

// Whether a codeset's name ("UTF-8", "utf8" ...) names UTF-8: the whole name,
// without regard to case or hyphens.
bool IsUtf8Codeset(std::string_view codeset);

}  // namespace lexiphon
