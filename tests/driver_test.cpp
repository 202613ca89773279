/*
 * Plays the steps around a listing against a test program with a scripted keyboard: the output
 * menu, the question for another number, and the closing notice. Keys are queued before the call,
 * and the screen is examined after it. Menu and notice can be left by an exception, InputEnded
 * when the keys run out and ProgramEnd after the notice, and the tests rely on the screen
 * surviving it.
 */
#include "session/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "frames/frames.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::PrepareNumber;
using testing::TestProgram;

TEST(ChannelMenu, RowThirteenWithReverseInitials) {
  TestProgram t;
  DrawWorkScreen(t.program);
  // No key is queued, so the first wait throws and leaves the menu as it was drawn.
  EXPECT_THROW(ChooseChannel(t.program), InputEnded);
  const Screen& screen = t.program.console.screen();
  const std::string menu = "Send output to   Screen    Disk    Printer ";
  // Screen columns count from 1 and string positions from 0, so position 2 is column 3. The menu's
  // 43 characters reach column 45, and the S, D and P stand at 20, 30 and 38.
  EXPECT_EQ(screen.RowText(13).substr(2, menu.size()), menu);
  for (int column = 3; column <= 45; ++column) {
    bool initial = column == 20 || column == 30 || column == 38;
    EXPECT_EQ(screen.At(13, column).colours, initial ? ReverseColours : NormalColours) << column;
  }
  EXPECT_EQ(screen.CurrentColours(), NormalColours);
  EXPECT_EQ(screen.Row(), 14);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(ChannelMenu, KeysThatChooseNothingAreSwallowedOneByOne) {
  TestProgram t;
  DrawWorkScreen(t.program);
  t.keyboard.Type(
      "x1 \r\x1b"
      "q");
  t.keyboard.Press(Key::Named(KeyName::Up));
  t.keyboard.Press(Key::Named(KeyName::Function));
  EXPECT_THROW(ChooseChannel(t.program), InputEnded);
  // Six typed characters and two named keys make eight waits; the ninth meets the end of the
  // input.
  EXPECT_EQ(t.keyboard.waits, 9) << "every key read, then the end of the input";
  EXPECT_EQ(t.keyboard.beeps, 0);
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(screen.RowText(14).substr(1, 77), std::string(77, ' ')) << "nothing written";
  EXPECT_EQ(screen.Row(), 14);
}

// Each initial, in either case, runs its own listing to its end: the screen
// listing's header on row 2, or the file or printer listing's last message.
TEST(ChannelMenu, EachInitialInEitherCaseChoosesItsListing) {
  struct Case {
    char key;
    int row, column;
    std::string_view shown;
  };
  const Case cases[] = {
      {'s', 2, 1, "Here is the 1 word"},     {'S', 2, 1, "Here is the 1 word"},
      {'d', 13, 3, "Disk write completed."}, {'D', 13, 3, "Disk write completed."},
      {'p', 13, 3, "Printing completed."},   {'P', 13, 3, "Printing completed."},
  };
  for (const Case& c : cases) {
    TestProgram t;
    // This number yields a single word, which keeps each of the three listings short.
    PrepareNumber(t.program, "1001010");
    DrawWorkScreen(t.program);
    t.keyboard.Type(std::string{c.key, '\r'});  // Enter takes the default file name
    ChooseChannel(t.program);
    const std::string row = t.program.console.screen().RowText(c.row);
    EXPECT_EQ(row.substr(c.column - 1, c.shown.size()), c.shown) << c.key;
  }
}

TEST(AnotherNumber, OnlyYesKeysAskForAnotherNumber) {
  // Enter arrives as a carriage return and means yes; a line feed does not. Keys without a
  // character count as no.
  const std::pair<Key, bool> cases[] = {
      {Key::Char('y'), true},     {Key::Char('Y'), true},
      {Key::Char('\r'), true},    {Key::Char('n'), false},
      {Key::Char('N'), false},    {Key::Char(' '), false},
      {Key::Char('\x1b'), false}, {Key::Named(KeyName::Up), false},
      {Key::Char('\n'), false},   {Key::Named(KeyName::Function), false},
  };
  for (auto [key, yes] : cases) {
    TestProgram t;
    t.keyboard.Press(key);
    EXPECT_EQ(AskAnotherNumber(t.program), yes) << int(key.code) << "/" << int(key.name);
  }
}

TEST(ClosingNotice, PlainBoxWithTwoLinesAndTheCursorOnRowSix) {
  TestProgram t;
  DrawWorkScreen(t.program);
  EXPECT_THROW(ShowClosingNotice(t.program), ProgramEnd);
  const Screen& screen = t.program.console.screen();
  EXPECT_FALSE(t.program.showTitleBar);
  // These are code page 437 bytes: 213 and 184 are the upper corners, 212 and 190 the lower ones,
  // and 179 is the vertical edge.
  EXPECT_EQ(screen.At(1, 1).character, 213);
  EXPECT_EQ(screen.At(1, 72).character, 184);
  EXPECT_EQ(screen.At(4, 1).character, 212);
  EXPECT_EQ(screen.At(4, 72).character, 190);
  EXPECT_EQ(screen.At(3, 1).character, 179) << "no title bar";
  EXPECT_EQ(screen.At(3, 72).character, 179);
  const std::string first = screen.RowText(2);
  EXPECT_EQ(first.substr(2, 10), " LEXIPHON,");
  EXPECT_NE(screen.RowText(3).substr(7, 10), std::string(10, ' '));
  for (int row : {2, 3}) {
    EXPECT_EQ(screen.At(row, 72).character, 179) << "line " << row << " ends before the edge";
  }
  // The work screen was drawn first, so blank rows here show that the notice cleared what lay
  // below its box.
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.Row(), 6);
  EXPECT_EQ(screen.Column(), 1);
}

}  // namespace
}  // namespace lexiphon
