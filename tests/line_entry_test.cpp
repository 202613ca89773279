#include "console/line_entry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "support/headless.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::HeadlessConsole;
using testing::HeadlessDevice;

constexpr Key kEnter = Key::Char(13);
constexpr Key kBackspace = Key::Char(8);
constexpr Key kTab = Key::Char(9);
constexpr Key kEsc = Key::Char(27);
constexpr Key kLeft = Key::Named(KeyName::Left);
constexpr Key kRight = Key::Named(KeyName::Right);
constexpr Key kHome = Key::Named(KeyName::Home);
constexpr Key kEnd = Key::Named(KeyName::End);
constexpr Key kDelete = Key::Named(KeyName::Delete);
constexpr Key kInsert = Key::Named(KeyName::Insert);
constexpr Key kCtrlLeft = Key::Named(KeyName::Left, kCtrl);
constexpr Key kCtrlRight = Key::Named(KeyName::Right, kCtrl);
constexpr Key kCtrlEnd = Key::Named(KeyName::End, kCtrl);

constexpr Key Ctrl(char letter) { return Key::Char(static_cast<std::uint8_t>(letter - 'A' + 1)); }

// A key sequence written as texts (typed byte by byte) and single keys.
std::vector<Key> Keys(std::initializer_list<std::variant<std::string_view, Key>> parts) {
  std::vector<Key> keys;
  for (const auto& part : parts) {
    if (const Key* key = std::get_if<Key>(&part)) {
      keys.push_back(*key);
    } else {
      for (char c : std::get<std::string_view>(part)) {
        keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
      }
    }
  }
  return keys;
}

// Row of the dotted test screen with a text placed from a column.
std::string DottedRow(int column, std::string_view text) {
  std::string row(kScreenColumns, '.');
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// A console whose rows 1 to 24 are full of dots, so that every cell the entry
// writes or blanks shows, and every cell it must leave alone keeps its dot.
struct DottedConsole {
  DottedConsole() : console(std::move(headless.owned)), keyboard(*headless.device) {
    for (int row = 1; row <= kTextAreaRows; ++row) {
      console.MoveCursor(row, 1);
      console.WriteText(std::string(kScreenColumns, '.'));
    }
  }

  // Runs one ReadLine from the given cell over the keys, all of which it
  // must take.
  std::string Read(int row, int column, const std::vector<Key>& keys) {
    for (const Key& key : keys) keyboard.Press(key);
    console.MoveCursor(row, column);
    std::string value = ReadLine(console);
    EXPECT_TRUE(keyboard.keys.empty()) << "the entry ended before its last key";
    return value;
  }

  std::string RowText(int row) const { return console.screen().RowText(row); }
  int Row() const { return console.screen().Row(); }
  int Column() const { return console.screen().Column(); }

  HeadlessConsole headless;
  Console console;
  HeadlessDevice& keyboard;
};

struct RowExpectation {
  int row, column;
  std::string text;  // over the dots from the column
};

struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string value;
  std::vector<RowExpectation> rows;  // besides these, rows 12 to 14 keep their dots
  int beeps = 0;
};

// Each editing key on an entry at row 13, column 50, as the file name is
// asked: the value returned and what the entry left on the screen.
TEST(LineEntry, EditingKeysGiveTheValueAndTheEcho) {
  const EditCase cases[] = {
      {"typing echoes", Keys({"hello", kEnter}), "hello", {{13, 50, "hello"}}},
      {"overwrite replaces", Keys({"abc", kLeft, kLeft, "X", kEnter}), "aXc", {{13, 50, "aXc"}}},
      {"insert inserts and redraws the rest",
       Keys({"abc", kLeft, kLeft, kInsert, "XY", kEnter}),
       "aXYbc",
       {{13, 50, "aXYbc"}}},
      {"Ctrl+R switches insert mode",
       Keys({"ac", kLeft, Ctrl('R'), "b", kEnter}),
       "abc",
       {{13, 50, "abc"}}},
      {"Insert twice is overwrite again",
       Keys({"ab", kHome, kInsert, kInsert, "X", kEnter}),
       "Xb",
       {{13, 50, "Xb"}}},
      {"Left ends insert mode",
       Keys({"abc", kHome, kInsert, "X", kLeft, "Y", kEnter}),
       "Yabc",
       {{13, 50, "Yabc"}}},
      {"Ctrl+J ends insert mode",
       Keys({"abc", kHome, kInsert, Ctrl('J'), "X", kEnter}),
       "Xbc",
       {{13, 50, "Xbc"}}},
      {"typing keeps insert mode",
       Keys({"c", kHome, kInsert, "a", "b", kEnter}),
       "abc",
       {{13, 50, "abc"}}},
      {"Backspace deletes before the point",
       Keys({"abcd", kLeft, kBackspace, kEnter}),
       "abd",
       {{13, 50, "abd "}}},
      {"Backspace at the start deletes at the point",
       Keys({"abc", kHome, kBackspace, kEnter}),
       "bc",
       {{13, 50, "bc "}}},
      {"Backspace in an empty entry does nothing",
       Keys({kBackspace, "a", kEnter}),
       "a",
       {{13, 50, "a"}}},
      {"Backspace keeps insert mode",
       Keys({"ac", kLeft, kInsert, kBackspace, "ab", kEnter}),
       "abc",
       {{13, 50, "abc"}}},
      {"Ctrl+H is Backspace", Keys({"ab", Ctrl('H'), kEnter}), "a", {{13, 50, "a "}}},
      {"Delete deletes at the point",
       Keys({"abc", kHome, kDelete, kEnter}),
       "bc",
       {{13, 50, "bc "}}},
      {"Delete at the end does nothing", Keys({"abc", kDelete, kEnter}), "abc", {{13, 50, "abc"}}},
      {"Esc erases entry and echo", Keys({"abc", kEsc, "d", kEnter}), "d", {{13, 50, "d  "}}},
      {"Esc ends insert mode",
       Keys({"abc", kInsert, kEsc, "d", kHome, "e", kEnter}),
       "e",
       {{13, 50, "e  "}}},
      {"Ctrl+U erases", Keys({"abc", Ctrl('U'), kEnter}), "", {{13, 50, "   "}}},
      {"Left at the start stays", Keys({"a", kHome, kLeft, "b", kEnter}), "b", {{13, 50, "b"}}},
      {"Right moves", Keys({"abc", kHome, kRight, "X", kEnter}), "aXc", {{13, 50, "aXc"}}},
      {"Right at the end appends a blank",
       Keys({"ab", kRight, "c", kEnter}),
       "ab c",
       {{13, 50, "ab c"}}},
      {"Right ends insert mode",
       Keys({"abc", kHome, kInsert, kRight, "X", kEnter}),
       "aXc",
       {{13, 50, "aXc"}}},
      {"Home and End", Keys({"abc", kHome, "X", kEnd, "Y", kEnter}), "XbcY", {{13, 50, "XbcY"}}},
      {"Ctrl+K and Ctrl+N",
       Keys({"abc", Ctrl('K'), "X", Ctrl('N'), "Y", kEnter}),
       "XbcY",
       {{13, 50, "XbcY"}}},
      {"Ctrl+Left to the start of the word",
       Keys({"one two three", kCtrlLeft, "X", kEnter}),
       "one two Xhree",
       {{13, 50, "one two Xhree"}}},
      {"Ctrl+Left twice",
       Keys({"one two three", kCtrlLeft, kCtrlLeft, "X", kEnter}),
       "one Xwo three",
       {{13, 50, "one Xwo three"}}},
      {"Ctrl+B back over punctuation then the word",
       Keys({"ab; cd..", Ctrl('B'), "X", kEnter}),
       "ab; Xd..",
       {{13, 50, "ab; Xd.."}}},
      {"Ctrl+Left stops at the start",
       Keys({"  ab", kCtrlLeft, kCtrlLeft, "X", kEnter}),
       "X ab",
       {{13, 50, "X ab"}}},
      // Only A to Z, a to z and 0 to 9 make words; e acute (130) does not.
      {"Ctrl+Left: letters above 127 part words",
       Keys({"x\x82y9", kCtrlLeft, "Z", kEnter}),
       "x\x82Z9",
       {{13, 50, "x\x82Z9"}}},
      {"Ctrl+Right to the next word",
       Keys({"one two", kHome, kCtrlRight, "X", kEnter}),
       "one Xwo",
       {{13, 50, "one Xwo"}}},
      {"Ctrl+F from inside a word",
       Keys({"ab--cd", kHome, kRight, Ctrl('F'), "X", kEnter}),
       "ab--Xd",
       {{13, 50, "ab--Xd"}}},
      {"Ctrl+Right stops at the end",
       Keys({"ab cd", kHome, kCtrlRight, kCtrlRight, "X", kEnter}),
       "ab cdX",
       {{13, 50, "ab cdX"}}},
      {"word moves end insert mode",
       Keys({"ab cd", kInsert, kCtrlLeft, "X", kEnter}),
       "ab Xd",
       {{13, 50, "ab Xd"}}},
      {"Ctrl+End erases to the end",
       Keys({"abcdef", kLeft, kLeft, kLeft, kCtrlEnd, kEnter}),
       "abc",
       {{13, 50, "abc   "}}},
      {"Ctrl+E erases to the end",
       Keys({"abcdef", kHome, kRight, Ctrl('E'), "Z", kEnter}),
       "aZ",
       {{13, 50, "aZ    "}}},
      {"Tab blanks to the next stop",
       Keys({"ab", kTab, "c", kEnter}),
       "ab      c",
       {{13, 50, "ab      c"}}},
      {"Tab at a stop gives eight blanks",
       Keys({"abcdefgh", kTab, "i", kEnter}),
       "abcdefgh        i",
       {{13, 50, "abcdefgh        i"}}},
      {"Tab overwrites as typed blanks do",
       Keys({"abcdefghij", kHome, kTab, kEnter}),
       "ij",
       {{13, 50, "        ij"}}},
      {"Ctrl+I inserts blanks in insert mode",
       Keys({"abc", kHome, kInsert, Ctrl('I'), kEnter}),
       "abc",
       {{13, 50, "        abc"}}},
      {"control characters are entered",
       Keys({Ctrl('A'), "x", Ctrl('Z'), Key::Char(17), kEnter}),
       "\x01x\x1a\x11",
       {{13, 50, "\x01x\x1a\x11"}}},
      {"Ctrl+T is ignored", Keys({"a", Ctrl('T'), "b", kEnter}), "ab", {{13, 50, "ab"}}},
      {"F1 to F12 are ignored",
       Keys({"a", Key{KeyName::Function, 1, 0}, Key{KeyName::Function, 12, 0}, "b", kEnter}),
       "ab",
       {{13, 50, "ab"}}},
      {"keys without a use are refused with the bell",
       Keys({"a", Key::Named(KeyName::Up), Key::Named(KeyName::Down), Key::Named(KeyName::PageUp),
             Key::Named(KeyName::PageDown), Key::Named(KeyName::Home, kCtrl),
             Key::Named(KeyName::ShiftTab), Key::Named(KeyName::Unnamed),
             Key{KeyName::Function, 1, kShift}, Key::Named(KeyName::Left, kAlt), Ctrl('G'),
             Ctrl('L'), "b", kEnter}),
       "ab",
       {{13, 50, "ab"}},
       11},
      {"Shift leaves the cursor keys as they are",
       Keys(
           {"abc", Key::Named(KeyName::Home, kShift), Key::Named(KeyName::Delete, kShift), kEnter}),
       "bc",
       {{13, 50, "bc "}}},
      // 31 cells are left on row 13; the entry continues in column 1 of row 14.
      {"an entry past column 80 continues on the next row",
       Keys({std::string_view("0123456789012345678901234567890ABCD"), kEnter}),
       "0123456789012345678901234567890ABCD",
       {{13, 50, "0123456789012345678901234567890"}, {14, 1, "ABCD"}}},
      {"erasing a wrapped entry blanks both rows",
       Keys({std::string_view("0123456789012345678901234567890ABCD"), kEsc, "x", kEnter}),
       "x",
       {{13, 50, "x" + std::string(30, ' ')}, {14, 1, "    "}}},
      {"inserting into a wrapped entry moves it over the row end",
       Keys({std::string_view("0123456789012345678901234567890AB"), kHome, kInsert, "##", kEnter}),
       "##0123456789012345678901234567890AB",
       {{13, 50, "##01234567890123456789012345678"}, {14, 1, "90AB"}}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    DottedConsole screen;
    std::string value;
    EXPECT_NO_THROW(value = screen.Read(13, 50, c.keys));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(screen.keyboard.beeps, c.beeps);
    for (int row = 12; row <= 14; ++row) {
      std::string expected = DottedRow(1, "");
      for (const RowExpectation& e : c.rows) {
        if (e.row == row) expected = DottedRow(e.column, e.text);
      }
      EXPECT_EQ(screen.RowText(row), expected) << "row " << row;
    }
  }
}

TEST(LineEntry, EnterLeavesTheCursorBelowTheEntry) {
  DottedConsole screen;
  EXPECT_EQ(screen.Read(13, 50, Keys({"abc", kEnter})), "abc");
  EXPECT_EQ(screen.Row(), 14);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.RowText(14), DottedRow(1, ""));
}

// The line end comes from the row of the insertion point, not of the end.
TEST(LineEntry, EnterEndsTheLineFromTheInsertionPoint) {
  DottedConsole screen;
  const std::string text(40, 'w');
  EXPECT_EQ(screen.Read(13, 50, Keys({std::string_view(text), kHome, kEnter})), text);
  EXPECT_EQ(screen.Row(), 14);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(LineEntry, EnterOnAnEmptyEntryGivesTheEmptyText) {
  DottedConsole screen;
  EXPECT_EQ(screen.Read(13, 50, Keys({kEnter})), "");
  EXPECT_EQ(screen.RowText(13), DottedRow(1, ""));
  EXPECT_EQ(screen.Row(), 14);
}

struct ShapeCase {
  const char* name;
  std::vector<Key> keys;  // then the keyboard input ends
  CursorShape shape;
  int column;
};

// The shape shown while the entry waits, at the insertion point.
TEST(LineEntry, CursorShowsTheModeAtTheInsertionPoint) {
  const ShapeCase cases[] = {
      {"a fresh entry overwrites", {}, CursorShape::Underline, 50},
      {"insert mode", Keys({"ab", kLeft, kInsert}), CursorShape::HalfBlock, 51},
      {"insert mode switched off", Keys({"ab", kInsert, kInsert}), CursorShape::Underline, 52},
      {"insert mode ended by a move", Keys({"ab", kInsert, kHome}), CursorShape::Underline, 50},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DottedConsole screen;
    EXPECT_THROW(screen.Read(13, 50, c.keys), InputEnded);
    EXPECT_EQ(screen.keyboard.lastCursor, c.shape);
    EXPECT_EQ(screen.Row(), 13);
    EXPECT_EQ(screen.Column(), c.column);
  }
}

struct LimitCase {
  const char* name;
  std::vector<Key> keys;
  std::string value;
  std::string echo;
  int beeps;
};

// A key that would make the entry longer than 255 characters is refused with
// the bell; a character that replaces one still goes in.
TEST(LineEntry, EntryHoldsAtMost255Characters) {
  const std::string full(255, 'a');
  const std::string most(250, 'a');
  const LimitCase cases[] = {
      {"a 256th character", Keys({std::string_view(full), "b", kEnter}), full, full, 1},
      {"Right at the end", Keys({std::string_view(full), kRight, kEnter}), full, full, 1},
      {"insert in the middle", Keys({std::string_view(full), kHome, kInsert, "b", kEnter}), full,
       full, 1},
      {"overwrite in the middle", Keys({std::string_view(full), kHome, "b", kEnter}),
       "b" + full.substr(1), "b" + full.substr(1), 0},
      {"Tab enters the blanks that fit", Keys({std::string_view(most), kTab, kEnter}), most,
       most + std::string(5, ' '), 1},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    DottedConsole screen;
    // From column 1 of row 5 the 255 cells fill rows 5 to 7 and 15 of row 8.
    EXPECT_EQ(screen.Read(5, 1, c.keys), c.value);
    EXPECT_EQ(screen.keyboard.beeps, c.beeps);
    EXPECT_EQ(screen.RowText(8), DottedRow(1, c.echo.substr(240)));
    EXPECT_EQ(screen.RowText(9), DottedRow(1, ""));
  }
}

// On row 24 the entry scrolls the text area and goes on on row 24; later
// redraws find it where it moved to.
TEST(LineEntry, EntryOnTheLastRowScrollsAndIsRedrawnWhereItMoved) {
  DottedConsole screen;
  const std::string row25 = screen.RowText(25);
  EXPECT_EQ(screen.Read(24, 70, Keys({"abcdefghijklmnopqrst", kHome, kDelete, kEnter})),
            "bcdefghijklmnopqrst");
  EXPECT_EQ(screen.RowText(22), DottedRow(1, ""));
  EXPECT_EQ(screen.RowText(23), DottedRow(70, "bcdefghijkl"));
  // The scroll blanked row 24; the cell the last letter left is blank too.
  EXPECT_EQ(screen.RowText(24), "mnopqrst" + std::string(72, ' '));
  EXPECT_EQ(screen.RowText(25), row25);
  // The insertion point stood on row 23: the line end goes to row 24.
  EXPECT_EQ(screen.Row(), 24);
  EXPECT_EQ(screen.Column(), 1);
}

// An entry of the given length cut from a 31-character pattern, which holds a
// comma when the entry is to be rejected.
std::string Typed(std::size_t length, bool rejected) {
  const std::string pattern =
      std::string("abcdefghijklmnopqrstuvwxyz") + (rejected ? "," : "-") + "1234";
  std::string text;
  while (text.size() < length) text += pattern;
  return text.substr(0, length);
}

struct Place {
  int row, column;
};

// What an entry leaves behind once it is done.
struct Outcome {
  int scrolls;  // rows up to 24 - scrolls keep their dots, the rows below are blank
  int endRow;   // the cursor in column 1 after the entry
  std::vector<RowExpectation> rows;  // over the dots or blanks of their row
};

struct RowEndCase {
  const char* name;
  Place start;
  std::size_t length;
  Place shown;       // the cursor just before Enter
  Outcome accepted;  // after Enter
  Outcome rejected;  // after Enter on the same length with a comma, then "ok" and Enter
};

// The entry continues on the next row only when it passes column 80: one
// that ends there lies on one row, Enter's line end goes to the row below
// it, a rejection's message stands one row lower still, and on row 24 only
// a character beyond column 80 scrolls.
TEST(LineEntry, AnEntryEndingInColumn80LiesOnOneRow) {
  const std::string a = Typed(81, false);
  const std::string r = Typed(81, true);
  const std::string redo = "Redo from start";
  const RowEndCase cases[] = {
      {"row 13 to column 79",
       {13, 50},
       30,
       {13, 80},
       {0, 14, {{13, 50, a.substr(0, 30)}}},
       {0, 17, {{13, 50, r.substr(0, 30)}, {15, 1, redo}, {16, 1, "ok"}}}},
      {"row 13 to column 80",
       {13, 50},
       31,
       {13, 80},
       {0, 14, {{13, 50, a.substr(0, 31)}}},
       {0, 17, {{13, 50, r.substr(0, 31)}, {15, 1, redo}, {16, 1, "ok"}}}},
      {"row 13 past column 80",
       {13, 50},
       32,
       {14, 2},
       {0, 15, {{13, 50, a.substr(0, 31)}, {14, 1, a.substr(31, 1)}}},
       {0,
        18,
        {{13, 50, r.substr(0, 31)}, {14, 1, r.substr(31, 1)}, {16, 1, redo}, {17, 1, "ok"}}}},
      // On row 24 every line end scrolls, Enter's and the message's own.
      {"row 24 to column 79",
       {24, 1},
       79,
       {24, 80},
       {1, 24, {{23, 1, a.substr(0, 79)}}},
       {4, 24, {{20, 1, r.substr(0, 79)}, {22, 1, redo}, {23, 1, "ok"}}}},
      {"row 24 to column 80",
       {24, 1},
       80,
       {24, 80},
       {1, 24, {{23, 1, a.substr(0, 80)}}},
       {4, 24, {{20, 1, r.substr(0, 80)}, {22, 1, redo}, {23, 1, "ok"}}}},
      {"row 24 past column 80",
       {24, 1},
       81,
       {24, 2},
       {2, 24, {{22, 1, a.substr(0, 80)}, {23, 1, a.substr(80)}}},
       {5, 24, {{19, 1, r.substr(0, 80)}, {20, 1, r.substr(80)}, {22, 1, redo}, {23, 1, "ok"}}}},
  };
  for (const RowEndCase& c : cases) {
    for (const bool rejected : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (rejected ? ", rejected" : ""));
      const Outcome& outcome = rejected ? c.rejected : c.accepted;
      DottedConsole screen;
      screen.keyboard.recordScreens = true;
      const std::string typed = Typed(c.length, rejected);
      std::vector<Key> keys = Keys({std::string_view(typed), kEnter});
      if (rejected) keys.insert(keys.end(), {Key::Char('o'), Key::Char('k'), kEnter});
      EXPECT_EQ(screen.Read(c.start.row, c.start.column, keys), rejected ? "ok" : typed);
      // The wait for the first Enter, after one wait for each typed character.
      const Screen& beforeEnter = screen.keyboard.screensAtWaits.at(c.length);
      EXPECT_EQ(beforeEnter.Row(), c.shown.row);
      EXPECT_EQ(beforeEnter.Column(), c.shown.column);
      for (int row = 1; row <= kScreenRows; ++row) {
        const bool dotted = row <= kTextAreaRows - outcome.scrolls;
        std::string expected = dotted ? DottedRow(1, "") : std::string(kScreenColumns, ' ');
        for (const RowExpectation& e : outcome.rows) {
          if (e.row != row) continue;
          expected.replace(static_cast<std::size_t>(e.column - 1), e.text.size(), e.text);
        }
        EXPECT_EQ(screen.RowText(row), expected) << "row " << row;
      }
      EXPECT_EQ(screen.Row(), outcome.endRow);
      EXPECT_EQ(screen.Column(), 1);
    }
  }
}

// Whatever the caller wrote before the entry is not written again; the row
// below the entry keeps what it held; the new entry starts in overwrite mode.
TEST(LineEntry, RejectedEntryIsAnsweredAndAskedAgain) {
  DottedConsole screen;
  EXPECT_EQ(screen.Read(13, 50, Keys({"a,b", kInsert, kEnter, "cd", kHome, "X", kEnter})), "Xd");
  EXPECT_EQ(screen.RowText(13), DottedRow(50, "a,b"));
  EXPECT_EQ(screen.RowText(14), DottedRow(1, ""));
  EXPECT_EQ(screen.RowText(15), DottedRow(1, "Redo from start"));
  EXPECT_EQ(screen.RowText(16), DottedRow(1, "Xd"));
  EXPECT_EQ(screen.Row(), 17);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(LineEntry, EveryRejectionAsksAgain) {
  DottedConsole screen;
  EXPECT_EQ(screen.Read(13, 50, Keys({"\"a\"b", kEnter, ",", kEnter, "  ok  ", kEnter})), "ok");
  EXPECT_EQ(screen.RowText(15), DottedRow(1, "Redo from start"));
  EXPECT_EQ(screen.RowText(16), DottedRow(1, ","));
  EXPECT_EQ(screen.RowText(18), DottedRow(1, "Redo from start"));
  EXPECT_EQ(screen.RowText(19), DottedRow(1, "  ok  "));
}

// Past the end of a row the first character goes to the next row, as any
// write does.
TEST(LineEntry, EntryFromColumn81StartsOnTheNextRow) {
  DottedConsole screen;
  screen.console.MoveCursor(13, 80);
  screen.console.WriteText("?");
  screen.keyboard.Type("ab\r");
  EXPECT_EQ(ReadLine(screen.console), "ab");
  EXPECT_EQ(screen.RowText(14), DottedRow(1, "ab"));
  EXPECT_EQ(screen.Row(), 15);
}

// Ctrl+C ends the entry with "*Break*" behind it, wherever the insertion
// point stands.
TEST(LineEntry, BreakIsWrittenBehindTheEntry) {
  DottedConsole screen;
  EXPECT_THROW(screen.Read(13, 50, Keys({"abcd", kHome, Key::Char(3)})), BreakRequested);
  EXPECT_EQ(screen.RowText(13), DottedRow(50, "abcd*Break*"));
}

// The whole break: the list file is closed with what its buffer held, the
// program asks for one more key and ends, and a failure from here on is no
// longer taken by a recovery screen.
TEST(LineEntryBreak, EndsTheProgramAfterOneMoreKey) {
  testing::TestProgram test;
  Console& console = test.program.console;
  test.program.listFile.Open("BREAK.LST");
  test.program.listFile.WriteLine("kept");
  test.keyboard.Type("ab");
  test.keyboard.Press(Key::Char(3));
  test.keyboard.Type("xy");
  console.MoveCursor(13, 50);
  EXPECT_THROW(ReadLine(console), BreakRequested);
  EXPECT_THROW(EndAfterBreak(test.program.Layer()), ProgramEnd);
  EXPECT_EQ(console.screen().RowText(13).substr(49, 9), "ab*Break*");
  EXPECT_EQ(console.screen().RowText(14).substr(0, 32), "Hit any key to return to system ");
  EXPECT_EQ(test.keyboard.keys.size(), 1U) << "exactly one more key is read";
  EXPECT_EQ(console.screen().Row(), 15);
  EXPECT_TRUE(test.program.failure.inRecovery);
  EXPECT_FALSE(test.program.listFile.IsOpen());
  EXPECT_EQ(test.host.Bytes("/BREAK.LST"), "kept\r\n");
}

TEST(LineEntryBreak, EndsAlsoWhenNoKeyCanCome) {
  testing::TestProgram test;
  test.program.console.MoveCursor(13, 50);
  EXPECT_THROW(EndAfterBreak(test.program.Layer()), ProgramEnd);
  EXPECT_EQ(test.program.console.screen().RowText(14).substr(0, 31),
            "Hit any key to return to system");
}

// The value rules by themselves.
struct ValueCase {
  const char* entry;
  std::optional<std::string> value;  // nothing: rejected
};

TEST(LineEntryValue, OneValuePerEntry) {
  const ValueCase cases[] = {
      {"", ""},
      {"     ", ""},
      {"abc", "abc"},
      {"   abc   ", "abc"},
      {"a b  c ", "a b  c"},
      {"\"  abc  \"", "  abc  "},
      {"  \"ab c\"   ", "ab c"},
      {"\"\"", ""},
      {"\"a,b\"", "a,b"},
      {"\"abc", "abc"},
      {"\"abc  ", "abc  "},  // no closing quote: the blanks are inside
      {"a\"b\"", "a\"b\""},  // a quote later on is an ordinary character
      {"\x01\x82\xff", "\x01\x82\xff"},
      {"abc,def", std::nullopt},
      {"abc,", std::nullopt},
      {",", std::nullopt},
      {"  ,abc", std::nullopt},
      {"\"abc\"x", std::nullopt},
      {"\"abc\" ,", std::nullopt},
      {"\"abc\"\"", std::nullopt},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(EntryValue(c.entry), c.value);
  }
}

}  // namespace
}  // namespace lexiphon
