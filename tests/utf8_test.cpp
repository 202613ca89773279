/*
 * Checks UTF-8 encoding, strict decoding of a string's first character, and recognition of a
 * codeset name. The first two walk tables of cases, with one sample for each encoded length from
 * one to four bytes; the decoder's table adds malformed and cut-off input.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lexiphon {
namespace {

TEST(Utf8, Encoding) {
  struct {
    char32_t character;
    // U+00E9 is binary 00011 101001: C0 + 03 gives C3, 80 + 29 gives A9.
    const char* bytes;
  } const cases[] = {
      {U'A', "A"},
      {U'\u00E9', "\xc3\xa9"},
      {U'\u2550', "\xe2\x95\x90"},
      {U'\U0001F600', "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendUtf8(out, c.character);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Utf8, DecodesTheFirstCharacterStrictly) {
  struct {
    const char* what;
    // Built from a literal, so a zero byte would cut a row short; a hex digit right after an
    // escape would join it, which x does not.
    std::string bytes;
    // Incomplete means more bytes could still finish the character; E0 80 is already Invalid,
    // since E0 needs a second byte of at least A0.
    Utf8Result result;
    char32_t character;
    std::size_t length;
  } const cases[] = {
      {"ASCII", "Ab", Utf8Result::Character, U'A', 1},
      {"two bytes", "\xc3\xa9x", Utf8Result::Character, U'\u00E9', 2},
      {"three bytes", "\xe2\x95\x90", Utf8Result::Character, U'\u2550', 3},
      {"four bytes", "\xf0\x9f\x98\x80", Utf8Result::Character, U'\U0001F600', 4},
      {"the last character", "\xf4\x8f\xbf\xbf", Utf8Result::Character, U'\U0010FFFF', 4},
      {"a continuation alone", "\x80", Utf8Result::Invalid, 0, 0},
      {"overlong two bytes", "\xc0\xaf", Utf8Result::Invalid, 0, 0},
      {"overlong two bytes, C1", "\xc1\xbf", Utf8Result::Invalid, 0, 0},
      {"overlong three bytes", "\xe0\x80\xaf", Utf8Result::Invalid, 0, 0},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", Utf8Result::Invalid, 0, 0},
      {"a surrogate", "\xed\xa0\x80", Utf8Result::Invalid, 0, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", Utf8Result::Invalid, 0, 0},
      {"a lead past F4", "\xf5\x80\x80\x80", Utf8Result::Invalid, 0, 0},
      {"a lead of five bytes", "\xf8\x90\x80\x80", Utf8Result::Invalid, 0, 0},
      {"FF", "\xff", Utf8Result::Invalid, 0, 0},
      {"broken by ASCII", "\xe2\x95x", Utf8Result::Invalid, 0, 0},
      {"broken before it ends", "\xe2x", Utf8Result::Invalid, 0, 0},
      {"a lead alone", "\xe2", Utf8Result::Incomplete, 0, 0},
      {"two of three", "\xe2\x95", Utf8Result::Incomplete, 0, 0},
      {"three of four", "\xf0\x9f\x98", Utf8Result::Incomplete, 0, 0},
      {"a wrong second byte before a missing one", "\xe0\x80", Utf8Result::Invalid, 0, 0},
  };
  for (const auto& c : cases) {
    const Utf8Step step = DecodeUtf8(c.bytes);
    EXPECT_EQ(step.result, c.result) << c.what;
    // The zeros in the failing rows only fill the table and are not compared.
    if (c.result != Utf8Result::Character) continue;
    EXPECT_EQ(step.character, c.character) << c.what;
    EXPECT_EQ(step.length, c.length) << c.what;
  }
}

TEST(Utf8, CodesetNamesUtf8ByTheWholeName) {
  for (const char* name : {"UTF-8", "utf-8", "UTF8", "utf8"}) EXPECT_TRUE(IsUtf8Codeset(name));
  // "en_US.UTF-8" and "UTF-8x" contain the name, so a substring match would fail here.
  for (const char* name : {"", "ANSI_X3.4-1968", "ISO-8859-1", "UTF-16", "en_US.UTF-8", "UTF-8x"}) {
    EXPECT_FALSE(IsUtf8Codeset(name)) << name;
  }
}

}  // namespace
}  // namespace lexiphon
