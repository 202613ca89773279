#include "console/cp437.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <utility>

#include "console/utf8.h"

namespace lexiphon {
namespace {

// Unicode for bytes 1 to 31, the symbols of the original display adapter.
constexpr std::array<char16_t, 31> kLowSymbols = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,  // 1
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,  // 9
    0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,  // 17
    0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,          // 25
};

// Unicode for bytes 128 to 255: the published code page 437 mapping.
constexpr std::array<char16_t, 128> kHighCharacters = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

constexpr char32_t kHouse = 0x2302;  // byte 127

constexpr std::uint8_t kFirstBoxDrawing = 179;
constexpr std::uint8_t kLastBoxDrawing = 218;

char AsciiStandIn(std::uint8_t byte) {
  if (byte == 0) return ' ';
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  if (byte < kFirstBoxDrawing || byte > kLastBoxDrawing) return '?';
  switch (byte) {
    case 179:  // single vertical
    case 186:  // double vertical
      return '|';
    case 196:  // single horizontal
      return '-';
    case 205:  // double horizontal
      return '=';
    default:  // corners, tees and crossings
      return '+';
  }
}

// Every glyph is at most three bytes of UTF-8 (all of code page 437 lies in
// the Basic Multilingual Plane); the tables are built once so that drawing a
// cell is a lookup.
struct GlyphTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> lengths{};
};

GlyphTable BuildUtf8Table() {
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    AppendUtf8(utf8, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    std::copy(utf8.begin(), utf8.end(), table.bytes[byte].begin());
    table.lengths[byte] = static_cast<std::uint8_t>(utf8.size());
  }
  return table;
}

GlyphTable BuildAsciiTable() {
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    table.bytes[byte][0] = AsciiStandIn(static_cast<std::uint8_t>(byte));
    table.lengths[byte] = 1;
  }
  return table;
}

// The codeset that a locale's name gives: "UTF-8" of "en_US.UTF-8@euro";
// a name without one is taken whole, as macOS's LC_CTYPE=UTF-8 that ssh
// brings along.
std::string_view CodesetOfName(std::string_view locale) {
  if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
    locale.remove_prefix(dot + 1);
  }
  return locale.substr(0, locale.find('@'));
}

// The locale variables as the C library reads them, first one set wins.
const char* LocaleVariable() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte == 0) return U' ';
  if (byte < 32) return kLowSymbols[byte - 1];
  if (byte < 127) return byte;
  if (byte == 127) return kHouse;
  return kHighCharacters[byte - 128];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
    if (kHighCharacters[i] == character) return static_cast<std::uint8_t>(128 + i);
  }
  return std::nullopt;
}

std::string_view Glyph(std::uint8_t byte, Charset charset) {
  static const GlyphTable utf8 = BuildUtf8Table();
  static const GlyphTable ascii = BuildAsciiTable();
  const GlyphTable& table = charset == Charset::Utf8 ? utf8 : ascii;
  return std::string_view(table.bytes[byte].data(), table.lengths[byte]);
}

std::string LocaleCodeset() {
  // The codeset is only known once the user's locale is in force; the
  // program itself runs in the "C" locale, so the old setting goes back.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current ? current : "C";
  std::string codeset = "ANSI_X3.4-1968";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else if (const char* name = LocaleVariable(); name && IsUtf8Codeset(CodesetOfName(name))) {
    // A UTF-8 locale that is named but not installed: the terminal and the
    // file names behind it are UTF-8 all the same.
    codeset = "UTF-8";
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

Charset LocaleCharset() { return IsUtf8Codeset(LocaleCodeset()) ? Charset::Utf8 : Charset::Ascii; }

}  // namespace lexiphon
