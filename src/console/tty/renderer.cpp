// The frame's search. Ways: as it stands; a clear in each background, only
// where that could beat the frame as it stands; at most three shifts that
// the row estimates find promising (row_shifts.cpp). Each way's bound
// (paint_target.cpp) stops counting past the best found; the ways are
// painted cheapest bound first, each with the best cost as the painter's
// limit, and a way whose bound passes it is never painted. A frame whose
// bound is small is painted as it stands first, which often ends the search
// before any other way is made.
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
// The colour pair of most of the frame's cells, which a first paint clears
// with.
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
  std::size_t Cost() const { return prefix.size() + plan.cost; }
};

void Renderer::Invalidate(int rows, int columns) {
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
  cursorCell_ =
      screen.At(std::min(modelRow_, visibleRows_), std::min(modelColumn_, kScreenColumns));
  std::optional<CursorSpot> spot;
  if (cursor != CursorShape::Hidden) {
    spot =
        CursorSpot{std::min(screen.Row(), visibleRows_), std::min(screen.Column(), kScreenColumns)};
  }
  target_.Update(screen, visibleRows_, spot);
  const PaintTarget& target = target_;
  Choice choice = Cheapest(target, spot);
  fullPaint_ = false;

  std::string body;
  // A visible cursor would wander over the screen while it is drawn.
  if ((!choice.prefix.empty() || Draws(choice.plan, spot.has_value())) &&
      visibility_ != Visibility::Hidden) {
    body += kHideCursor;
    visibility_ = Visibility::Hidden;
  }
  body += choice.prefix;
  picture_ = choice.picture;
  SendPaint(choice.plan, target, picture_, body);
  PlaceCursor(cursor, body);

  if (traits_.synchronize && body.size() >= kSynchronizeFrom) {
    out += kSynchronizeBegin;
    out += body;
    out += kSynchronizeEnd;
  } else {
    out += body;
  }
  if (bell_) out.push_back('\a');
  bell_ = false;
}

// One search over the ways a frame may start: painting over what the
// terminal shows, after a clear in each background, or after each promising
// shift. Each way is weighed by its prefix and the least its painting must
// send, and painted out cheapest first, only while it could still beat the
// best so far; of equal costs the earlier way wins. A frame that may be
// small is painted over what the terminal shows first, which can end the
// search at once.
Renderer::Choice Renderer::Cheapest(const PaintTarget& target,
                                    std::optional<CursorSpot> spot) const {
  if (fullPaint_) {
    // Beyond the screen the clear is made in the terminal's default colours.
    return FullPaint(target, spot, wider_ || taller_ ? Pen{} : MostCommonPen(target));
  }
  std::vector<Choice> ways;
  ways.reserve(2 + target.Backgrounds().size() + kShiftsTried);  // no copies of pictures
  ways.push_back({"", picture_, {}});
  std::vector<std::size_t> least{target.LeastToPaint(picture_, erasing_.characters)};
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t bestWay = kNone;
  // What a way may cost at most to win; of equal costs the earlier wins.
  auto limit = [&](std::size_t way) {
    return bestWay == kNone ? kNoPlan : ways[bestWay].Cost() - (way > bestWay ? 1 : 0);
  };
  auto paint = [&](std::size_t way) {
    const std::size_t most = limit(way);
    if (way == bestWay || least[way] > most) return;
    const std::size_t prefix = ways[way].prefix.size();
    ways[way].plan = PlanPaint(target, ways[way].picture, erasing_, spot, most - prefix);
    if (ways[way].Cost() <= most) bestWay = way;
  };
  if (least[0] < kSmallFrame) {
    paint(0);
    if (ways[0].Cost() <= kLeastPrefix) return ways[0];
  }
  auto add = [&](Choice way) {
    const std::size_t most = limit(ways.size());
    least.push_back(way.prefix.size() +
                    target.LeastToPaint(way.picture, erasing_.characters,
                                        most - std::min(most, way.prefix.size())));
    ways.push_back(std::move(way));
  };
  if (erasing_.below && (bestWay != 0 || kLeastPrefix + target.InkBytes() < ways[0].Cost())) {
    for (int background : target.Backgrounds()) add(Cleared(target, background));
  }
  for (const RowShift& shift : PromisingShifts(target, picture_, erasing_.line, kShiftsTried)) {
    Choice shifted{"", picture_, {}};
    SendShift(shift, shifted.picture, wider_, shifted.prefix);
    add(std::move(shifted));
  }
  std::vector<std::size_t> order(ways.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return least[a] < least[b]; });
  for (std::size_t way : order) paint(way);
  return std::move(ways[bestWay]);
}

Renderer::Choice Renderer::FullPaint(const PaintTarget& target, std::optional<CursorSpot> spot,
                                     Pen pen) const {
  std::string prefix(kTakeOver);
  if (pen == Pen{}) {
    prefix += kDefaultColours;
  } else {
    sequences::AppendPenChange(prefix, pen, pen, true);
  }
  prefix += sequences::kEraseDisplay;
  Picture after;
  after.cells.fill(
      ShownCell{' ', -1, static_cast<std::int8_t>(traits_.erase ? pen.background : -1)});
  after.lineFeedReturns = traits_.lineFeedReturns;
  after.pen = pen;
  after.cursorRow = 1;
  after.cursorColumn = 1;
  return Choice{std::move(prefix), after, PlanPaint(target, after, erasing_, spot)};
}

// The whole screen erased in one background first, for a frame that shares
// little with what the terminal shows.
Renderer::Choice Renderer::Cleared(const PaintTarget& target, int background) const {
  Choice cleared{"", picture_, {}};
  Picture& after = cleared.picture;
  SendMove(CheapestMove(target, after, 1, 1), target, after, cleared.prefix);
  Pen pen{after.pen.foreground, static_cast<std::int8_t>(background)};
  sequences::AppendPenChange(cleared.prefix, after.pen, pen);
  cleared.prefix += sequences::kEraseDisplay;
  after.pen = pen;
  after.cells.fill(ShownCell{' ', -1, static_cast<std::int8_t>(background)});
  return cleared;
}

void Renderer::PlaceCursor(CursorShape cursor, std::string& out) {
  if (cursor == CursorShape::Hidden) {
    if (visibility_ != Visibility::Hidden) out += kHideCursor;
    visibility_ = Visibility::Hidden;
    return;
  }
  SetShape(cursor, out);
  if (visibility_ != Visibility::Shown) out += kShowCursor;
  visibility_ = Visibility::Shown;
}

void Renderer::SetShape(CursorShape shape, std::string& out) {
  if (shape == shape_) return;
  bool underline = shape == CursorShape::Underline;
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
  if (bell_) out.push_back('\a');
  bell_ = false;
  visibility_ = Visibility::Hidden;
  fullPaint_ = true;
}

// The cursor is shown at the end over a cell that an erase may have left in
// the terminal's own foreground, in which some terminals draw the cursor:
// that cell is written in the program's colours first.
void Renderer::RewriteCursorCell(std::string& out) {
  if (fullPaint_) return;  // nothing of the picture is known
  const int row = std::min(modelRow_, visibleRows_);
  const int column = std::min(modelColumn_, kScreenColumns);
  if (picture_.At(row, column).foreground == cursorCell_.colours.foreground) return;
  sequences::AppendCursorPosition(out, row, column);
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
  out += HandBack(traits_.cursorStyle, shapeChanged_, std::min(modelRow_, visibleRows_),
                  std::min(modelColumn_, kScreenColumns));
  if (bell_) out.push_back('\a');
  bell_ = false;
  fullPaint_ = true;
  visibility_ = Visibility::Shown;
  shape_ = CursorShape::Hidden;
  shapeChanged_ = false;
}

}  // namespace lexiphon
