/*
 * Feeds scripted key presses to EnterPhoneNumber and checks what row 10 shows, what dialedNumber
 * holds and which keys are left unread. Keys are queued on the test keyboard before the entry
 * runs, because the call reads them until it has seven digits. A script that runs out earlier ends
 * in InputEnded, which lets a test look at a half-typed number. The work screen has to be drawn
 * first, since the entry writes into its row 10.
 */
#include "session/number_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/frames.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::TestProgram;

constexpr Key kBackspace = Key::Char(8);

// Keys as a compact script: digits and letters as themselves, '<' for
// Backspace, '^' for the Up arrow (a key without a character).
std::vector<Key> Script(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) {
    if (c == '<') {
      keys.push_back(kBackspace);
    } else if (c == '^') {
      keys.push_back(Key::Named(KeyName::Up));
    } else {
      // char may be signed, so the cast keeps bytes above 127 from turning negative on the way to
      // a key code.
      keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
    }
  }
  return keys;
}

struct EntryFixture {
  TestProgram test;
  Screen before;

  EntryFixture() {
    DrawWorkScreen(test.program);
    // A copy, not a reference: later writes to the console leave it alone, so tests can compare
    // the screen with its state before the entry.
    before = test.program.console.screen();
  }
  void Press(const std::vector<Key>& keys) {
    for (Key key : keys) test.keyboard.Press(key);
  }
  const Screen& screen() const { return test.program.console.screen(); }
  // Columns 38 to 45 of row 10, where the number stands.
  std::string NumberColumns() const { return screen().RowText(10).substr(37, 8); }
  std::string DigitValues() const {
    std::string values;
    // Values are joined without separators, so a stored value outside 0 to 9 changes the string's
    // length or adds a sign and fails the comparison.
    for (std::int16_t value : test.program.dialedNumber.digitValues) {
      values += std::to_string(value);
    }
    return values;
  }
};

struct CompleteEntry {
  const char* name;
  std::vector<Key> keys;
  std::string shown;  // columns 38 to 45 of row 10
  // Seven digits without the hyphen; the test indexes the first seven characters, so a shorter
  // string would break it.
  std::string values;
};

class CompleteEntryTest : public ::testing::TestWithParam<CompleteEntry> {};

TEST_P(CompleteEntryTest, ShowsAndStoresTheNumber) {
  const CompleteEntry& entry = GetParam();
  EntryFixture fixture;
  fixture.Press(entry.keys);
  EnterPhoneNumber(fixture.test.program);

  EXPECT_EQ(fixture.NumberColumns(), entry.shown);
  EXPECT_EQ(fixture.DigitValues(), entry.values);
  const DialedNumber& number = fixture.test.program.dialedNumber;
  EXPECT_EQ(number.displayText, entry.shown);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(number.digitTexts[i], std::string(1, entry.values[i]));
  }
  EXPECT_TRUE(fixture.test.keyboard.keys.empty()) << "every key of the script is read";
  EXPECT_EQ(fixture.screen().Row(), 10);
  // The cursor rests one column past the number, which fills columns 38 to 45.
  EXPECT_EQ(fixture.screen().Column(), 46);
}

std::vector<Key> WithIgnoredKeys() {
  // Bytes right beside the digits, control keys, keys without a character,
  // Delete as some terminals send it, and a code page 437 letter.
  std::vector<Key> keys = Script("/:2aZ 3");
  // None of these may count as a digit or erase one. Only 2 to 8 remain from the whole script,
  // giving 234-5678.
  for (Key key : {Key::Char(13), Key::Char(27), Key::Char(9), Key::Char(127), Key::Char(0),
                  Key::Char(130), Key::Named(KeyName::Function, 0), Key::Named(KeyName::Left)}) {
    keys.push_back(key);
  }
  for (Key key : Script("4^5.6-7,8")) keys.push_back(key);
  return keys;
}

// Backspaces beyond the first digit are dropped, not saved up: in "123456<<<<<<<<9876543" six
// erase digits, two do nothing, and the next seven digits form the number. In "1234<<98765" the 4
// and 3 go, leaving 12 before 98765.
INSTANTIATE_TEST_SUITE_P(
    NumberEntry, CompleteEntryTest,
    ::testing::Values(CompleteEntry{"Plain", Script("5551234"), "555-1234", "5551234"},
                      CompleteEntry{"WorkedExample", Script("555<61234"), "556-1234", "5561234"},
                      CompleteEntry{"BackspaceAtFirstDigitIgnored", Script("<<1<<2345678"),
                                    "234-5678", "2345678"},
                      CompleteEntry{"TwoBackspacesAfterFourthDigit", Script("1234<<98765"),
                                    "129-8765", "1298765"},
                      CompleteEntry{"BackspaceWalksBackToFirstDigit",
                                    Script("123456<<<<<<<<9876543"), "987-6543", "9876543"},
                      CompleteEntry{"BackspaceBeforeSeventhDigit", Script("123456<67"), "123-4567",
                                    "1234567"},
                      CompleteEntry{"IgnoredKeys", WithIgnoredKeys(), "234-5678", "2345678"},
                      CompleteEntry{"OnlyZeros", Script("0000000"), "000-0000", "0000000"},
                      CompleteEntry{"ZerosAndOnes", Script("1001010"), "100-1010", "1001010"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PartialEntry {
  std::string keys;
  std::string shown;  // columns 38 to 45 while the next digit is awaited
};

// The worked example key by key, and the hyphen coming and going.
TEST(NumberEntry, RowTenAfterEachKey) {
  // The hyphen arrives with the third digit, not the fourth, and leaves with it: "555" shows
  // "555-", and one Backspace gives "55". Erasing the fourth digit keeps it, so "1234<" shows
  // "123-".
  const PartialEntry steps[] = {
      {"5", "5       "},       {"55", "55      "},       {"555", "555-    "},
      {"555<", "55      "},    {"555<6", "556-    "},    {"555<61", "556-1   "},
      {"555<612", "556-12  "}, {"555<6123", "556-123 "}, {"1234<", "123-    "},
      {"1234<<", "12      "},  {"1234<<9", "129-    "},  {"1<", "        "},
      {"<", "        "},       {"12345<<", "123-    "},  {"123456<", "123-45  "},
  };
  for (const PartialEntry& step : steps) {
    EntryFixture fixture;
    fixture.Press(Script(step.keys));
    // The exception comes when the entry asks for a key after the script's last one, so the screen
    // is left as it stands while waiting.
    EXPECT_THROW(EnterPhoneNumber(fixture.test.program), InputEnded) << step.keys;
    EXPECT_EQ(fixture.NumberColumns(), step.shown) << step.keys;
  }
}

TEST(NumberEntry, WritesOnlyRowTen) {
  EntryFixture fixture;
  // 1 and 2 are erased, 3 stays, Up is ignored, 4 is erased, then 5 to 9 follow, x is ignored and
  // 0 is the seventh digit: 356-7890.
  fixture.Press(Script("12<<3^4<56789x0"));
  EnterPhoneNumber(fixture.test.program);

  std::string row = fixture.screen().RowText(10);
  EXPECT_EQ(row.substr(2, 32), "Please type in the phone number:");
  EXPECT_EQ(row.substr(34, 3), "   ");
  EXPECT_EQ(row.substr(37, 8), "356-7890");
  EXPECT_EQ(fixture.screen().At(10, 1), fixture.before.At(10, 1));
  EXPECT_EQ(fixture.screen().At(10, 79), fixture.before.At(10, 79));
  for (int r = 1; r <= kScreenRows; ++r) {
    if (r == 10) continue;
    for (int c = 1; c <= kScreenColumns; ++c) {
      // ASSERT stops at the first differing cell, so one stray write doesn't flood the output with
      // failures.
      ASSERT_EQ(fixture.screen().At(r, c), fixture.before.At(r, c)) << r << "," << c;
    }
  }
  // Ignored keys are dropped silently.
  EXPECT_EQ(fixture.test.keyboard.beeps, 0);
}

TEST(NumberEntry, SeventhDigitEndsTheEntryAtOnce) {
  EntryFixture fixture;
  fixture.Press(Script("2345678<9"));
  EnterPhoneNumber(fixture.test.program);
  EXPECT_EQ(fixture.test.program.dialedNumber.displayText, "234-5678");
  // The 8 completes the number, so the Backspace and the 9 stay queued for whoever reads next. The
  // size is asserted first because front() needs a non-empty queue.
  ASSERT_EQ(fixture.test.keyboard.keys.size(), 2U);
  EXPECT_EQ(fixture.test.keyboard.keys.front(), kBackspace);
}

TEST(NumberEntry, DigitsTypedDuringTheTitleScreenAreTheFirstDigits) {
  TestProgram test;
  test.keyboard.Type("867");
  // The title screen has to leave 867 in the queue; the entry then reads it ahead of 5309.
  ShowTitleScreen(test.program);
  test.keyboard.Type("5309");
  DrawWorkScreen(test.program);
  EnterPhoneNumber(test.program);
  EXPECT_EQ(test.program.dialedNumber.displayText, "867-5309");
  EXPECT_EQ(test.program.console.screen().RowText(10).substr(37, 8), "867-5309");
}

TEST(NumberEntry, SecondEntryReplacesTheFirst) {
  EntryFixture fixture;
  fixture.Press(Script("2345678"));
  EnterPhoneNumber(fixture.test.program);
  DrawWorkScreen(fixture.test.program);
  // This number differs from 2345678 in all seven places, so a digit left over from the first
  // entry would show.
  fixture.Press(Script("1001010"));
  EnterPhoneNumber(fixture.test.program);
  EXPECT_EQ(fixture.test.program.dialedNumber.displayText, "100-1010");
  EXPECT_EQ(fixture.DigitValues(), "1001010");
}

}  // namespace
}  // namespace lexiphon
