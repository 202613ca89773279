// The frame's search. Ways: as it stands; a clear in each background, only
// where that could beat the frame as it stands; at most three shifts that
// the row estimates find promising (row_shifts.cpp). The ways are painted
// cheapest bound (paint_target.cpp) first, each with the best cost so far
// as the painter's limit; a way whose bound passes it is never painted. A
// frame whose bound is small is painted as it stands first, which often
// ends the search before any other way is made.
#include "console/tty/renderer.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "console/tty/row_shifts.h"
#include "console/tty/sequences.h"

namespace lexiphon {
namespace {

constexpr std::string_view kSynchronizeBegin = "\x1b[?2026h";
constexpr std::string_view kSynchronizeEnd = "\x1b[?2026l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Drop any scrolling region an earlier program left, home the cursor, and
// stop line wrapping: with wrapping off, a write to the bottom-right cell can
// never scroll the terminal.
constexpr std::string_view kTakeOver = "\x1b[r\x1b[H\x1b[?7l";
constexpr std::string_view kClearForNotice = "\x1b[0m\x1b[r\x1b[H\x1b[2J\x1b[?7l";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kClearInDefaultColours = "\x1b[0m\x1b[2J";
constexpr std::string_view kWrapOn = "\x1b[?7h";
constexpr std::string_view kNoRegion = "\x1b[r";
// A frame this large may reach the terminal in more than one read, so that
// it could show half drawn; its 16 bytes of synchronized output then cost
// little. A smaller one arrives whole anyway.
constexpr std::size_t kSynchronizeFrom = 512;
// How many of the promising row shifts are painted out in full.
constexpr std::size_t kShiftsTried = 3;
// A clear or a shift sends its ED, IL or DL at least.
constexpr std::size_t kLeastPrefix = 3;
// A frame whose painting may send less than this is painted first.
constexpr std::size_t kSmallFrame = 64;
// The colour pair of most of the frame's cells, for a first paint's clear.
Pen MostCommonPen(const PaintTarget& target) {
  std::array<int, 16 * 8> counts{};  // by foreground, then background
  for (int row = 1; row <= target.Rows(); ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Colours colours = target.ColoursAt(row, column);
      ++counts[(colours.foreground & 15) * 8 + (colours.background & 7)];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end()) - counts.begin();
  return Pen{static_cast<std::int8_t>(most / 8), static_cast<std::int8_t>(most % 8)};
}

// Whether the plan writes or erases anything, beyond placing a visible
// cursor at its end.
bool Draws(const PaintPlan& plan, bool cursorShown) {
  std::size_t moves =
      cursorShown && !plan.steps.empty() && plan.steps.back().kind == PaintStep::Kind::Move ? 1 : 0;
  return plan.steps.size() > moves;
}

}  // namespace

struct Renderer::Choice {
  std::string prefix;  // a clear or a shift before the painting
  Picture picture;     // what the terminal shows after it
  PaintPlan plan;
  std::size_t least;  // what the way must send at least
  std::size_t Cost() const { return prefix.size() + plan.cost; }
};

void Renderer::Invalidate(int rows, int columns) {
  resized_ = resized_ || (sized_ && (rows != rows_ || columns != columns_));
  sized_ = true;
  rows_ = rows;
  columns_ = columns;
  visibleRows_ = std::clamp(rows, 1, kScreenRows);
  wider_ = columns > kScreenColumns;
  taller_ = rows > kScreenRows;
  erasing_ = Erasing{traits_.erase, traits_.erase && !wider_, traits_.erase && !wider_ && !taller_};
  fullPaint_ = true;
  // Whoever had the terminal meanwhile (a stop, a resize that the terminal
  // handled its own way) may have shown the cursor or changed its shape.
  visibility_ = Visibility::Unknown;
  shape_ = CursorShape::Hidden;
}

void Renderer::Render(const Screen& screen, CursorShape cursor, std::string& out) {
  modelRow_ = screen.Row();
  modelColumn_ = screen.Column();
  const CursorSpot at = ModelSpot();
  cursorCell_ = screen.At(at.row, at.column);
  std::optional<CursorSpot> spot;
  if (cursor != CursorShape::Hidden) spot = at;
  target_.Update(screen, visibleRows_, spot);
  Choice choice = Cheapest(spot);
  fullPaint_ = false;
  sized_ = true;
  resized_ = false;

  std::string body;
  // A visible cursor would wander over the screen while it is drawn.
  if ((!choice.prefix.empty() || Draws(choice.plan, spot.has_value())) &&
      visibility_ != Visibility::Hidden) {
    body += kHideCursor;
    visibility_ = Visibility::Hidden;
  }
  body += choice.prefix;
  picture_ = choice.picture;
  SendPaint(choice.plan, target_, picture_, body);
  PlaceCursor(cursor, body);
  const bool synchronized = traits_.synchronize && body.size() >= kSynchronizeFrom;
  if (synchronized) out += kSynchronizeBegin;
  out += body;
  if (synchronized) out += kSynchronizeEnd;
  SoundBell(out);
}

// Of equal costs the earlier way wins.
Renderer::Choice Renderer::Cheapest(std::optional<CursorSpot> spot) const {
  const PaintTarget& target = target_;
  if (fullPaint_) {
    // Beyond the screen the clear is made in the terminal's default colours.
    Pen pen = wider_ || taller_ ? Pen{} : MostCommonPen(target);
    Choice full{std::string(kTakeOver), Picture{}, {}, 0};
    full.picture.lineFeedReturns = traits_.lineFeedReturns;
    if (resized_) {
      // Some terminals (alacritty) leave the rows a window grew by in their
      // palette's black after an ED from the home; a whole-screen erase in
      // the default colours gives them the default background.
      full.prefix += kClearInDefaultColours;
      full.picture.pen = Pen{};
      full.picture.cursorRow = 1;
      full.picture.cursorColumn = 1;
      if (pen != Pen{} && traits_.erase) Clear(full, pen, pen.background, false);
    } else {
      Clear(full, pen, traits_.erase ? pen.background : -1, true);
    }
    full.plan = PlanPaint(target, full.picture, erasing_, spot);
    return full;
  }
  std::vector<Choice> ways;
  ways.reserve(2 + target.Backgrounds().size() + kShiftsTried);  // no copies of pictures
  ways.push_back({"", picture_, {}, target.LeastToPaint(picture_, erasing_)});
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t bestWay = kNone;
  // What a way may cost at most to win.
  auto limit = [&](std::size_t way) {
    return bestWay == kNone ? kNoPlan : ways[bestWay].Cost() - (way > bestWay ? 1 : 0);
  };
  auto paint = [&](std::size_t way) {
    const std::size_t most = limit(way);
    if (way == bestWay || ways[way].least > most) return;
    const std::size_t prefix = ways[way].prefix.size();
    ways[way].plan = PlanPaint(target, ways[way].picture, erasing_, spot, most - prefix);
    if (ways[way].Cost() <= most) bestWay = way;
  };
  if (ways[0].least < kSmallFrame) {
    paint(0);
    if (ways[0].Cost() <= kLeastPrefix) return ways[0];
  }
  auto add = [&](Choice way) {
    const std::size_t most = limit(ways.size());
    const std::size_t prefix = way.prefix.size();
    way.least = prefix + target.LeastToPaint(way.picture, erasing_, most - std::min(most, prefix));
    ways.push_back(std::move(way));
  };
  if (erasing_.below && (bestWay != 0 || kLeastPrefix + target.InkBytes() < ways[0].Cost())) {
    for (int background : target.Backgrounds()) {
      // The whole screen erased in one background, for a frame that shares
      // little with what the terminal shows.
      Choice cleared{"", picture_, {}, 0};
      SendMove(CheapestMove(target, picture_, 1, 1), target, cleared.picture, cleared.prefix);
      Clear(cleared, Pen{picture_.pen.foreground, static_cast<std::int8_t>(background)}, background,
            false);
      add(std::move(cleared));
    }
  }
  for (const RowShift& shift : PromisingShifts(target, picture_, erasing_, kShiftsTried)) {
    Choice shifted{"", picture_, {}, 0};
    SendShift(shift, shifted.picture, wider_, shifted.prefix);
    add(std::move(shifted));
  }
  std::vector<std::size_t> order(ways.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](auto a, auto b) { return ways[a].least < ways[b].least; });
  for (std::size_t way : order) paint(way);
  return std::move(ways[bestWay]);
}

// Erases the screen from its home in the pen, whose parts are all set after
// a reset; the erased cells then show the fill (-1: the terminal's own).
void Renderer::Clear(Choice& choice, Pen pen, int fill, bool reset) {
  if (reset && pen == Pen{}) {
    choice.prefix += kDefaultColours;
  } else {
    sequences::AppendPenChange(choice.prefix, choice.picture.pen, pen, reset);
  }
  choice.prefix += sequences::kEraseDisplay;
  choice.picture.pen = pen;
  choice.picture.cursorRow = 1;
  choice.picture.cursorColumn = 1;
  choice.picture.cells.fill(ShownCell{' ', -1, static_cast<std::int8_t>(fill)});
}

void Renderer::PlaceCursor(CursorShape cursor, std::string& out) {
  const bool shown = cursor != CursorShape::Hidden;
  if (shown) SetShape(cursor, out);
  const Visibility wanted = shown ? Visibility::Shown : Visibility::Hidden;
  if (visibility_ != wanted) out += shown ? kShowCursor : kHideCursor;
  visibility_ = wanted;
}

void Renderer::SetShape(CursorShape shape, std::string& out) {
  if (shape == shape_) return;
  const bool underline = shape == CursorShape::Underline;
  if (traits_.cursorStyle == CursorStyle::LinuxConsole) {
    out += underline ? "\x1b[?2c" : "\x1b[?4c";
  } else {
    out += underline ? "\x1b[4 q" : "\x1b[2 q";
  }
  shape_ = shape;
  shapeChanged_ = true;
}

void Renderer::RenderNotice(std::string_view text, int columns, std::string& out) {
  out += kClearForNotice;
  out += kHideCursor;
  // One cell short of the width, so that the line can never wrap.
  out += text.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
  SoundBell(out);
  visibility_ = Visibility::Hidden;
  fullPaint_ = true;
}

// The cursor is shown at the end over a cell that an erase may have left in
// the terminal's own foreground, in which some terminals draw the cursor:
// that cell is written in the program's colours first.
void Renderer::RewriteCursorCell(std::string& out) {
  if (fullPaint_) return;  // nothing of the picture is known
  const CursorSpot at = ModelSpot();
  if (picture_.At(at.row, at.column).foreground == cursorCell_.colours.foreground) return;
  sequences::AppendCursorPosition(out, at.row, at.column);
  Pen pen{static_cast<std::int8_t>(cursorCell_.colours.foreground),
          static_cast<std::int8_t>(cursorCell_.colours.background)};
  sequences::AppendPenChange(out, picture_.pen, pen);
  out += Glyph(cursorCell_.character, traits_.charset);
}

std::string HandBack(CursorStyle style, bool resetShape, int row, int column) {
  std::string out(kDefaultColours);
  if (resetShape) out += style == CursorStyle::LinuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  // A frame cut short by an ending signal may have left any of these on.
  out += kSynchronizeEnd;
  out += kWrapOn;
  out += kNoRegion;
  sequences::AppendCursorPosition(out, row, column);
  out += kShowCursor;
  return out;
}

void Renderer::Restore(std::string& out) {
  RewriteCursorCell(out);
  const CursorSpot at = ModelSpot();
  out += HandBack(traits_.cursorStyle, shapeChanged_, at.row, at.column);
  SoundBell(out);
  fullPaint_ = true;
  visibility_ = Visibility::Shown;
  shape_ = CursorShape::Hidden;
  shapeChanged_ = false;
}

}  // namespace lexiphon
