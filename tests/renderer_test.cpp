#include "console/tty/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace lexiphon {
namespace {

// A terminal that understands exactly the sequences the renderer may send
// and fails the test on any other. It keeps cells with their colours, the
// cursor, line wrapping (with or without the deferred wrap of xterm), and
// counts scrolls and bells.
class FakeTerminal {
 public:
  FakeTerminal(int rows, int columns, bool deferredWrap = true)
      : rows_(rows),
        columns_(columns),
        deferredWrap_(deferredWrap),
        cells_(static_cast<std::size_t>(rows * columns), Shown{U'#', 5, 5}) {}

  struct Shown {
    char32_t character;
    int foreground;  // -1: the terminal's default
    int background;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }

  const Shown& At(int row, int column) const { return cells_[Index(row - 1, column - 1)]; }
  int CursorRow() const { return row_ + 1; }
  int CursorColumn() const { return column_ + 1; }

  // The model's rows 1 to `rows` as the terminal shows them.
  void ExpectShows(const Screen& screen, int rows) const {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = screen.At(r, c);
        Shown expected{Cp437ToUnicode(cell.character), cell.colours.foreground,
                       cell.colours.background};
        ASSERT_EQ(At(r, c), expected) << "row " << r << " column " << c;
      }
    }
  }

  int scrolls = 0;
  int bells = 0;
  bool cursorVisible = true;
  bool synchronized = false;
  bool wrap = true;
  int cursorShape = 0;   // DECSCUSR parameter
  int linuxCursor = -1;  // CSI ? n c parameter

 private:
  int Index(int row, int column) const { return row * columns_ + column; }

  std::size_t Step(std::string_view b, std::size_t i) {
    auto c = static_cast<unsigned char>(b[i]);
    if (c == 0x1b) return Sequence(b, i);
    if (c == '\r') {
      column_ = 0;
      pendingWrap_ = false;
    } else if (c == '\n') {
      LineFeed();
    } else if (c == '\a') {
      ++bells;
    } else if (c < 0x20) {
      ADD_FAILURE() << "control byte " << int{c};
    } else {
      return Character(b, i);
    }
    return i + 1;
  }

  void LineFeed() {
    pendingWrap_ = false;
    if (row_ == rows_ - 1) {
      ++scrolls;
    } else {
      ++row_;
    }
  }

  std::size_t Character(std::string_view b, std::size_t i) {
    auto lead = static_cast<unsigned char>(b[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (b[i + k] & 0x3F);
    Put(code);
    return i + length;
  }

  void Put(char32_t code) {
    if (pendingWrap_) {
      column_ = 0;
      LineFeed();
    }
    cells_[Index(row_, column_)] = Shown{code, foreground_, background_};
    if (column_ < columns_ - 1) {
      ++column_;
    } else if (wrap && deferredWrap_) {
      pendingWrap_ = true;
    } else if (wrap) {  // an old terminal wraps at once
      column_ = 0;
      LineFeed();
    }
  }

  std::size_t Sequence(std::string_view b, std::size_t i) {
    EXPECT_LT(i + 1, b.size());
    EXPECT_EQ(b[i + 1], '[') << "only CSI sequences are expected";
    std::size_t k = i + 2;
    bool isPrivate = b[k] == '?';
    if (isPrivate) ++k;
    std::vector<int> p;
    int value = -1;
    while (std::isdigit(static_cast<unsigned char>(b[k])) || b[k] == ';') {
      if (b[k] == ';') {
        p.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (b[k] - '0');
      }
      ++k;
    }
    if (value >= 0 || !p.empty()) p.push_back(value);
    bool space = b[k] == ' ';
    if (space) ++k;
    Control(isPrivate, space, p, b[k]);
    return k + 1;
  }

  static int Param(const std::vector<int>& p, std::size_t n, int fallback) {
    return n < p.size() && p[n] >= 0 ? p[n] : fallback;
  }

  void Control(bool isPrivate, bool space, const std::vector<int>& p, char final) {
    if (space && final == 'q') {
      cursorShape = Param(p, 0, 0);
    } else if (isPrivate && (final == 'h' || final == 'l')) {
      bool on = final == 'h';
      int mode = Param(p, 0, 0);
      if (mode == 25)
        cursorVisible = on;
      else if (mode == 2026)
        synchronized = on;
      else if (mode == 7)
        wrap = on;
      else
        ADD_FAILURE() << "private mode " << mode;
    } else if (isPrivate && final == 'c') {
      linuxCursor = Param(p, 0, 0);
    } else if (final == 'H') {
      row_ = std::min(Param(p, 0, 1), rows_) - 1;
      column_ = std::min(Param(p, 1, 1), columns_) - 1;
      pendingWrap_ = false;
    } else if (final == 'C') {
      column_ = std::min(column_ + Param(p, 0, 1), columns_ - 1);
      pendingWrap_ = false;
    } else if (final == 'J' && Param(p, 0, 0) == 2) {
      std::fill(cells_.begin(), cells_.end(), Shown{U' ', foreground_, background_});
    } else if (final == 'r') {
      row_ = column_ = 0;
      pendingWrap_ = false;
    } else if (final == 'm') {
      Colour(p);
    } else {
      ADD_FAILURE() << "unexpected sequence ending in " << final;
    }
  }

  void Colour(const std::vector<int>& p) {
    for (int v : p.empty() ? std::vector<int>{0} : p) {
      if (v <= 0)
        foreground_ = background_ = -1;
      else if (v >= 30 && v <= 37)
        foreground_ = v - 30;
      else if (v >= 90 && v <= 97)
        foreground_ = v - 90 + 8;
      else if (v >= 40 && v <= 47)
        background_ = v - 40;
      else
        ADD_FAILURE() << "SGR " << v;
    }
  }

  int rows_;
  int columns_;
  bool deferredWrap_;
  std::vector<Shown> cells_;
  int row_ = 7;
  int column_ = 11;
  bool pendingWrap_ = false;
  int foreground_ = -1;
  int background_ = -1;
};

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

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
  screen.SetColours(ReverseColours);
  screen.ClearScreen();
  screen.MoveCursor(2, 2);
  screen.WriteText("\xd5" + std::string(76, '\xcd') + "\xb8");
  for (int row = 3; row <= 22; ++row) {
    screen.MoveCursor(row, 2);
    screen.WriteText("\xb3");
    screen.MoveCursor(row, 79);
    screen.WriteText("\xb3");
  }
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

std::size_t Utf8BytesOfAllCells(const Screen& screen, int rows) {
  std::size_t bytes = 0;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      bytes += Glyph(screen.At(r, c).character, Charset::Utf8).size();
    }
  }
  return bytes;
}

class RendererTest : public ::testing::Test {
 protected:
  std::string Frame(const Screen& screen, CursorShape cursor = CursorShape::Hidden) {
    std::string out;
    renderer.Render(screen, cursor, out);
    terminal.Feed(out);
    return out;
  }

  Renderer renderer{TerminalTraits{}};
  FakeTerminal terminal{25, 80};
  Screen screen;
};

TEST_F(RendererTest, FirstFrameClearsAndPaintsEveryCell) {
  std::string out = Frame(screen);
  EXPECT_TRUE(out.starts_with(kSyncBegin));
  EXPECT_TRUE(out.ends_with(kSyncEnd));
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;37;40m"), std::string::npos);
  terminal.ExpectShows(screen, 25);
  EXPECT_FALSE(terminal.cursorVisible);
  EXPECT_FALSE(terminal.synchronized);
  EXPECT_EQ(terminal.scrolls, 0);
}

TEST_F(RendererTest, UnchangedScreenSendsNothing) {
  Frame(screen);
  EXPECT_EQ(Frame(screen), "");
}

TEST_F(RendererTest, SmallChangeSendsOnlyThatCell) {
  Frame(screen);
  screen.MoveCursor(10, 38);
  screen.WriteText("5");
  EXPECT_EQ(Frame(screen), "\x1b[?2026h\x1b[10;38H5\x1b[?2026l");
  screen.WriteText("5");  // the next cell: no move needed
  screen.MoveCursor(10, 41);
  screen.WriteText("-");  // one unchanged blank is cheaper to rewrite than to skip
  EXPECT_EQ(Frame(screen), "\x1b[?2026h5 -\x1b[?2026l");
  terminal.ExpectShows(screen, 25);
}

TEST_F(RendererTest, ColoursChangeOnlyWhereTheyChange) {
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
  EXPECT_EQ(Count(out, "\x1b[0;30;47m"), 2u);
  EXPECT_EQ(Count(out, "\x1b[0;37;40m"), 2u);
  EXPECT_EQ(Count(out, "H"), 1u) << "one move to the start of the row, none after";
  terminal.ExpectShows(screen, 25);
}

TEST_F(RendererTest, GeneralColoursUseTheSixteenColourForms) {
  Frame(screen);
  screen.SetColours(Colours{14, 1});
  screen.MoveCursor(1, 1);
  screen.WriteText("x");
  EXPECT_NE(Frame(screen).find("\x1b[0;96;41mx"), std::string::npos);
  terminal.ExpectShows(screen, 25);
}

TEST_F(RendererTest, ResizePaintsEverythingAgain) {
  screen = TitleLikeScreen();
  Frame(screen);
  FakeTerminal resized(30, 100);
  renderer.Invalidate(25);
  std::string out;
  renderer.Render(screen, CursorShape::Hidden, out);
  resized.Feed(out);
  resized.ExpectShows(screen, 25);
  EXPECT_EQ(resized.At(26, 1), (FakeTerminal::Shown{U' ', -1, -1})) << "cleared below";
  EXPECT_EQ(resized.At(1, 81), (FakeTerminal::Shown{U' ', -1, -1})) << "cleared to the right";
}

TEST_F(RendererTest, AfterInvalidateTheCursorStateIsSentAgain) {
  Frame(screen, CursorShape::Underline);
  Frame(screen);
  terminal.Feed("\x1b[?25h\x1b[0 q");  // someone else had the terminal meanwhile
  renderer.Invalidate(25);
  Frame(screen);
  EXPECT_FALSE(terminal.cursorVisible);
  Frame(screen, CursorShape::Underline);
  EXPECT_EQ(terminal.cursorShape, 4);
  EXPECT_TRUE(terminal.cursorVisible);
}

TEST_F(RendererTest, BottomRightCellNeverScrollsEvenWithoutDeferredWrap) {
  FakeTerminal old(25, 80, /*deferredWrap=*/false);
  screen = TitleLikeScreen();  // row 25 is light grey and must be painted
  std::string out;
  renderer.Render(screen, CursorShape::Hidden, out);
  old.Feed(out);
  old.ExpectShows(screen, 25);
  EXPECT_EQ(old.scrolls, 0);
}

TEST_F(RendererTest, TwentyFourRowTerminalShowsRowsOneToTwentyFour) {
  FakeTerminal short24(24, 80, /*deferredWrap=*/false);
  renderer.Invalidate(24);
  screen = TitleLikeScreen();
  std::string out;
  renderer.Render(screen, CursorShape::Hidden, out);
  short24.Feed(out);
  short24.ExpectShows(screen, 24);
  EXPECT_EQ(short24.scrolls, 0);
}

TEST_F(RendererTest, RandomEditsAlwaysLeaveTheTerminalShowingTheModel) {
  struct Geometry {
    int rows, columns, visible;
    bool deferredWrap;
  } const geometries[] = {{25, 80, 25, true}, {24, 80, 24, false}, {30, 100, 25, false}};
  for (const Geometry& g : geometries) {
    std::mt19937 random(2024);
    auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    Renderer r{TerminalTraits{}};
    r.Invalidate(g.visible);
    FakeTerminal t(g.rows, g.columns, g.deferredWrap);
    Screen s;
    for (int frame = 0; frame < 300; ++frame) {
      for (int edit = pick(1, 6); edit > 0; --edit) {
        int what = pick(0, 20);
        if (what == 0) {
          s.ClearScreen();
        } else if (what < 4) {
          s.SetColours(Colours{static_cast<std::uint8_t>(pick(0, 1) * 7),
                               static_cast<std::uint8_t>(pick(0, 1) * 7)});
        } else if (what < 6) {
          s.MoveCursor(24, pick(1, 80));
          s.LineEnd();  // scrolls rows 1 to 24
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
      t.ExpectShows(s, g.visible);
      ASSERT_EQ(t.scrolls, 0) << "frame " << frame;
      ASSERT_FALSE(t.synchronized) << "frame " << frame;
      if (HasFailure()) return;
    }
  }
}

TEST_F(RendererTest, CursorShowsOnlyWhileTheLineEntryWaits) {
  Frame(screen);
  screen.MoveCursor(13, 50);
  std::string out = Frame(screen, CursorShape::Underline);
  EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.CursorRow(), 13);
  EXPECT_EQ(terminal.CursorColumn(), 50);

  screen.MoveCursor(13, 51);
  out = Frame(screen, CursorShape::Underline);
  EXPECT_EQ(out.find(" q"), std::string::npos) << "the shape is sent only when it changes";
  EXPECT_EQ(terminal.CursorColumn(), 51);

  Frame(screen, CursorShape::HalfBlock);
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
  EXPECT_LT(hide, out.find("abc"));
  EXPECT_GT(out.find("\x1b[?25h"), out.find("abc"));
  EXPECT_EQ(terminal.CursorColumn(), 6);
}

TEST_F(RendererTest, LinuxConsoleShapes) {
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
  Frame(screen, CursorShape::Underline);
  screen.MoveCursor(6, 1);
  Frame(screen);
  std::string out;
  renderer.Restore(out);
  terminal.Feed(out);
  EXPECT_NE(out.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0 q"), std::string::npos) << "the shape was changed";
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_TRUE(terminal.wrap);
  EXPECT_FALSE(terminal.synchronized);
  EXPECT_EQ(terminal.CursorRow(), 6);
  EXPECT_EQ(terminal.CursorColumn(), 1);
  terminal.ExpectShows(screen, 25);  // nothing cleared
}

TEST_F(RendererTest, RestoreLeavesAnUnchangedShapeAlone) {
  Frame(screen);
  std::string out;
  renderer.Restore(out);
  EXPECT_EQ(out.find(" q"), std::string::npos);
}

TEST_F(RendererTest, BellGoesWithTheNextFrame) {
  Frame(screen);
  renderer.RingBell();
  EXPECT_EQ(Frame(screen), "\a");
  EXPECT_EQ(Frame(screen), "");
  EXPECT_EQ(terminal.bells, 1);
}

TEST_F(RendererTest, AsciiTerminalGetsAUsableFrame) {
  Renderer ascii{TerminalTraits{Charset::Ascii, CursorStyle::Xterm}};
  screen = TitleLikeScreen();
  std::string out;
  ascii.Render(screen, CursorShape::Hidden, out);
  EXPECT_NE(out.find("+" + std::string(76, '=') + "+"), std::string::npos);
  EXPECT_NE(out.find("|"), std::string::npos);
  for (unsigned char c : out) EXPECT_LT(c, 0x80);
}

TEST_F(RendererTest, NoticeFitsTheNarrowWindowAndTheNextFrameRepaints) {
  Frame(screen);
  std::string out;
  renderer.RenderNotice("Please enlarge the window.", 10, out);
  EXPECT_NE(out.find("Please en"), std::string::npos);
  EXPECT_EQ(out.find("Please enl"), std::string::npos);
  FakeTerminal grown(25, 80);
  out.clear();
  renderer.Render(screen, CursorShape::Hidden, out);
  grown.Feed(out);
  grown.ExpectShows(screen, 25);
}

TEST_F(RendererTest, FullPaintCostsLittleMoreThanTheCharacters) {
  screen = TitleLikeScreen();
  std::string title = Frame(screen);
  double titleRatio =
      static_cast<double>(title.size()) / static_cast<double>(Utf8BytesOfAllCells(screen, 25));
  EXPECT_LE(titleRatio, 1.2);

  // The work screen after the title: every cell changes colour.
  Screen work;
  work.ClearScreen();
  work.MoveCursor(5, 1);
  work.WriteText("\xd5" + std::string(77, '\xcd') + "\xb8");
  std::string next = Frame(work);
  double workRatio =
      static_cast<double>(next.size()) / static_cast<double>(Utf8BytesOfAllCells(work, 25));
  EXPECT_LE(workRatio, 1.2);
  terminal.ExpectShows(work, 25);
}

}  // namespace
}  // namespace lexiphon
