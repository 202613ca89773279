/*
 * Copies text byte by byte with one '?' for each control character, so the two-byte form C2 9B
 * shrinks to a single '?'.
 */
#include "commands/shown_text.h"

namespace lexiphon {

std::string Printable(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<unsigned char>(text[i]);
    auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (code == 0xC2 && next >= 0x80 && next <= 0x9F) {
      shown += '?';
      ++i;
    } else {
      shown += code < 32 || code == 127 ? '?' : text[i];
    }
  }
  return shown;
}

}  // namespace lexiphon
