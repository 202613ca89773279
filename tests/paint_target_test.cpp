#include "console/tty/paint_target.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/tty/painter.h"
#include "console/tty/renderer.h"
#include "support/fake_terminal.h"
#include "support/screens.h"

namespace lexiphon {
namespace {

using testing::FakeTerminal;
using testing::ListingWindow;
using ShownRow = std::array<ShownCell, kScreenColumns>;

std::string CharsetName(Charset charset) { return charset == Charset::Utf8 ? "UTF-8" : "ASCII"; }

// Edits of the kinds a session makes, at random: text of any bytes (many
// blanks of both kinds and box drawing) in any colours, runs of blanks,
// scrolls of the text area, clears and windows on a listing.
class Edits {
 public:
  explicit Edits(unsigned seed) : random_(seed) {}

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::uint8_t Colour(int last) {
    return static_cast<std::uint8_t>(Pick(0, 3) == 0 ? Pick(0, last) : 7 * Pick(0, 1));
  }

  void Apply(Screen& screen) {
    const int what = Pick(0, 24);
    if (what == 0) {
      screen.ClearScreen();
    } else if (what < 5) {
      screen.SetColours(Colours{Colour(15), Colour(7)});
    } else if (what < 7) {
      screen.MoveCursor(24, Pick(1, kScreenColumns));
      for (int n = Pick(1, 8); n > 0; --n) screen.LineEnd();
    } else if (what < 9) {
      listingLine_ = std::max(0, listingLine_ + Pick(-30, 30));
      const Screen window = ListingWindow(listingLine_);
      for (int row = 1; row <= 22; ++row) {
        screen.MoveCursor(row, 1);
        screen.WriteText(window.RowText(row));
      }
    } else if (what < 11) {
      screen.MoveCursor(Pick(1, kScreenRows), Pick(1, kScreenColumns));
      screen.WriteText(std::string(static_cast<std::size_t>(Pick(1, 80)), ' '));
    } else {
      screen.MoveCursor(Pick(1, kScreenRows), Pick(1, kScreenColumns));
      for (int n = Pick(0, 30); n > 0 && screen.Column() <= kScreenColumns; --n) {
        screen.PutCharacter(Byte());
      }
    }
  }

 private:
  std::uint8_t Byte() {
    switch (Pick(0, 4)) {
      case 0:
        return ' ';
      case 1:
        return 0;
      case 2:
        return static_cast<std::uint8_t>(Pick(179, 218));  // box drawing
      default:
        return static_cast<std::uint8_t>(Pick(1, 255));
    }
  }

  std::mt19937 random_;
  int listingLine_ = 0;
};

// A row as a terminal shows it after painting the target's.
ShownRow Shown(const PaintTarget& target, int row) {
  ShownRow shown;
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Colours colours = target.ColoursAt(row, column);
    shown[column - 1] =
        ShownCell{target.Lookalike(row, column), static_cast<std::int8_t>(colours.foreground),
                  static_cast<std::int8_t>(colours.background)};
  }
  return shown;
}

// Names the first answer in which the kept target differs from the fresh
// one, or in which its changes of a row disagree with what it shows; empty
// when there is none. `earlier` holds rows as terminals may show them.
class TargetComparison {
 public:
  TargetComparison(const PaintTarget& kept, const PaintTarget& fresh, const Screen& screen)
      : kept_(kept), fresh_(fresh), screen_(screen) {}

  std::string FirstDifference(const std::vector<ShownRow>& earlier) {
    Check(kept_.Rows() == fresh_.Rows(), "Rows", 0, 0);
    for (int row = 1; row <= fresh_.Rows() && first_.empty(); ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) Cell(row, column);
      for (int other = 1; other <= fresh_.Rows(); ++other) {
        Check(kept_.SameRow(row, other) == fresh_.SameRow(row, other), "SameRow of two rows", row,
              other);
      }
      for (const ShownRow& shown : earlier) Changes(row, shown);
      Changes(row, Shown(fresh_, row));
      Changes(row, Probes(row));
    }
    Check(kept_.Foregrounds() == fresh_.Foregrounds(), "Foregrounds", 0, 0);
    Check(kept_.Backgrounds() == fresh_.Backgrounds(), "Backgrounds", 0, 0);
    Check(kept_.InkBytes() == fresh_.InkBytes(), "InkBytes", 0, 0);
    return first_;
  }

 private:
  void Check(bool same, const char* what, int row, int column) {
    if (same || !first_.empty()) return;
    first_ = std::string(what) + " differs at (" + std::to_string(row) + ", " +
             std::to_string(column) + ")";
  }

  void Cell(int row, int column) {
    Check(kept_.Lookalike(row, column) == fresh_.Lookalike(row, column), "Lookalike", row, column);
    Check(kept_.Glyph(row, column) == fresh_.Glyph(row, column), "Glyph", row, column);
    Check(kept_.GlyphBytes(row, column) == fresh_.GlyphBytes(row, column), "GlyphBytes", row,
          column);
    Check(kept_.IsBlank(row, column) == fresh_.IsBlank(row, column), "IsBlank", row, column);
    Check(kept_.ColoursAt(row, column) == fresh_.ColoursAt(row, column), "ColoursAt", row, column);
    Check(kept_.BlankRunEnd(row, column) == fresh_.BlankRunEnd(row, column), "BlankRunEnd", row,
          column);
    Check(kept_.BlankTail(row, column) == fresh_.BlankTail(row, column), "BlankTail", row, column);
    Check(kept_.BlankToEnd(row, column) == fresh_.BlankToEnd(row, column), "BlankToEnd", row,
          column);
    const Colours colours = fresh_.ColoursAt(row, column);
    const auto foreground = static_cast<std::int8_t>(colours.foreground);
    const auto background = static_cast<std::int8_t>(colours.background);
    const auto otherForeground = static_cast<std::int8_t>((colours.foreground + 1) % 16);
    const auto otherBackground = static_cast<std::int8_t>((colours.background + 1) % 8);
    for (Pen pen : {Pen{foreground, background}, Pen{otherForeground, background},
                    Pen{foreground, otherBackground}, Pen{7, 0}, Pen{}}) {
      Check(kept_.Fits(pen, row, column) == fresh_.Fits(pen, row, column), "Fits", row, column);
    }
    const std::uint8_t lookalike = fresh_.Lookalike(row, column);
    for (ShownCell shown :
         {ShownCell{lookalike, foreground, background}, ShownCell{lookalike, -1, background},
          ShownCell{lookalike, foreground, otherBackground},
          ShownCell{' ', otherForeground, background},
          ShownCell{screen_.At(row, column).character, foreground, background}, ShownCell{}}) {
      Check(kept_.Shows(shown, row, column) == fresh_.Shows(shown, row, column), "Shows", row,
            column);
    }
  }

  void Changes(int row, const ShownRow& shown) {
    RowFlags kept;
    RowFlags fresh;
    const bool keptAny = kept_.Changes(row, shown.data(), kept.data());
    const bool freshAny = fresh_.Changes(row, shown.data(), fresh.data());
    Check(kept == fresh && keptAny == freshAny, "Changes", row, 0);
    bool any = false;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const bool changed = kept[column - 1] != 0;
      Check(changed == !kept_.Shows(shown[column - 1], row, column), "Changes against Shows", row,
            column);
      any = any || changed;
    }
    Check(any == keptAny, "Changes' answer against its flags", row, 0);
  }

  // The row as shown, with every third cell blank in another foreground or
  // on another background.
  ShownRow Probes(int row) const {
    ShownRow shown = Shown(fresh_, row);
    for (int column = 1; column <= kScreenColumns; column += 3) {
      ShownCell& cell = shown[column - 1];
      cell = column % 2 == 0 ? ShownCell{' ', static_cast<std::int8_t>((cell.foreground + 3) % 16),
                                         cell.background}
                             : ShownCell{cell.character, cell.foreground,
                                         static_cast<std::int8_t>((cell.background + 1) % 8)};
    }
    return shown;
  }

  const PaintTarget& kept_;
  const PaintTarget& fresh_;
  const Screen& screen_;
  std::string first_;
};

// The target the renderer keeps between frames redoes only the rows whose
// cells or cursor spot changed; after each frame it must answer every
// question exactly as one built from the frame alone, while the cursor
// moves, appears and goes, and the window's rows change now and then.
TEST(PaintTargetTest, KeptTargetAnswersLikeOneBuiltFromNothing) {
  for (Charset charset : {Charset::Utf8, Charset::Ascii}) {
    Edits edits(4711);
    Screen screen;
    PaintTarget kept(charset);
    std::optional<CursorSpot> spot;
    std::vector<ShownRow> earlier(1);  // at first a terminal that shows nothing known
    for (int frame = 0; frame < 320; ++frame) {
      SCOPED_TRACE(CharsetName(charset) + ", frame " + std::to_string(frame));
      // Some frames move only the cursor.
      for (int n = edits.Pick(0, 2) == 0 ? 0 : edits.Pick(1, 4); n > 0; --n) edits.Apply(screen);
      // The window shrinks for a few frames now and then: rows are lost and
      // come back, with what the cursor did on them before.
      const int rows = frame % 16 >= 3 ? kScreenRows : frame / 16 % 2 == 0 ? 24 : 20;
      switch (edits.Pick(0, 5)) {
        case 0:
          spot.reset();
          break;
        case 1:
          spot = CursorSpot{edits.Pick(1, rows), edits.Pick(1, kScreenColumns)};
          break;
        case 2:  // on the last row, which a smaller window loses
          spot = CursorSpot{rows, edits.Pick(1, kScreenColumns)};
          break;
        case 3:
          if (spot) spot->column = edits.Pick(1, kScreenColumns);
          break;
        default:
          break;
      }
      if (spot) spot->row = std::min(spot->row, rows);
      kept.Update(screen, rows, spot);
      PaintTarget fresh(charset);
      fresh.Update(screen, rows, spot);
      ASSERT_EQ(TargetComparison(kept, fresh, screen).FirstDifference(earlier), "");
      // The rows of this frame as the terminal will show them, for the next.
      earlier.resize(1);
      for (int row = 1; row <= rows; row += 4) earlier.push_back(Shown(fresh, row));
    }
  }
}

// A picture of what the terminal shows and a frame to paint over it, as
// the renderer meets them: listing windows a few lines apart or edits of
// the frame before, over any pen, cursor, scrolling region and rows not
// known.
struct PaintCase {
  Screen after;
  Picture picture;
  std::optional<CursorSpot> spot;
  int rows = kScreenRows;
};

PaintCase RandomPaintCase(Edits& edits, int trial) {
  PaintCase c;
  const Screen before = ListingWindow(edits.Pick(10, 40));
  c.after = trial % 2 == 0 ? ListingWindow(edits.Pick(0, 50)) : before;
  for (int n = edits.Pick(0, trial % 2 == 0 ? 1 : 5); n > 0; --n) edits.Apply(c.after);
  const int unknownFrom = edits.Pick(1, 40);
  for (int row = 1; row < std::min(unknownFrom, kScreenRows + 1); ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = before.At(row, column);
      c.picture.At(row, column) =
          ShownCell{cell.character, static_cast<std::int8_t>(cell.colours.foreground),
                    static_cast<std::int8_t>(cell.colours.background)};
    }
  }
  c.picture.pen =
      Pen{static_cast<std::int8_t>(edits.Colour(15)), static_cast<std::int8_t>(edits.Colour(7))};
  c.picture.cursorRow = edits.Pick(1, kScreenRows);
  c.picture.cursorColumn = edits.Pick(kColumnUnknown, kScreenColumns);
  c.picture.lineFeedReturns = edits.Pick(0, 1) == 1;
  if (edits.Pick(0, 3) == 0) {
    c.picture.regionTop = 1;
    c.picture.regionBottom = edits.Pick(2, 24);
  }
  c.rows = std::array{25, 25, 24, 20}[edits.Pick(0, 3)];
  if (edits.Pick(0, 2) == 0) c.spot = CursorSpot{edits.Pick(1, c.rows), edits.Pick(1, 80)};
  return c;
}

struct Sent {
  std::string bytes;
  Picture picture;
};

Sent Send(const PaintPlan& plan, const PaintTarget& target, const Picture& picture) {
  Sent sent{"", picture};
  SendPaint(plan, target, sent.picture, sent.bytes);
  return sent;
}

// Whether the picture shows every cell of the target, with the cursor at
// the spot where there is one.
bool ShowsTarget(const PaintTarget& target, const Picture& picture,
                 std::optional<CursorSpot> spot) {
  for (int row = 1; row <= target.Rows(); ++row) {
    RowFlags changed;
    if (target.Changes(row, &picture.At(row, 1), changed.data())) return false;
  }
  return !spot || (picture.cursorRow == spot->row && picture.cursorColumn == spot->column);
}

// A limit gives up only ways dearer than it: at or above the cheapest cost
// the plan is the one found without a limit, byte for byte; below it the
// search finds nothing cheaper, and what it does find still paints the
// frame. The least to paint counted up to a limit is the whole count, or
// a part of it past the limit.
TEST(PaintTargetTest, LimitsGiveUpOnlyDearerWays) {
  // The renderer's erases: all, none, or none past the right edge or below.
  const Erasing erasings[] = {
      {true, true, true}, {false, false, false}, {true, false, false}, {true, true, false}};
  Edits edits(1234);
  for (int trial = 0; trial < 400; ++trial) {
    const PaintCase c = RandomPaintCase(edits, trial);
    const Charset charset = trial % 3 == 0 ? Charset::Ascii : Charset::Utf8;
    const Erasing erasing = erasings[trial % 4];
    SCOPED_TRACE("trial " + std::to_string(trial));
    PaintTarget target(charset);
    target.Update(c.after, c.rows, c.spot);

    const PaintPlan unlimited = PlanPaint(target, c.picture, erasing, c.spot);
    const std::size_t cost = unlimited.cost;
    const Sent best = Send(unlimited, target, c.picture);
    ASSERT_EQ(best.bytes.size(), cost);
    ASSERT_TRUE(ShowsTarget(target, best.picture, c.spot));
    for (std::size_t limit :
         {cost, cost + 1, cost + static_cast<std::size_t>(edits.Pick(2, 200)), kNoPlan - 1}) {
      const PaintPlan plan = PlanPaint(target, c.picture, erasing, c.spot, limit);
      EXPECT_EQ(plan.cost, cost) << "limit " << limit;
      EXPECT_EQ(Send(plan, target, c.picture).bytes, best.bytes) << "limit " << limit;
    }
    // Down to a limit of 0, and just below the cost, where a plan may still
    // come back when only the cursor's last move passes the limit.
    for (std::size_t below :
         {cost, cost / 2, static_cast<std::size_t>(edits.Pick(2, 16)), std::size_t{1}}) {
      if (below == 0 || below > cost) continue;
      const std::size_t limit = cost - below;
      const PaintPlan plan = PlanPaint(target, c.picture, erasing, c.spot, limit);
      if (plan.cost == kNoPlan) continue;
      EXPECT_GE(plan.cost, cost) << "limit " << limit;
      const Sent sent = Send(plan, target, c.picture);
      EXPECT_EQ(sent.bytes.size(), plan.cost) << "limit " << limit;
      EXPECT_TRUE(ShowsTarget(target, sent.picture, c.spot)) << "limit " << limit;
    }

    const std::size_t least = target.LeastToPaint(c.picture, erasing);
    ASSERT_LE(least, cost);
    for (std::size_t limit :
         {std::size_t{0}, least / 2, least - std::min<std::size_t>(least, 1), least, least + 1,
          static_cast<std::size_t>(edits.Pick(0, static_cast<int>(cost)))}) {
      const std::size_t counted = target.LeastToPaint(c.picture, erasing, limit);
      if (limit >= least) {
        EXPECT_EQ(counted, least) << "limit " << limit;
      } else {
        EXPECT_GT(counted, limit);
        EXPECT_LE(counted, least) << "limit " << limit;
      }
    }
  }
}

// Cells whose glyphs look the same on the terminal compare alike: a blank
// of byte 0 and a space, blanks in any foreground, and on an ASCII terminal
// the box corners that all show as '+' and the characters that show as '?'.
// A frame that only turns one into the other sends nothing.
TEST(PaintTargetTest, GlyphsThatLookAlikeAreNotWrittenAgain) {
  struct Case {
    const char* name;
    std::uint8_t before;
    std::uint8_t after;
    Colours afterColours;
    bool utf8Sends;
    bool asciiSends;
  } const cases[] = {
      {"byte 0 after a space", ' ', 0, NormalColours, false, false},
      {"a space after byte 0", 0, ' ', NormalColours, false, false},
      {"byte 0 in another foreground", ' ', 0, Colours{14, 0}, false, false},
      {"a blank on another background", ' ', 0, Colours{7, 4}, true, true},
      {"a top right corner after a top left one", 0xDA, 0xBF, NormalColours, true, false},
      {"a crossing after a double corner", 0xC9, 0xC5, NormalColours, true, false},
      {"a shade after an e acute", 0x82, 0xB2, NormalColours, true, false},
      {"a single line after a double one", 0xCD, 0xC4, NormalColours, true, true},
      {"a letter after another", 'A', 'B', NormalColours, true, true},
  };
  for (const Case& c : cases) {
    for (Charset charset : {Charset::Utf8, Charset::Ascii}) {
      SCOPED_TRACE(std::string(c.name) + ", " + CharsetName(charset));
      Renderer renderer{TerminalTraits{charset, CursorStyle::Xterm}};
      FakeTerminal terminal;
      Screen screen;
      screen.MoveCursor(5, 10);
      screen.PutCharacter(c.before);
      std::string out;
      renderer.Render(screen, CursorShape::Hidden, out);
      terminal.Feed(out);
      screen.MoveCursor(5, 10);
      screen.SetColours(c.afterColours);
      screen.PutCharacter(c.after);
      out.clear();
      renderer.Render(screen, CursorShape::Hidden, out);
      terminal.Feed(out);
      if (!(charset == Charset::Utf8 ? c.utf8Sends : c.asciiSends)) {
        EXPECT_EQ(out, "");
        continue;
      }
      EXPECT_NE(out, "");
      if (Glyph(c.after, charset) != " ") {
        EXPECT_NE(out.find(Glyph(c.after, charset)), std::string::npos) << out;
      }
      if (charset == Charset::Utf8) {
        EXPECT_EQ(terminal.Differences(screen, kScreenRows), std::vector<std::string>{});
      }
    }
  }
}

}  // namespace
}  // namespace lexiphon
