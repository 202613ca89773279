/*
 * Checks that case conversion changes ASCII letters alone.
 */
#include "console/letter_case.h"

#include <gtest/gtest.h>

namespace lexiphon {
namespace {

TEST(LetterCase, TouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("list.lst"), "LIST.LST");
  EXPECT_EQ(LowerCase("S"), "s");
  // The signs are the direct neighbours of the letter ranges, where a wrong bound would show.
  EXPECT_EQ(UpperCase("\x82z@[`{"), "\x82Z@[`{");
  EXPECT_EQ(LowerCase("\x90Z@[`{"), "\x90z@[`{");
  EXPECT_EQ(LowerCase('D'), 'd');
  EXPECT_EQ(LowerCase('\x8e'), '\x8e');
}

}  // namespace
}  // namespace lexiphon
