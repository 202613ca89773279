/*
 * Copies text one UTF-8 character at a time, putting '?' where PrintableCharacter returns 0. Shown
 * does the same for at most the first kLongestShown bytes.
 */
#include "engine/shown_text.h"

namespace lexiphon {
namespace {

constexpr std::size_t kLongestShown = 60;

// The length of the UTF-8 character at `at` that is no control character,
// or 0.
std::size_t PrintableCharacter(std::string_view text, std::size_t at) {
  // Reads 0 beyond the end, so a character cut off by the end of the text fails the continuation
  // test below.
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned first = byte(at);
  if (first >= 32 && first < 127) return 1;
  const std::size_t length = first >= 0xF0 && first <= 0xF4  ? 4
                             : first >= 0xE0                 ? 3
                             : first >= 0xC2 && first < 0xE0 ? 2
                                                             : 0;
  if (length == 0) return 0;
  unsigned code = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // The least code for each length refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800.
  static constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  return code >= 0x80 && code <= 0x9F ? 0 : length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableCharacter(text, i);
    if (length == 0) {
      shown += '?';
      // A C1 character in UTF-8 is one '?', as the terminal would see one.
      const auto code = static_cast<unsigned char>(text[i]);
      const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
      // C2 9B is skipped whole for its one '?', while a lone 9B moves on by one byte.
      i += code == 0xC2 && next >= 0x80 && next <= 0x9F ? 2 : 1;
      continue;
    }
    shown.append(text, i, length);
    i += length;
  }
  return shown;
}

std::string Shown(std::string_view text) {
  if (text.size() <= kLongestShown) return Printable(text);
  // The cut counts bytes, so it may split a character, whose leftover bytes then show as '?'
  // before the dots.
  return Printable(text.substr(0, kLongestShown)) + "...";
}

}  // namespace lexiphon
