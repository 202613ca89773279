// Code page 437, the character set of every text the program writes, and the
// way its bytes reach a terminal: as UTF-8 where the locale's codeset is
// UTF-8, otherwise as plain ASCII with a usable stand-in for each character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexiphon {

enum class Charset : std::uint8_t {
  Utf8,
  Ascii,  // a terminal without UTF-8: box drawing as + - = |, others as ?
};

// The Unicode character of a code page 437 byte. Bytes 1 to 31 and 127 give
// the symbols that the line entry shows for typed control keys; 0 gives a
// blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte for a typed Unicode character: the ASCII characters
// and the characters of bytes 128 to 255. Control symbols are not mapped back,
// since their bytes already stand for control keys.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

// The bytes that show one code page 437 byte on a terminal of the charset.
std::string_view Glyph(std::uint8_t byte, Charset charset);

// The codeset of the locale that the environment names ("UTF-8",
// "ANSI_X3.4-1968" ...). Leaves the program's own locale as it found it.
std::string LocaleCodeset();

// The charset that the locale's codeset calls for.
Charset LocaleCharset();

}  // namespace lexiphon
