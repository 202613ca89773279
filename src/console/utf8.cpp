#include "console/utf8.h"

#include "console/letter_case.h"

namespace lexiphon {
namespace {

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the character that a lead byte starts; 0 for a byte that
// starts none (a continuation, C0 and C1, which could only start overlong
// forms, and F5 to FF, past U+10FFFF).
std::size_t LengthOf(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the second byte keeps the character from being overlong, a
// surrogate or past U+10FFFF; the lead alone cannot tell.
bool SecondByteAllowed(std::uint8_t lead, std::uint8_t second) {
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t character) {
  auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    put(0xC0 | (character >> 6));
    put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    put(0xE0 | (character >> 12));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  } else {
    put(0xF0 | (character >> 18));
    put(0x80 | ((character >> 12) & 0x3F));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  }
}

Utf8Step DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const std::size_t length = LengthOf(lead);
  if (length == 0) return {Utf8Result::Invalid};
  for (std::size_t i = 1; i < length && i < bytes.size(); ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if (!IsContinuation(next) || (i == 1 && !SecondByteAllowed(lead, next))) {
      return {Utf8Result::Invalid};
    }
  }
  if (bytes.size() < length) return {Utf8Result::Incomplete};
  char32_t character = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) character = (character << 6) | (bytes[i] & 0x3F);
  return {Utf8Result::Character, character, length};
}

bool IsUtf8Codeset(std::string_view codeset) {
  std::string name = LowerCase(codeset);
  std::erase(name, '-');
  return name == "utf8";
}

}  // namespace lexiphon
