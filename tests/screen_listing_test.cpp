#include "listings/screen_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listings/word_list.h"
#include "session/driver.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::ExpectedWord;
using testing::ExpectedWordTotal;
using testing::PrepareNumber;
using testing::TestProgram;

constexpr int kWordsPerScreen = 132;

std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// A screen row of words from word first on: up to six, each with its gap.
std::string WordRow(std::string_view digits, int first, int total) {
  std::string row;
  for (int k = first; k < first + 6 && k < total; ++k) row += ExpectedWord(digits, k) + "     ";
  return Padded(row);
}

std::string ScreenLine(int number, int total) {
  return Padded(std::string(51, ' ') + "Screen " + std::to_string(number) + " of " +
                std::to_string(total) + " ");
}

std::string StopLine(int number, int total) {
  std::string line = ScreenLine(number, total);
  return "  -- Press a key to continue --" + line.substr(31);
}

// Keys for the stops: every kind passes a stop, none of them is echoed.
const std::vector<Key> kStopKeys = {
    Key::Char(' '), Key::Named(KeyName::Up),          Key::Char(27), Key::Char(13), Key::Char('q'),
    Key::Char(3),   Key::Named(KeyName::Function, 0), Key::Char(8)};

void PressStopKeys(testing::HeadlessDevice& keyboard, int count) {
  for (int i = 0; i < count; ++i) keyboard.Press(kStopKeys[i % kStopKeys.size()]);
}

struct FinalScreen {
  const char* digits;
  int stops;
  int lastWordRow;
  int screenLineRow;  // 0: no screen line
  int questionRow;
};

class FinalScreenTest : public ::testing::TestWithParam<FinalScreen> {};

// A whole session through the driver: number, S, a key at every stop; the
// keys then run out at the question, where the final screen stands.
TEST_P(FinalScreenTest, LaidOutRowByRow) {
  const FinalScreen& c = GetParam();
  TestProgram test;
  LoadLetterTable(test.program);
  test.keyboard.Type(c.digits);
  test.keyboard.Type("S");
  PressStopKeys(test.keyboard, c.stops);
  EXPECT_THROW(RunSessions(test.program), InputEnded);
  EXPECT_EQ(test.keyboard.waits, 7 + 1 + c.stops + 1) << "one wait at every stop";

  const Screen& screen = test.program.console.screen();
  const int total = ExpectedWordTotal(c.digits);
  const bool oneScreen = c.stops == 0;
  std::vector<std::string> expected(kScreenRows + 1, Padded(""));
  int firstRow = oneScreen ? 4 : 1;
  if (oneScreen) {
    expected[2] = Padded("Here " + test.program.wordPlan.verb + " the " + std::to_string(total) +
                         " " + test.program.wordPlan.noun + " representing telephone number " +
                         test.program.dialedNumber.displayText + ":");
  }
  for (int row = firstRow; row <= c.lastWordRow; ++row) {
    expected[row] = WordRow(c.digits, c.stops * kWordsPerScreen + (row - firstRow) * 6, total);
  }
  if (c.screenLineRow != 0) expected[c.screenLineRow] = ScreenLine(c.stops + 1, c.stops + 1);
  expected[c.questionRow] = Padded("  Select another number?");
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(screen.RowText(row), expected[row]) << "row " << row;
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(screen.At(row, column).colours, NormalColours) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.Row(), c.questionRow + 1);
  EXPECT_EQ(screen.Column(), 1);
  // The last word on the screen is the last word of all.
  EXPECT_NE(screen.RowText(c.lastWordRow).find(ExpectedWord(c.digits, total - 1)),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenListing, FinalScreenTest,
    ::testing::Values(FinalScreen{"2345678", 16, 13, 14, 23}, FinalScreen{"5551234", 5, 12, 13, 23},
                      FinalScreen{"5511234", 1, 19, 20, 23}, FinalScreen{"1002345", 0, 17, 0, 20},
                      FinalScreen{"1001234", 0, 8, 0, 11}, FinalScreen{"1001023", 0, 5, 0, 8},
                      FinalScreen{"1001012", 0, 4, 0, 7}, FinalScreen{"1001010", 0, 4, 0, 7}),
    [](const auto& info) { return std::string(info.param.digits); });

struct ListingFixture {
  TestProgram test;
  explicit ListingFixture(std::string_view digits) { PrepareNumber(test.program, digits); }
  const Screen& screen() const { return test.program.console.screen(); }
};

// Every stop shows its own 132 words on rows 1 to 22 and the stop line on
// row 23, whatever stands on the screen before the listing.
TEST(ScreenListing, EveryStopScreen) {
  struct Case {
    const char* digits;
    int screens;
  };
  for (const Case& c : {Case{"2345678", 17}, Case{"5551234", 6}, Case{"5511234", 2}}) {
    const int total = ExpectedWordTotal(c.digits);
    for (int stop = 1; stop < c.screens; ++stop) {
      ListingFixture fixture(c.digits);
      fixture.test.program.console.WriteText("left over from the work screen");
      // The keys pass the stops before this one; the listing then waits here.
      PressStopKeys(fixture.test.keyboard, stop - 1);
      EXPECT_THROW(ListToScreen(fixture.test.program), InputEnded);
      const Screen& screen = fixture.screen();
      for (int row = 1; row <= 22; ++row) {
        ASSERT_EQ(screen.RowText(row),
                  WordRow(c.digits, (stop - 1) * kWordsPerScreen + (row - 1) * 6, total))
            << c.digits << " stop " << stop << " row " << row;
      }
      EXPECT_EQ(screen.RowText(23), StopLine(stop, c.screens)) << c.digits << " stop " << stop;
      EXPECT_EQ(screen.RowText(24), Padded("")) << c.digits << " stop " << stop;
      EXPECT_EQ(screen.RowText(25), Padded("")) << c.digits << " stop " << stop;
      EXPECT_EQ(screen.Row(), 24);
      EXPECT_EQ(screen.Column(), 1);
    }
  }
}

TEST(ScreenListing, HeaderThenOneSecondPause) {
  ListingFixture fixture("5511234");
  EXPECT_THROW(ListToScreen(fixture.test.program), InputEnded);
  EXPECT_GE(fixture.test.keyboard.slept, 1.0);
  EXPECT_LT(fixture.test.keyboard.slept, 1.05);
}

TEST(ScreenListing, OneScreenShowsTheHeaderAndNoStop) {
  ListingFixture fixture("1002345");
  fixture.test.keyboard.Type("x");
  ListToScreen(fixture.test.program);
  EXPECT_EQ(fixture.test.keyboard.waits, 0);
  EXPECT_EQ(fixture.test.keyboard.keys.size(), 1U) << "the key stays for the driver";
  const Screen& screen = fixture.screen();
  EXPECT_EQ(screen.RowText(1), Padded(""));
  EXPECT_EQ(screen.RowText(2),
            Padded("Here are the 81 words representing telephone number 100-2345:"));
  EXPECT_EQ(screen.RowText(3), Padded(""));
  EXPECT_EQ(screen.RowText(4), WordRow("1002345", 0, 81));
  EXPECT_EQ(screen.RowText(17), WordRow("1002345", 78, 81));
  EXPECT_EQ(screen.RowText(18), Padded(""));
  EXPECT_EQ(screen.Row(), 18);
  EXPECT_EQ(screen.Column(), 1);
}

// Keys typed before the listing starts are taken by the stops, one each, in
// order; the rest stay for whatever reads next.
TEST(ScreenListing, KeysTypedAheadPassTheStops) {
  ListingFixture fixture("5551234");
  fixture.test.keyboard.Type("abcdefg");
  ListToScreen(fixture.test.program);
  ASSERT_EQ(fixture.test.keyboard.keys.size(), 2U);
  EXPECT_EQ(fixture.test.keyboard.keys.front(), Key::Char('f'));
  EXPECT_EQ(fixture.screen().RowText(16), ScreenLine(6, 6));
}

}  // namespace
}  // namespace lexiphon
