/*
 * Runs writes, line ends, tabs, scrolls and clears on a Screen and reads back where the cursor,
 * the characters and the colours ended up. Rows count from 1 to 25 and columns from 1 to 80, with
 * 81 as the cursor's place after a character has filled the last cell of a row. Each screen test
 * builds its own Screen, places the cursor with MoveCursor, acts, and then asks Row, Column, At or
 * RowText, so no test leans on another. The last two tests check FormatNumber and need no screen.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lexiphon {
namespace {

// The action is a std::function so that lambdas that capture a local text and lambdas that capture
// nothing fit in one table.
struct CursorCase {
  const char* name;
  int row, column;  // where the cursor starts
  std::function<void(Screen&)> action;
  int expectedRow, expectedColumn;
};

// Where the cursor goes for the writes whose placement the rest of the
// program relies on: wrap at column 80, column 81, the fit rule and tabs.
TEST(ScreenCursor, MovesAsTheWriteRulesSay) {
  // From column 54 a row has 27 cells left. These 29 characters do not fit, so they move to row 14
  // and leave the cursor in column 1 + 29 = 30, while 27 characters stay and end in 54 + 27 = 81.
  const std::string text29(29, 'x');
  // Longer than a whole row, so moving to a new row would not help: 80 characters fill row 5 and
  // 20 go to row 6, which leaves column 21.
  const std::string text100(100, 'x');
  const CursorCase cases[] = {
      {"A then B from column 80 wrap after A", 10, 80,
       [](Screen& s) {
         // A fills column 80 without wrapping. The wrap comes only with B, which lands in row 11,
         // column 1.
         s.WriteText("A");
         s.WriteText("B");
       },
       11, 2},
      // The fit rule sees that AB does not fit into the one cell left.
      {"AB from column 80 starts on the next row", 10, 80, [](Screen& s) { s.WriteText("AB"); }, 11,
       3},
      {"one character in column 80 leaves column 81", 10, 80, [](Screen& s) { s.WriteText("A"); },
       10, 81},
      {"WriteLine ending in column 80 moves one row", 10, 80, [](Screen& s) { s.WriteLine("A"); },
       11, 1},
      {"text that does not fit starts on the next row", 13, 54,
       [&](Screen& s) { s.WriteText(text29); }, 14, 30},
      {"text that just fits stays", 13, 54, [](Screen& s) { s.WriteText(std::string(27, 'x')); },
       13, 81},
      {"long text from column 1 starts at once", 5, 1, [&](Screen& s) { s.WriteText(text100); }, 6,
       21},
      {"empty text in column 81 stays there", 10, 80,
       [](Screen& s) {
         s.WriteText("A");
         s.WriteText("");
       },
       10, 81},
      {"empty WriteLine in column 81 moves one row", 10, 80,
       [](Screen& s) {
         // The line end from column 81 must not add to a wrap still to come: the cursor goes to
         // row 11, not to row 12.
         s.WriteText("A");
         s.WriteLine("");
       },
       11, 1},
      {"line end on row 23 only moves down", 23, 5, [](Screen& s) { s.WriteLine(""); }, 24, 1},
      {"line end on row 24 stays on row 24", 24, 5, [](Screen& s) { s.WriteLine(""); }, 24, 1},
      {"tab 52 from 32", 3, 32, [](Screen& s) { s.TabToColumn(52); }, 3, 52},
      {"tab 52 from 52 writes nothing", 3, 52, [](Screen& s) { s.TabToColumn(52); }, 3, 52},
      {"tab 52 from 60 ends the line first", 3, 60, [](Screen& s) { s.TabToColumn(52); }, 4, 52},
      {"tab from column 81 ends the line", 3, 80,
       [](Screen& s) {
         // Column 81 lies past the target 80, so the tab ends the line and then moves along row 4.
         s.WriteText("A");
         s.TabToColumn(80);
       },
       4, 80},
      {"tab target wraps modulo 80", 3, 1, [](Screen& s) { s.TabToColumn(85); }, 3, 5},
      {"tab below 1 counts as 1", 3, 7, [](Screen& s) { s.TabToColumn(-3); }, 4, 1},
  };
  for (const CursorCase& c : cases) {
    // A fresh screen for each case, so that no earlier write or scroll shows in the next one.
    Screen screen;
    screen.MoveCursor(c.row, c.column);
    c.action(screen);
    EXPECT_EQ(screen.Row(), c.expectedRow) << c.name;
    EXPECT_EQ(screen.Column(), c.expectedColumn) << c.name;
  }
}

TEST(ScreenCells, WrapPutsCharactersOnTwoRowsWithoutTouchingTheRest) {
  Screen screen;
  // Row 11 gets its text first, so that the wrapped B has something to land on: it replaces the k
  // of "keep" and nothing else.
  screen.MoveCursor(11, 1);
  screen.WriteText("keep");
  screen.MoveCursor(10, 80);
  screen.WriteText("A");
  screen.WriteText("B");
  EXPECT_EQ(screen.At(10, 80).character, 'A');
  EXPECT_EQ(screen.RowText(11), "Beep" + std::string(76, ' '));
}

TEST(ScreenCells, LineEndClearsNothing) {
  Screen screen;
  screen.MoveCursor(11, 1);
  screen.WriteText("below");
  screen.MoveCursor(10, 1);
  screen.WriteText("above");
  screen.WriteLine("");
  EXPECT_EQ(screen.RowText(10).substr(0, 5), "above");
  EXPECT_EQ(screen.RowText(11).substr(0, 5), "below");
}

TEST(ScreenCells, TabWritesBlanksOverWhatTheCellsHeld) {
  Screen screen;
  screen.MoveCursor(3, 1);
  // Column 80 stays unwritten. The tab blanks columns 32 to 51 and stops before 52, so the row
  // reads 31 + 20 + 28 marks and blanks and one last blank, 80 in all.
  screen.WriteText(std::string(79, '#'));
  screen.MoveCursor(3, 32);
  screen.TabToColumn(52);
  EXPECT_EQ(screen.RowText(3),
            std::string(31, '#') + std::string(20, ' ') + std::string(28, '#') + " ");
}

TEST(ScreenScroll, RowTwentyFourScrollsAndRowTwentyFiveStays) {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.MoveCursor(row, 1);
    screen.WriteText("row " + std::to_string(row));
  }
  // Changed only after the rows are labelled, so that the colours tell the new row 24 from the
  // rows that moved up.
  screen.SetColours(ReverseColours);
  screen.MoveCursor(24, 10);
  screen.WriteLine("");
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "row 2");
  EXPECT_EQ(screen.RowText(23).substr(0, 6), "row 24");
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.At(24, 1).colours, ReverseColours) << "new row in the current colours";
  EXPECT_EQ(screen.At(23, 1).colours, NormalColours) << "moved rows keep their colours";
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "row 25");
  EXPECT_EQ(screen.Row(), 24);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(ScreenScroll, WrapOnRowTwentyFourScrolls) {
  Screen screen;
  screen.MoveCursor(1, 1);
  screen.WriteText("first");
  screen.MoveCursor(24, 80);
  screen.WriteText("A");
  // Only B scrolls. It takes A from row 24 up to row 23 and pushes "first" off the top.
  screen.WriteText("B");
  EXPECT_EQ(screen.At(23, 80).character, 'A');
  EXPECT_EQ(screen.At(24, 1).character, 'B');
  EXPECT_EQ(screen.RowText(1).substr(0, 5), std::string(5, ' '));
}

TEST(ScreenColours, ClearUsesCurrentColoursAndLaterChangesKeepCells) {
  Screen screen;
  screen.SetColours(ReverseColours);
  screen.MoveCursor(7, 7);
  screen.ClearScreen();
  EXPECT_EQ(screen.Row(), 1);
  EXPECT_EQ(screen.Column(), 1);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // The parentheses keep the macro from splitting the Cell at its comma, and ASSERT stops at
      // the first wrong cell instead of reporting each one.
      ASSERT_EQ(screen.At(row, column), (Cell{' ', ReverseColours})) << row << "," << column;
    }
  }
  screen.WriteText("x");
  screen.SetColours(NormalColours);
  screen.WriteText("y");
  EXPECT_EQ(screen.At(1, 1).colours, ReverseColours);
  EXPECT_EQ(screen.At(1, 2).colours, NormalColours);
  EXPECT_EQ(screen.At(1, 3).colours, ReverseColours);
}

TEST(ScreenTexts, FormatNumber) {
  // A minus sign takes the place of the leading blank, and -32768 is the lowest value that the
  // type holds.
  const std::pair<std::int16_t, const char*> cases[] = {
      {729, " 729 "}, {1, " 1 "}, {0, " 0 "}, {2187, " 2187 "}, {-32768, "-32768 "}, {-5, "-5 "},
  };
  for (auto [number, text] : cases) EXPECT_EQ(FormatNumber(number), text) << number;
}

TEST(ScreenTexts, ScreenLineOfTheListingReadsWithSingleBlanks) {
  EXPECT_EQ("Screen" + FormatNumber(1) + "of" + FormatNumber(17), "Screen 1 of 17 ");
}

}  // namespace
}  // namespace lexiphon
