#include "console/channels/list_file/name_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"

namespace lexiphon {
namespace {

bool IsAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The C library's conversion between two codesets; nothing when a character
// has no counterpart or the bytes are not valid.
std::optional<std::string> Convert(std::string_view text, const std::string& to,
                                   const std::string& from) {
  iconv_t conversion = iconv_open(to.c_str(), from.c_str());
  if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // There is one conversion call and no growing: output that does not fit makes iconv fail, and
  // the name with it.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* put = out.data();
  std::size_t outLeft = out.size();
  // iconv returns how many characters it converted irreversibly, so demanding 0 also rejects
  // approximations, not just errors.
  std::size_t answer = iconv(conversion, &in, &inLeft, &put, &outLeft);
  // A stateful codeset may end with bytes of its own.
  bool ok = answer == 0 && inLeft == 0 &&
            iconv(conversion, nullptr, nullptr, &put, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(conversion);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// The capital of a code page 437 letter, for the letters that have one.
unsigned char Capital(unsigned char c) {
  static constexpr std::pair<unsigned char, unsigned char> kPairs[] = {
      {0x87, 0x80},  // ç Ç
      {0x81, 0x9A},  // ü Ü
      {0x82, 0x90},  // é É
      {0x84, 0x8E},  // ä Ä
      {0x86, 0x8F},  // å Å
      {0x91, 0x92},  // æ Æ
      {0x94, 0x99},  // ö Ö
      {0xA4, 0xA5},  // ñ Ñ
  };
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  for (auto [small, capital] : kPairs) {
    if (c == small) return capital;
  }
  return c;
}

}  // namespace

std::optional<std::string> SystemName(std::string_view programName, const std::string& codeset) {
  if (IsAscii(programName)) return std::string(programName);
  std::string utf8;
  for (char c : programName) AppendUtf8(utf8, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  if (IsUtf8Codeset(codeset)) return utf8;
  return Convert(utf8, codeset, "UTF-8");
}

std::optional<std::string> ProgramName(std::string_view systemName, const std::string& codeset) {
  if (IsAscii(systemName)) return std::string(systemName);
  std::optional<std::string> utf8 =
      IsUtf8Codeset(codeset) ? std::string(systemName) : Convert(systemName, "UTF-8", codeset);
  if (!utf8) return std::nullopt;
  std::string name;
  for (std::size_t at = 0; at < utf8->size();) {
    const Utf8Step step = DecodeUtf8(std::string_view(*utf8).substr(at));
    if (step.result != Utf8Result::Character) return std::nullopt;
    std::optional<std::uint8_t> byte = UnicodeToCp437(step.character);
    if (!byte) return std::nullopt;
    name.push_back(static_cast<char>(*byte));
    at += step.length;
  }
  return name;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many bytes of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Capital(static_cast<unsigned char>(x)) == Capital(static_cast<unsigned char>(y));
         });
}

}  // namespace lexiphon
