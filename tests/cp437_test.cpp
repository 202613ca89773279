/*
 * Checks the conversions between code page 437 bytes and Unicode, the text Glyph gives for a byte
 * in UTF-8 or ASCII, and the choice between those two charsets from the locale. The conversion
 * tests share no state. The locale tests change LC_ALL, which belongs to the whole process, so
 * their fixture saves it before each test and restores it afterwards.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lexiphon {
namespace {

struct BoxCharacter {
  std::uint8_t byte;
  char32_t unicode;
  const char* utf8;
  char ascii;
};

// The frame characters the program draws.
constexpr BoxCharacter kFrame[] = {
    {179, 0x2502, "\xe2\x94\x82", '|'}, {181, 0x2561, "\xe2\x95\xa1", '+'},
    {184, 0x2555, "\xe2\x95\x95", '+'}, {190, 0x255B, "\xe2\x95\x9b", '+'},
    {198, 0x255E, "\xe2\x95\x9e", '+'}, {205, 0x2550, "\xe2\x95\x90", '='},
    {212, 0x2558, "\xe2\x95\x98", '+'}, {213, 0x2552, "\xe2\x95\x92", '+'},
};

TEST(Cp437, FrameCharactersGoOutAndComeBack) {
  for (const BoxCharacter& box : kFrame) {
    // The int{} makes a failure print the byte as a number; a std::uint8_t would be streamed as a
    // raw character.
    EXPECT_EQ(Cp437ToUnicode(box.byte), box.unicode) << int{box.byte};
    EXPECT_EQ(UnicodeToCp437(box.unicode), box.byte) << int{box.byte};
    EXPECT_EQ(Glyph(box.byte, Charset::Utf8), box.utf8) << int{box.byte};
    EXPECT_EQ(Glyph(box.byte, Charset::Ascii), std::string(1, box.ascii)) << int{box.byte};
  }
}

TEST(Cp437, EveryPrintableByteRoundTrips) {
  // The counter is an int because a std::uint8_t wraps from 255 to 0 and would never reach 256.
  for (int byte = 32; byte < 256; ++byte) {
    // Byte 127 shows U+2302, which is not converted back, so it cannot round-trip.
    if (byte == 127) continue;
    auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(b)), b) << byte;
  }
}

TEST(Cp437, KnownCharactersOfTheUpperHalf) {
  EXPECT_EQ(Cp437ToUnicode(128), U'\u00C7');  // C cedilla
  EXPECT_EQ(Cp437ToUnicode(130), U'\u00E9');  // e acute
  EXPECT_EQ(Cp437ToUnicode(196), U'\u2500');  // single horizontal
  EXPECT_EQ(Cp437ToUnicode(219), U'\u2588');  // full block
  EXPECT_EQ(Cp437ToUnicode(225), U'\u00DF');  // sharp s
  EXPECT_EQ(Cp437ToUnicode(255), U'\u00A0');  // no-break space
}

TEST(Cp437, ControlBytesShowTheirSymbolsButAreNotTypedBack) {
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(3), U'\u2665');
  EXPECT_EQ(Cp437ToUnicode(26), U'\u2192');
  EXPECT_EQ(Cp437ToUnicode(31), U'\u25BC');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Glyph(0, Charset::Utf8), " ");
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\u2302'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // euro: not in the code page
  EXPECT_EQ(UnicodeToCp437(U'\n'), std::nullopt);
}

TEST(Cp437, AsciiFallbackKeepsTextAndMarksTheRest) {
  EXPECT_EQ(Glyph('A', Charset::Ascii), "A");
  EXPECT_EQ(Glyph(' ', Charset::Ascii), " ");
  EXPECT_EQ(Glyph(186, Charset::Ascii), "|");  // double vertical
  EXPECT_EQ(Glyph(196, Charset::Ascii), "-");  // single horizontal
  EXPECT_EQ(Glyph(197, Charset::Ascii), "+");  // crossing
  EXPECT_EQ(Glyph(218, Charset::Ascii), "+");  // last box-drawing byte
  EXPECT_EQ(Glyph(130, Charset::Ascii), "?");  // e acute
  // Bytes 178 and 219 lie just outside the line-drawing range 179 to 218 and so test both of its
  // edges.
  EXPECT_EQ(Glyph(178, Charset::Ascii), "?");  // shade, not a line
  EXPECT_EQ(Glyph(219, Charset::Ascii), "?");  // block, not a line
  EXPECT_EQ(Glyph(1, Charset::Ascii), "?");
  EXPECT_EQ(Glyph(127, Charset::Ascii), "?");
}

// Sets LC_ALL for one test and puts the old value back.
class LocaleVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("LC_ALL");
    hadOld_ = old != nullptr;
    // Copied at once, since the setenv in With may overwrite the text that getenv points to.
    if (hadOld_) old_ = old;
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("LC_ALL", old_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  // LC_ALL overrides LC_CTYPE and LANG, so the machine's own settings do not affect the answer.
  // Each call replaces the value before it, so one test can try several.
  static Charset With(const char* value) {
    setenv("LC_ALL", value, 1);
    return LocaleCharset();
  }

 private:
  // Tells an unset LC_ALL from an empty one: TearDown removes the first and sets the second again.
  bool hadOld_ = false;
  std::string old_;
};

TEST_F(LocaleVariable, CodesetDecidesTheCharset) {
  EXPECT_EQ(With("C"), Charset::Ascii);
  EXPECT_EQ(With("POSIX"), Charset::Ascii);
  EXPECT_EQ(With("C.UTF-8"), Charset::Utf8);
}

TEST_F(LocaleVariable, UninstalledLocaleIsJudgedByItsName) {
  EXPECT_EQ(With("xx_YY.UTF-8"), Charset::Utf8);
  EXPECT_EQ(With("xx_YY.utf8"), Charset::Utf8);
  EXPECT_EQ(With("xx_YY.UTF-8@euro"), Charset::Utf8);
  // macOS sends LC_CTYPE=UTF-8 over ssh: a codeset without a locale.
  EXPECT_EQ(With("UTF-8"), Charset::Utf8);
  EXPECT_EQ(With("xx_YY"), Charset::Ascii);
  EXPECT_EQ(With("xx_YY.ISO-8859-1"), Charset::Ascii);
}

TEST_F(LocaleVariable, ProgramLocaleIsLeftAsItWas) {
  With("C.UTF-8");
  // A null locale only queries. A program starts in the "C" locale, so another answer would mean
  // that LocaleCharset left its own setting behind.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
}  // namespace lexiphon
