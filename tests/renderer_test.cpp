#include "console/tty/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/tty/painter.h"
#include "console/tty/row_shifts.h"
#include "console/tty/terminal.h"
#include "support/fake_terminal.h"
#include "support/screens.h"
#include "support/session_frames.h"

namespace lexiphon {
namespace {

using testing::FakeTerminal;
using testing::ListingLine;
using testing::ListingWindow;
using Strings = std::vector<std::string>;

// Private mode 2026 is synchronized output: a terminal that knows it holds back its display from
// the first control to the second, so a large frame appears at once.
constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// Here erase states what the renderer may assume: that erased cells take the current background.
// What the fake terminal really does is set separately, so tests can combine the two freely.
TerminalTraits Traits(bool erase) {
  TerminalTraits traits;
  traits.erase = erase;
  return traits;
}

FakeTerminal::Options Erasing(bool inBackground) {
  FakeTerminal::Options options;
  options.eraseInBackground = inBackground;
  return options;
}

// The terminals the renderer meets, as the strict fake plays them: one that
// fills erased cells and the lines a shift brings in with the current
// background (xterm), one that fills those lines with its own colours though
// it erases in the background (kitty), and one that erases in its own
// colours (GNU screen), where the renderer erases nothing.
struct TerminalKind {
  const char* name;
  bool erase;  // what the renderer is told
  FakeTerminal::Options options;
};
const TerminalKind kTerminalKinds[] = {
    {"xterm", true, {}},
    {"kitty", true, {.linesInDefaultColours = true}},
    {"GNU screen", false, {.eraseInBackground = false}},
};

// The search resumes one byte after each match, so overlapping matches count as well: aa occurs
// twice in aaa.
std::size_t Count(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// The title screen as the program draws it: light grey everywhere, the frame
// and the texts black on it.
Screen TitleLikeScreen() {
  Screen screen;
  // The colours come before ClearScreen because the cleared cells take them; this makes even row
  // 25, which gets no text, light grey.
  screen.SetColours(ReverseColours);
  screen.ClearScreen();
  screen.MoveCursor(2, 2);
  // One corner, 76 line pieces and another corner fill columns 2 to 79, in line with the sides
  // drawn below.
  screen.WriteText("\xd5" + std::string(76, '\xcd') + "\xb8");
  for (int row = 3; row <= 22; ++row) {
    screen.MoveCursor(row, 2);
    screen.WriteText("\xb3");
    screen.MoveCursor(row, 79);
    screen.WriteText("\xb3");
  }
  // This comes after the loop over the sides, since its end pieces have to replace the plain sides
  // in row 4.
  screen.MoveCursor(4, 2);
  screen.WriteText("\xc6" + std::string(76, '\xcd') + "\xb5");
  screen.MoveCursor(23, 2);
  screen.WriteText("\xd4" + std::string(76, '\xcd') + "\xbe");
  screen.MoveCursor(3, 30);
  screen.WriteText("L  E  X  I  P  H  O  N");
  screen.MoveCursor(10, 35);
  screen.WriteText("Version 1.1");
  return screen;
}

// Googletest builds a new fixture for each test, so every test starts with a renderer that has
// sent nothing and a terminal that has received nothing.
class RendererTest : public ::testing::Test {
 protected:
  // Rendering and feeding belong together: if a frame were rendered but not fed, the renderer
  // would count its cells as shown and the next comparison would fail.
  std::string Frame(const Screen& shown, CursorShape cursor = CursorShape::Hidden) {
    std::string out;
    renderer.Render(shown, cursor, out);
    terminal.Feed(out);
    return out;
  }

  Renderer renderer{TerminalTraits{}};
  FakeTerminal terminal;
  Screen screen;
};

TEST_F(RendererTest, FirstFrameClearsInExplicitColoursOrWritesEveryCell) {
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "erasing in the background" : "erasing in default colours");
    Renderer fresh(Traits(erase));
    FakeTerminal fake(Erasing(erase));
    std::string out;
    fresh.Render(screen, CursorShape::Hidden, out);
    fake.Feed(out);
    EXPECT_EQ(fake.errors, Strings{});
    EXPECT_EQ(fake.Differences(screen, 25), Strings{}) << "black everywhere, also on a light theme";
    // The clear is sent in both modes, after the colours are set. Where an erase cannot be relied
    // on for the background, all 80 x 25 = 2000 cells are then written over it as blanks.
    EXPECT_NE(out.find("\x1b[0;37;40m\x1b[J"), std::string::npos);
    EXPECT_EQ(Count(out, " "), erase ? 0U : 2000U) << "blanks are written only where erasing fails";
    EXPECT_FALSE(fake.cursorVisible);
    // Automatic wrap is off so that writing in column 80 does not carry the cursor to the next
    // row.
    EXPECT_FALSE(fake.wrap);
    EXPECT_EQ(fake.scrolls, 0);
  }
}

TEST_F(RendererTest, UnchangedScreenSendsNothing) {
  Frame(screen);
  EXPECT_EQ(Frame(screen), "");
}

TEST_F(RendererTest, SmallChangeSendsOnlyThatCell) {
  Frame(screen);
  screen.MoveCursor(10, 38);
  screen.WriteText("5");
  // The whole frame is one cursor position, row 10 and column 38, and the character; the pen
  // already has the right colours.
  EXPECT_EQ(Frame(screen), "\x1b[10;38H5");
  screen.WriteText("5");  // the next cell: no move needed
  screen.MoveCursor(10, 41);
  screen.WriteText("-");  // one unchanged blank is cheaper to rewrite than to skip
  // After the second 5 the cursor stands in column 40. Rewriting the blank there costs one byte,
  // while the shortest cursor-forward control, ESC [ C, costs three.
  EXPECT_EQ(Frame(screen), "5 -");
  EXPECT_EQ(terminal.Differences(screen, 25), Strings{});
}

TEST_F(RendererTest, ColoursChangeOnlyWhereTheyChangeAndOnlyTheirParts) {
  Frame(screen);
  screen.MoveCursor(13, 3);
  screen.WriteText("Send output to   ");
  screen.SetColours(ReverseColours);
  screen.WriteText("S");
  screen.SetColours(NormalColours);
  screen.WriteText("creen    ");
  screen.SetColours(ReverseColours);
  screen.WriteText("D");
  screen.SetColours(NormalColours);
  screen.WriteText("isk");
  std::string out = Frame(screen);
  // S and D each need one switch to black on grey and one back, so each control occurs twice. The
  // first text needs none because the pen starts out normal.
  EXPECT_EQ(Count(out, "\x1b[30;47m"), 2U);
  EXPECT_EQ(Count(out, "\x1b[37;40m"), 2U);
  // H is the final byte of the cursor position control, and counting it works because the text on
  // this row has no capital H.
  EXPECT_EQ(Count(out, "H"), 1U) << "one move to the start of the row, none after";
  EXPECT_EQ(terminal.Differences(screen, 25), Strings{});

  // The pen was left at 7 on 0, so going to 7 on 7 changes the background alone and 47 is sent
  // without 37.
  screen.SetColours(Colours{7, 7});  // the foreground alone stays
  screen.MoveCursor(14, 3);
  screen.WriteText("x");
  EXPECT_NE(Frame(screen).find("\x1b[47mx"), std::string::npos);
}

TEST_F(RendererTest, GeneralColoursUseTheSixteenColourForms) {
  Frame(screen);
  screen.SetColours(Colours{14, 1});
  screen.MoveCursor(1, 1);
  screen.WriteText("x");
  // Colours 8 to 15 use the bright codes from 90 on: foreground 14 gives 90 + (14 - 8) = 96.
  // Background 1 gives 40 + 1 = 41.
  EXPECT_NE(Frame(screen).find("\x1b[96;41mx"), std::string::npos);
  EXPECT_EQ(terminal.Differences(screen, 25), Strings{});
}

// The first frame after the window changed size erases the whole screen in
// the default colours (alacritty leaves grown rows in its palette's black
// after an ED from the home), then as at start where erasing is allowed;
// after a frame that keeps the size, as at start.
TEST_F(RendererTest, ResizePaintsEverythingAgainAfterAWholeClear) {
  screen = TitleLikeScreen();
  const std::string first = Frame(screen);
  EXPECT_EQ(first.find("\x1b[2J"), std::string::npos) << first;
  struct Size {
    int rows, columns;
    const char* clear;  // how the frame after the resize starts
  } const sizes[] = {{30, 100, "\x1b[r\x1b[H\x1b[?7l\x1b[0m\x1b[2J\x1b["},
                     {25, 80, "\x1b[r\x1b[H\x1b[?7l\x1b[0m\x1b[2J\x1b[30;47m\x1b[J"},
                     {24, 80, "\x1b[r\x1b[H\x1b[?7l\x1b[0m\x1b[2J\x1b[30;47m\x1b[J"}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    terminal.Resize(size.rows, size.columns);
    renderer.Invalidate(size.rows, size.columns);
    const std::string out = Frame(screen);
    EXPECT_TRUE(out.starts_with(std::string(kSyncBegin) + "\x1b[?25l" + size.clear)) << out;
    EXPECT_EQ(terminal.errors, Strings{});
    EXPECT_EQ(terminal.Differences(screen, std::min(size.rows, 25)), Strings{});
    EXPECT_EQ(terminal.OutsideNotDefault(), Strings{}) << "cleared below and to the right";
  }
  renderer.Invalidate(24, 80);  // the same size: someone else wrote to the terminal
  const std::string again = Frame(screen);
  EXPECT_EQ(again.find("\x1b[2J"), std::string::npos) << again;
  EXPECT_EQ(terminal.Differences(screen, 24), Strings{});
}

// In a window larger than the screen the cells around it show the
// terminal's own default colours on every screen, whatever its erases fill
// with: where the program erases in the background (xterm, and kitty, whose
// shifts bring in its defaults), where it does not and the terminal fills
// with its defaults (GNU screen), and where it does not though the terminal
// fills with the background (st). The same after the window grows.
TEST_F(RendererTest, CellsOutsideTheScreenKeepTheDefaultColours) {
  struct Mode {
    const char* name;
    bool erase;
    bool terminalFillsInBackground;
    bool linesInDefaultColours;
  } const modes[] = {{"xterm", true, true, false},
                     {"kitty", true, true, true},
                     {"GNU screen", false, false, false},
                     {"st", false, true, false}};
  Screen cleared;
  cleared.MoveCursor(5, 1);
  cleared.WriteText("\xd5" + std::string(77, '\xcd') + "\xb8");
  Screen rowEnd = cleared;
  rowEnd.MoveCursor(5, 10);
  rowEnd.WriteText(std::string(71, ' '));
  const Screen screens[] = {TitleLikeScreen(), cleared, ListingWindow(0), ListingWindow(22),
                            ListingWindow(44), rowEnd,  TitleLikeScreen()};
  for (const Mode& mode : modes) {
    for (bool grows : {false, true}) {
      SCOPED_TRACE(std::string(mode.name) + (grows ? ", growing from 80 x 25" : ", 100 x 30"));
      Renderer r(Traits(mode.erase));
      FakeTerminal t(FakeTerminal::Options{.rows = grows ? 25 : 30,
                                           .columns = grows ? 80 : 100,
                                           .eraseInBackground = mode.terminalFillsInBackground,
                                           .linesInDefaultColours = mode.linesInDefaultColours});
      r.Invalidate(grows ? 25 : 30, grows ? 80 : 100);
      for (std::size_t i = 0; i < std::size(screens); ++i) {
        if (grows && i == 2) {
          t.Resize(30, 100);
          r.Invalidate(30, 100);
        }
        std::string out;
        r.Render(screens[i], CursorShape::Hidden, out);
        t.Feed(out);
        EXPECT_EQ(t.errors, Strings{}) << "screen " << i;
        EXPECT_EQ(t.Differences(screens[i], 25), Strings{}) << "screen " << i;
        EXPECT_EQ(t.OutsideNotDefault(), Strings{}) << "screen " << i;
      }
    }
  }
}

TEST_F(RendererTest, AfterInvalidateTheCursorStateIsSentAgain) {
  Frame(screen, CursorShape::Underline);
  Frame(screen);
  // The renderer still believes the cursor is hidden and has the underline shape. Without
  // Invalidate an unchanged screen sends nothing, and the cursor would stay visible.
  terminal.Feed("\x1b[?25h\x1b[0 q");  // someone else had the terminal meanwhile
  renderer.Invalidate(25);
  Frame(screen);
  EXPECT_FALSE(terminal.cursorVisible);
  Frame(screen, CursorShape::Underline);
  EXPECT_EQ(terminal.cursorShape, 4);
  EXPECT_TRUE(terminal.cursorVisible);
}

TEST_F(RendererTest, BottomRightCellNeverScrollsEvenWithoutDeferredWrap) {
  for (int rows : {25, 24}) {
    // Such a terminal wraps as soon as column 80 is written instead of waiting for the next
    // character; on the last row that would scroll the whole picture.
    FakeTerminal old(FakeTerminal::Options{rows, 80, /*deferredWrap=*/false});
    Renderer fresh{TerminalTraits{}};
    fresh.Invalidate(rows);
    screen = TitleLikeScreen();  // row 25 is light grey and must be painted
    // A visible character in the last cell of the window makes sure that the renderer cannot leave
    // that cell out.
    screen.MoveCursor(rows, 80);
    screen.WriteText("x");
    std::string out;
    fresh.Render(screen, CursorShape::Hidden, out);
    old.Feed(out);
    EXPECT_EQ(old.Differences(screen, rows), Strings{});
    EXPECT_EQ(old.scrolls, 0);
  }
}

// Screens that call for each way of changing the terminal. The fake
// terminal, of each kind, must end up showing the model exactly; where
// erasing takes the background the named control must be among the bytes,
// and where it does not, no erase may be.
TEST_F(RendererTest, EachStrategyShowsTheModelExactlyWithAndWithoutErasing) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> before;
    std::function<void(Screen&)> after;
    const char* control;  // the one the change calls for where erasing works
  };
  auto text = [](int row, int column, const std::string& what) {
    return [=](Screen& s) {
      s.MoveCursor(row, column);
      s.WriteText(what);
    };
  };
  const std::string line(78, 'W');
  const Case cases[] = {
      {"the end of a row blanked", text(5, 1, line), text(5, 10, std::string(71, ' ')), "EL"},
      {"the middle of a row blanked", text(5, 1, line), text(5, 10, std::string(50, ' ')), "ECH"},
      {"the lower rows blanked",
       [&text, &line](Screen& s) {
         for (int row = 3; row <= 24; ++row) text(row, 1, line)(s);
       },
       [&text](Screen& s) {
         for (int row = 3; row <= 24; ++row) text(row, 1, std::string(80, ' '))(s);
       },
       "ED"},
      {"a new background everywhere", [](Screen& s) { s = TitleLikeScreen(); },
       [](Screen& s) {
         s.SetColours(NormalColours);
         s.ClearScreen();
         s.MoveCursor(5, 1);
         s.WriteText("\xd5" + std::string(77, '\xcd') + "\xb8");
       },
       "ED"},
      {"the listing's rows five lower", [](Screen& s) { s = ListingWindow(0); },
       [](Screen& s) { s = ListingWindow(22); }, "IL"},
      {"rows moved up", [](Screen& s) { s = ListingWindow(30); },
       [](Screen& s) { s = ListingWindow(39); }, "DL"},
  };
  for (const Case& c : cases) {
    for (const TerminalKind& kind : kTerminalKinds) {
      SCOPED_TRACE(std::string(c.name) + ", " + kind.name);
      const bool erase = kind.erase;
      Renderer renderer(Traits(erase));
      FakeTerminal fake(kind.options);
      Screen s;
      c.before(s);
      std::string out;
      renderer.Render(s, CursorShape::Hidden, out);
      fake.Feed(out);
      fake.used.clear();
      c.after(s);
      out.clear();
      renderer.Render(s, CursorShape::Hidden, out);
      fake.Feed(out);
      EXPECT_EQ(fake.errors, Strings{});
      EXPECT_EQ(fake.Differences(s, 25), Strings{});
      EXPECT_EQ(fake.scrolls, 0);
      if (erase) {
        EXPECT_GT(fake.used[c.control], 0) << out;
      } else {
        EXPECT_EQ(fake.used["EL"] + fake.used["ECH"] + fake.used["ED"], 0) << out;
      }
    }
  }
}

// Between two listing screens every row shares one letter position with the
// row 27 lines on, so shifting the rows down by five and writing only the
// letters that differ beats repainting the rows where they stand. The five
// lines brought in show nothing known (kitty fills them with its own
// colours, xterm with the pen's): each is blanked by one EL in the pen.
TEST_F(RendererTest, ListingScreensShiftRowsDownByFive) {
  for (const TerminalKind& kind : kTerminalKinds) {
    if (!kind.erase) continue;
    SCOPED_TRACE(kind.name);
    Renderer r{TerminalTraits{}};
    FakeTerminal t(kind.options);
    auto frame = [&](const Screen& shown) {
      std::string out;
      r.Render(shown, CursorShape::Hidden, out);
      t.used.clear();
      t.Feed(out);
      return out;
    };
    frame(ListingWindow(0));
    std::string out = frame(ListingWindow(22));
    EXPECT_NE(out.find("\x1b[;22r\x1b[5L\r\x1b[K"), std::string::npos) << out;
    EXPECT_EQ(t.used["EL"], 5) << out;
    EXPECT_EQ(t.Differences(ListingWindow(22), 25), Strings{});
    std::string next = frame(ListingWindow(44));
    EXPECT_EQ(next.find("r"), std::string::npos) << "the region stays set from the frame before";
    EXPECT_NE(next.find("\x1b[5L"), std::string::npos);
    EXPECT_EQ(t.used["EL"], 5) << next;
    EXPECT_EQ(t.Differences(ListingWindow(44), 25), Strings{});
  }
}

// The frames of a whole session (title, work screen, digits, the screen
// listing's 17 pages, closing notice) under each TERM the program meets, on
// each kind of terminal that TERM may stand for: every frame shown exactly.
// kitty under any TERM brings in shifted lines in its own colours.
TEST_F(RendererTest, RecordedSessionShowsExactlyUnderEveryTerm) {
  const std::vector<testing::Frame> frames = testing::RecordSession();
  const char* const saved = std::getenv("TERM");
  const std::string term = saved != nullptr ? saved : "";
  for (const char* name : {"xterm-256color", "xterm-kitty", "linux", "tmux-256color", "screen"}) {
    setenv("TERM", name, 1);
    TerminalTraits traits = SettingsFromEnvironment().traits;
    traits.charset = Charset::Utf8;
    for (const TerminalKind& kind : kTerminalKinds) {
      if (kind.erase != traits.erase) continue;
      SCOPED_TRACE(std::string("TERM=") + name + " on " + kind.name);
      const std::vector<std::string> bytes = testing::RenderFrames(frames, traits);
      FakeTerminal fake(kind.options);
      for (std::size_t i = 0; i < frames.size(); ++i) {
        fake.Feed(bytes[i]);
        ASSERT_EQ(fake.errors, Strings{}) << frames[i].label;
        ASSERT_EQ(fake.Differences(frames[i].screen, kScreenRows), Strings{}) << frames[i].label;
        ASSERT_EQ(fake.scrolls, 0) << frames[i].label;
      }
    }
  }
  if (saved != nullptr) {
    setenv("TERM", term.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

// A shift's bytes leave the terminal showing every cell as the shifted
// picture knows it, in the pen and on the cursor row the picture holds,
// whatever the lines brought in are filled with; in the default colours,
// those lines are coloured nowhere, not even past the screen's right edge.
TEST_F(RendererTest, ShiftsLeaveThePictureAsTheTerminalShowsIt) {
  struct Step {
    RowShift shift;
    Pen pen;        // before the shift
    int cursorRow;  // before the shift
  };
  const std::vector<Step> steps{{{1, 22, 5}, {7, 1}, 1},
                                {{1, 22, -3}, {0, 7}, 9},
                                {{4, 25, 2}, {7, 0}, 4},
                                {{4, 25, -21}, {3, 4}, 4},
                                {{2, 24, -4}, {}, 2}};
  struct Mode {
    const char* name;
    FakeTerminal::Options options;
    bool defaultColours;
  } const modes[] = {
      {"erasing in the background", {}, false},
      {"bringing lines in in its own colours", {.linesInDefaultColours = true}, false},
      {"erasing in its own colours", Erasing(false), false},
      {"wider, in the default colours", {.rows = 30, .columns = 100}, true},
      {"wider, bringing lines in in its own colours",
       {.rows = 30, .columns = 100, .linesInDefaultColours = true},
       true},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    FakeTerminal fake(mode.options);
    Picture picture;
    std::string setup = "\x1b[0m\x1b[2J\x1b[?7l";  // outside the screen: default blanks
    for (int row = 1; row <= 25; ++row) {
      const Pen pen{static_cast<std::int8_t>(row % 8), static_cast<std::int8_t>(row * 3 % 8)};
      sequences::AppendCursorPosition(setup, row, 1);
      sequences::AppendPenChange(setup, Pen{}, pen, true);
      for (int column = 1; column <= 80; ++column) {
        const auto character = static_cast<std::uint8_t>('a' + (row * 7 + column) % 26);
        setup.push_back(static_cast<char>(character));
        picture.At(row, column) = ShownCell{character, pen.foreground, pen.background};
      }
    }
    fake.Feed(setup);
    for (const Step& step : steps) {
      const RowShift& shift = step.shift;
      SCOPED_TRACE(std::to_string(shift.lines) + " lines in rows " + std::to_string(shift.top) +
                   " to " + std::to_string(shift.bottom));
      std::string before = "\x1b[0m";
      sequences::AppendPenChange(before, Pen{}, step.pen);
      sequences::AppendCursorPosition(before, step.cursorRow, 1);
      fake.Feed(before);
      picture.pen = step.pen;
      picture.cursorRow = step.cursorRow;
      picture.cursorColumn = 1;
      std::string out;
      SendShift(shift, picture, mode.defaultColours, out);
      fake.Feed(out);
      EXPECT_EQ(fake.errors, Strings{}) << out;
      EXPECT_EQ(fake.CursorRow(), picture.cursorRow) << out;
      Strings wrong;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          const ShownCell& cell = picture.At(row, column);
          const FakeTerminal::Shown& shown = fake.At(row, column);
          if (cell.background < 0 && !mode.defaultColours) continue;  // not known
          if (shown.character != cell.character || shown.background != cell.background ||
              (cell.foreground >= 0 && shown.foreground != cell.foreground)) {
            wrong.push_back(std::to_string(row) + "," + std::to_string(column));
          }
        }
      }
      EXPECT_EQ(wrong, Strings{}) << out;
      if (mode.defaultColours) {
        EXPECT_EQ(fake.OutsideNotDefault(), Strings{}) << out;
      }
      const int column = fake.CursorColumn();
      fake.Feed("Z");
      const FakeTerminal::Shown written{'Z', picture.pen.foreground, picture.pen.background};
      EXPECT_EQ(fake.At(picture.cursorRow, column), written) << out;
      picture.At(picture.cursorRow, column) =
          ShownCell{'Z', picture.pen.foreground, picture.pen.background};
    }
  }
}

// The shifts kept are the best few asked for, best first: asking for fewer
// keeps a prefix of the longer list, and asking for none finds none.
TEST_F(RendererTest, PromisingShiftsKeepsTheBestOfAsManyAsAskedFor) {
  PaintTarget target(Charset::Utf8);
  target.Update(ListingWindow(22), kScreenRows, std::nullopt);
  Picture picture;
  const Screen shown = ListingWindow(0);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = shown.At(row, column);
      picture.At(row, column) =
          ShownCell{cell.character, static_cast<std::int8_t>(cell.colours.foreground),
                    static_cast<std::int8_t>(cell.colours.background)};
    }
  }
  const std::vector<RowShift> three = PromisingShifts(target, picture, lexiphon::Erasing{}, 3);
  ASSERT_EQ(three.size(), 3U);
  EXPECT_EQ(three[0].lines, 5) << "the listing's rows five lower";
  for (std::size_t count : {0U, 1U, 2U}) {
    const std::vector<RowShift> fewer =
        PromisingShifts(target, picture, lexiphon::Erasing{}, count);
    ASSERT_EQ(fewer.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(std::tie(fewer[i].top, fewer[i].bottom, fewer[i].lines),
                std::tie(three[i].top, three[i].bottom, three[i].lines));
    }
  }
}

// The trace names each way of each frame with its least, and its cost where
// it was painted; the chosen one is marked and its cost is what was sent.
TEST_F(RendererTest, TheTraceListsEachWayWithItsLeastAndCost) {
  std::string trace;
  renderer.TraceInto(&trace);
  Frame(ListingWindow(0));
  const std::string first = std::exchange(trace, "");
  EXPECT_TRUE(first.starts_with("frame 1:\n  all after a clear")) << first;
  EXPECT_EQ(Count(first, "  chosen"), 1U) << first;
  const std::string out = Frame(ListingWindow(22));
  const std::size_t sent = out.size() - kSyncBegin.size() - kSyncEnd.size();
  EXPECT_TRUE(trace.starts_with("frame 2:\n  as it stands ")) << trace;
  const std::size_t shift = trace.find("  rows 1-22 down 5 ");
  ASSERT_NE(shift, std::string::npos) << trace;
  const std::string line = trace.substr(shift, trace.find('\n', shift) - shift);
  EXPECT_NE(line.find(" least "), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with("  cost " + std::to_string(sent) + "  chosen")) << line;
  EXPECT_NE(trace.find("not painted, the bound over " + std::to_string(sent)), std::string::npos)
      << trace;
  EXPECT_EQ(Count(trace, "  chosen"), 1U) << trace;
}

TEST_F(RendererTest, RowStartsRewriteTheFirstCellsInsteadOfMoving) {
  Frame(ListingWindow(0));
  Screen next = ListingWindow(0);
  next.MoveCursor(7, 63);
  next.WriteText("X");
  next.MoveCursor(8, 3);
  next.WriteText("Y");
  std::string out = Frame(next);
  // After the X the cursor is in row 7. LF, CR and two rewritten cells reach row 8, column 3 in 4
  // bytes, where the direct control ESC [8;3H takes 6.
  EXPECT_NE(out.find("X\n\r" + ListingLine(7).substr(0, 2) + "Y"), std::string::npos) << out;
}

// Rows painted from the right end start with a line feed that keeps the
// column, unless the terminal's driver turns it into CR LF (the keyboard is
// a pipe, so its output processing stays on).
TEST_F(RendererTest, LineFeedsKeepTheColumnOnlyWhereTheDriverLetsThem) {
  for (bool returns : {false, true}) {
    SCOPED_TRACE(returns ? "line feeds return" : "line feeds keep the column");
    Renderer r{TerminalTraits{}};
    // The renderer and the terminal must be given the same setting, since the renderer cannot find
    // out from its own output how the driver treats a line feed.
    r.SetLineFeedReturns(returns);
    FakeTerminal::Options options;
    options.lineFeedReturns = returns;
    FakeTerminal t(options);
    std::string all;
    for (int first : {0, 22, 44, 66}) {
      std::string out;
      r.Render(ListingWindow(first), CursorShape::Hidden, out);
      t.Feed(out);
      all += out;
      EXPECT_EQ(t.Differences(ListingWindow(first), 25), Strings{});
    }
    // LF followed by backspace continues one column to the left on the next row. Where LF also
    // returns, the cursor would be in column 1 and the pair useless, so it must not occur in any
    // of the four frames.
    EXPECT_EQ(all.find("\n\b") != std::string::npos, !returns);
  }
}

// A visible cursor over a blank that an erase left may be drawn in the
// terminal's own foreground; that cell is written in the program's.
TEST_F(RendererTest, CursorCellKeepsTheProgramsForegroundAfterAnErase) {
  Frame(screen);  // the first paint erases every cell
  screen.MoveCursor(13, 20);
  std::string out = Frame(screen, CursorShape::Underline);
  // The model's cell did not change between the two frames, so comparing cells alone would leave
  // it unwritten; the visible cursor is what makes it needed.
  EXPECT_EQ(terminal.At(13, 20).foreground, 7) << out;
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.Differences(screen, 25), Strings{});
}

TEST_F(RendererTest, OnlyLargeFramesAreSynchronizedAndNeverWhereItIsNotUnderstood) {
  Frame(screen);
  screen.MoveCursor(2, 2);
  screen.WriteText("x");
  EXPECT_FALSE(Frame(screen).starts_with(kSyncBegin));
  std::string large = Frame(ListingWindow(0));
  // Begin and end have to be the outermost bytes. A control sent before the begin would show
  // early, and a missing end would leave the display held back.
  EXPECT_TRUE(large.starts_with(kSyncBegin));
  EXPECT_TRUE(large.ends_with(kSyncEnd));
  EXPECT_FALSE(terminal.synchronized);

  TerminalTraits plain;
  plain.synchronize = false;
  // This local renderer hides the fixture's. Its first frame is large, so only the trait can be
  // the reason that no begin is sent.
  Renderer renderer(plain);
  std::string out;
  renderer.Render(ListingWindow(0), CursorShape::Hidden, out);
  EXPECT_EQ(out.find(kSyncBegin), std::string::npos);
}

// Each cursor move is priced at exactly the bytes it sends, and it lands
// where it should, scrolls nothing and leaves what rewritten cells show.
TEST_F(RendererTest, EveryCursorMoveCostsWhatItSendsAndLandsRight) {
  const Screen listing = ListingWindow(0);
  PaintTarget target(Charset::Utf8);
  target.Update(listing, 25, std::nullopt);
  std::mt19937 random(7);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int trial = 0; trial < 2000; ++trial) {
    FakeTerminal fake;
    fake.Feed("\x1b[0;37;40m\x1b[?7l");
    Picture picture;
    for (int row = 1; row <= 25; ++row) {
      fake.Feed("\x1b[" + std::to_string(row) + "H" + listing.RowText(row));
      for (int column = 1; column <= 80; ++column) {
        picture.At(row, column) = ShownCell{listing.At(row, column).character, 7, 0};
      }
    }
    picture.pen = Pen{7, 0};
    if (pick(0, 1)) {
      picture.pen = Pen{0, 7};
      fake.Feed("\x1b[30;47m");
    }
    if (pick(0, 1)) {
      picture.regionTop = 1;
      picture.regionBottom = pick(2, 24);
      fake.Feed("\x1b[;" + std::to_string(picture.regionBottom) + "r");
    }
    picture.cursorRow = pick(1, 25);
    picture.cursorColumn = pick(0, 80);  // 0: somewhere on the row
    int column = picture.cursorColumn == kColumnUnknown ? pick(1, 80) : picture.cursorColumn;
    fake.Feed("\x1b[" + std::to_string(picture.cursorRow) + ";" + std::to_string(column) + "H");

    int row = pick(1, 25);
    column = pick(1, 80);
    CursorMove move = CheapestMove(target, picture, row, column);
    std::string out;
    SendMove(move, target, picture, out);
    fake.Feed(out);
    ASSERT_EQ(move.cost, out.size()) << out;
    ASSERT_EQ(fake.CursorRow(), row) << out;
    ASSERT_EQ(fake.CursorColumn(), column) << out;
    ASSERT_EQ(fake.scrolls, 0) << out;
    ASSERT_EQ(fake.errors, Strings{});
    ASSERT_EQ(fake.Differences(listing, 25), Strings{}) << out;
  }
}

TEST_F(RendererTest, RandomEditsAlwaysLeaveTheTerminalShowingTheModel) {
  struct Geometry {
    int rows, columns, visible;
    bool deferredWrap;
    bool linesKeepColumn;
    bool lineFeedReturns;
  } const geometries[] = {{25, 80, 25, true, false, false},
                          {24, 80, 24, false, true, false},
                          {30, 100, 25, false, false, true}};
  for (const TerminalKind& kind : kTerminalKinds) {
    const bool erase = kind.erase;
    std::map<std::string, int> used;
    for (const Geometry& g : geometries) {
      SCOPED_TRACE(std::to_string(g.rows) + " rows, " + kind.name);
      std::mt19937 random(2024);
      auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
      };
      Renderer r(Traits(erase));
      r.SetLineFeedReturns(g.lineFeedReturns);
      r.Invalidate(g.rows, g.columns);
      FakeTerminal::Options options = kind.options;
      options.rows = g.rows;
      options.columns = g.columns;
      options.deferredWrap = g.deferredWrap;
      options.linesKeepColumn = g.linesKeepColumn;
      options.lineFeedReturns = g.lineFeedReturns;
      FakeTerminal t(options);
      Screen s;
      int listingLine = 0;
      for (int frame = 0; frame < 200; ++frame) {
        for (int edit = pick(1, 6); edit > 0; --edit) {
          int what = pick(0, 24);
          if (what == 0) {
            s.ClearScreen();
          } else if (what < 4) {
            s.SetColours(Colours{static_cast<std::uint8_t>(pick(0, 1) * 7),
                                 static_cast<std::uint8_t>(pick(0, 1) * 7)});
          } else if (what < 6) {
            s.MoveCursor(24, pick(1, 80));
            for (int n = pick(1, 8); n > 0; --n) s.LineEnd();  // scrolls rows 1 to 24
          } else if (what < 8) {
            // A window on a listing that moves either way, by whole screens or less.
            listingLine = std::max(0, listingLine + pick(-30, 30));
            Screen window = ListingWindow(listingLine);
            for (int row = 1; row <= 22; ++row) {
              s.MoveCursor(row, 1);
              s.WriteText(window.RowText(row));
            }
          } else if (what < 10) {
            s.MoveCursor(pick(1, 24), pick(1, 80));
            s.WriteText(std::string(static_cast<std::size_t>(pick(1, 80)), ' '));
          } else {
            s.MoveCursor(pick(1, 24), pick(1, 80));
            std::string text(static_cast<std::size_t>(pick(0, 30)), ' ');
            for (char& c : text) c = static_cast<char>(pick(0, 3) == 0 ? ' ' : pick(32, 255));
            s.WriteText(text);
          }
        }
        std::string out;
        r.Render(s, frame % 7 == 0 ? CursorShape::Underline : CursorShape::Hidden, out);
        t.Feed(out);
        ASSERT_EQ(t.errors, Strings{}) << "frame " << frame;
        ASSERT_EQ(t.Differences(s, g.visible), Strings{}) << "frame " << frame;
        ASSERT_EQ(t.OutsideNotDefault(), Strings{}) << "frame " << frame;
        ASSERT_EQ(t.scrolls, 0) << "frame " << frame;
        ASSERT_FALSE(t.synchronized) << "frame " << frame;
      }
      for (const auto& [name, count] : t.used) used[name] += count;
    }
    if (erase) {
      for (const char* control : {"ECH", "EL", "ED", "IL", "DL", "DECSTBM", "VPA", "CHA", "CUF",
                                  "CUB", "BS", "CR", "LF"}) {
        EXPECT_GT(used[control], 0) << control << " never came up";
      }
    } else {
      EXPECT_EQ(used["ECH"] + used["EL"], 0);
      EXPECT_EQ(used["ED"], 3) << "only the clear of each first paint";
      EXPECT_GT(used["IL"] + used["DL"], 0);
    }
  }
}

// The search leaves a way unpainted when its least cost cannot beat the best
// so far: that least must never exceed what the painter then sends, or a
// cheaper frame is lost. Pairs of screens from random edits and listing
// windows, over pictures with any pen, cursor and unknown cells.
TEST_F(RendererTest, LeastToPaintNeverExceedsWhatThePainterSends) {
  std::mt19937 random(99);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto colour = [&] {
    return static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 15) : 7 * pick(0, 1));
  };
  Screen before = ListingWindow(0);
  for (int trial = 0; trial < 600; ++trial) {
    // Windows a few lines apart differ in a few letters of each word.
    if (trial % 2 == 0) before = ListingWindow(pick(10, 40));
    Screen after = trial % 2 == 0 ? ListingWindow(pick(0, 50)) : before;
    for (int edit = pick(0, trial % 2 == 0 ? 1 : 5); edit > 0; --edit) {
      after.SetColours(Colours{colour(), static_cast<std::uint8_t>(colour() & 7)});
      after.MoveCursor(pick(1, 25), pick(1, 80));
      std::string text(static_cast<std::size_t>(pick(1, 40)), ' ');
      for (char& c : text) c = static_cast<char>(pick(0, 2) == 0 ? ' ' : pick(33, 255));
      after.WriteText(text);
    }
    Picture picture;
    const int unknownFrom = pick(1, 40);  // rows from here on show nothing known
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = before.At(row, column);
        if (row < unknownFrom) {
          picture.At(row, column) =
              ShownCell{cell.character, static_cast<std::int8_t>(cell.colours.foreground),
                        static_cast<std::int8_t>(cell.colours.background)};
        }
      }
    }
    picture.pen = Pen{static_cast<std::int8_t>(colour()), static_cast<std::int8_t>(colour() & 7)};
    picture.cursorRow = pick(1, kScreenRows);
    picture.cursorColumn = pick(kColumnUnknown, kScreenColumns);
    picture.lineFeedReturns = pick(0, 1) == 1;
    std::optional<CursorSpot> spot;
    if (pick(0, 2) == 0) spot = CursorSpot{pick(1, kScreenRows), pick(1, kScreenColumns)};
    for (bool erase : {true, false}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + (erase ? ", erasing" : ""));
      PaintTarget target(Charset::Utf8);
      target.Update(after, kScreenRows, spot);
      const lexiphon::Erasing erasing{erase, erase, erase};
      EXPECT_LE(target.LeastToPaint(picture, erasing),
                PlanPaint(target, picture, erasing, spot).cost);
    }
    before = after;
  }
}

TEST_F(RendererTest, CursorShowsOnlyWhileTheLineEntryWaits) {
  Frame(screen);
  screen.MoveCursor(13, 50);
  std::string out = Frame(screen, CursorShape::Underline);
  // ESC [4 q selects a steady underline. The tests look for a blank followed by q to recognise
  // this control with any shape number.
  EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.CursorRow(), 13);
  EXPECT_EQ(terminal.CursorColumn(), 50);

  screen.MoveCursor(13, 51);
  out = Frame(screen, CursorShape::Underline);
  EXPECT_EQ(out.find(" q"), std::string::npos) << "the shape is sent only when it changes";
  EXPECT_EQ(terminal.CursorColumn(), 51);

  Frame(screen, CursorShape::HalfBlock);
  // The control has no half block, so HalfBlock appears as shape 2, the steady block.
  EXPECT_EQ(terminal.cursorShape, 2);
  EXPECT_TRUE(terminal.cursorVisible);

  Frame(screen, CursorShape::Hidden);
  EXPECT_FALSE(terminal.cursorVisible);
}

TEST_F(RendererTest, VisibleCursorIsHiddenWhileCellsAreDrawn) {
  Frame(screen);
  screen.MoveCursor(13, 3);
  Frame(screen, CursorShape::Underline);
  screen.WriteText("abc");
  std::string out = Frame(screen, CursorShape::Underline);
  std::size_t hide = out.find("\x1b[?25l");
  ASSERT_NE(hide, std::string::npos);
  // Hiding comes before the text and showing after it, so the cursor is not seen running along
  // while cells are written. Three characters from column 3 leave it in column 6.
  EXPECT_LT(hide, out.find("abc"));
  EXPECT_GT(out.find("\x1b[?25h"), out.find("abc"));
  EXPECT_EQ(terminal.CursorColumn(), 6);
}

TEST_F(RendererTest, LinuxConsoleShapes) {
  // The Linux console sets its cursor with ESC [? n c instead: 2 for an underline, 4 for a lower
  // half block and 0 for its default, which Restore has to send.
  Renderer console{TerminalTraits{Charset::Utf8, CursorStyle::LinuxConsole}};
  std::string out;
  console.Render(screen, CursorShape::Underline, out);
  EXPECT_NE(out.find("\x1b[?2c"), std::string::npos);
  out.clear();
  console.Render(screen, CursorShape::HalfBlock, out);
  EXPECT_NE(out.find("\x1b[?4c"), std::string::npos);
  out.clear();
  console.Restore(out);
  EXPECT_NE(out.find("\x1b[?0c"), std::string::npos);
}

TEST_F(RendererTest, RestoreHandsTheTerminalBack) {
  Frame(ListingWindow(0), CursorShape::Underline);
  Screen last = ListingWindow(22);  // leaves a scrolling region set
  last.MoveCursor(6, 1);
  Frame(last);
  std::string out;
  renderer.Restore(out);
  terminal.Feed(out);
  EXPECT_NE(out.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0 q"), std::string::npos) << "the shape was changed";
  EXPECT_NE(out.find("\x1b[r"), std::string::npos) << "no scrolling region";
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_TRUE(terminal.wrap);
  EXPECT_FALSE(terminal.synchronized);
  // Resetting the region moves the cursor home, so Restore must place it again to leave it where
  // the program had it.
  EXPECT_EQ(terminal.CursorRow(), 6);
  EXPECT_EQ(terminal.CursorColumn(), 1);
  EXPECT_EQ(terminal.Differences(last, 25), Strings{}) << "nothing cleared";
  // Row 22 was the bottom of the listing's region. Were it still set, this line feed would scroll;
  // now it simply moves down to row 23.
  terminal.Feed("\x1b[22;1H\n");
  EXPECT_EQ(terminal.scrolls, 0) << "a line feed on row 22 no longer scrolls";
}

TEST_F(RendererTest, RestoreWritesTheCellUnderTheCursorThatAnEraseLeft) {
  Frame(screen);  // every cell erased, none written
  screen.MoveCursor(6, 1);
  Frame(screen);
  std::string out;
  renderer.Restore(out);
  terminal.Feed(out);
  // The cursor was hidden in both frames, so the cell was still unwritten until now. Writing the
  // blank moves the cursor on to column 2, and Restore must bring it back to column 1.
  EXPECT_EQ(terminal.At(6, 1), (FakeTerminal::Shown{U' ', 7, 0})) << out;
  EXPECT_EQ(terminal.CursorRow(), 6);
  EXPECT_EQ(terminal.CursorColumn(), 1);
}

TEST_F(RendererTest, RestoreLeavesAnUnchangedShapeAlone) {
  Frame(screen);
  std::string out;
  renderer.Restore(out);
  // Without a visible cursor no shape was sent, so the user's own setting is still in force and a
  // reset would override it.
  EXPECT_EQ(out.find(" q"), std::string::npos);
}

TEST_F(RendererTest, BellGoesWithTheNextFrame) {
  Frame(screen);
  renderer.RingBell();
  // RingBell only notes the request. The next frame carries the bell even though no cell changed,
  // and the one after it is empty again.
  EXPECT_EQ(Frame(screen), "\a");
  EXPECT_EQ(Frame(screen), "");
  EXPECT_EQ(terminal.bells, 1);
}

TEST_F(RendererTest, AsciiTerminalGetsAUsableFrame) {
  Renderer ascii{TerminalTraits{Charset::Ascii, CursorStyle::Xterm}};
  screen = TitleLikeScreen();
  std::string out;
  ascii.Render(screen, CursorShape::Hidden, out);
  // Corners become plus signs, double lines equal signs and sides vertical bars, one character per
  // cell, so the frame keeps its 78 columns.
  EXPECT_NE(out.find("+" + std::string(76, '=') + "+"), std::string::npos);
  EXPECT_NE(out.find("|"), std::string::npos);
  for (unsigned char c : out) EXPECT_LT(c, 0x80);
}

TEST_F(RendererTest, NoticeFitsTheNarrowWindowAndTheNextFrameRepaints) {
  Frame(screen);
  std::string out;
  renderer.RenderNotice("Please enlarge the window.", 10, out);
  // A width of 10 leaves room for 9 characters, so the text is cut after Please en and the last
  // column stays free.
  EXPECT_NE(out.find("Please en"), std::string::npos);
  EXPECT_EQ(out.find("Please enl"), std::string::npos);
  FakeTerminal grown;
  grown.Feed(out);
  out.clear();
  // The new terminal has seen the notice but not the first frame, so this passes only if the
  // renderer dropped all it remembered, here without a call to Invalidate.
  renderer.Render(screen, CursorShape::Hidden, out);
  grown.Feed(out);
  EXPECT_EQ(grown.Differences(screen, 25), Strings{});
}

}  // namespace
}  // namespace lexiphon
