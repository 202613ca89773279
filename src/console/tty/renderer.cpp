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
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <span>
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
constexpr std::size_t kLeastPrefix =
    std::min(sequences::kEraseDisplay.size(), sequences::CsiCost(1));
static_assert([] {
  for (int lines = 1; lines <= kScreenRows; ++lines) {
    if (sequences::CsiCost(lines) < kLeastPrefix) return false;
  }
  return true;
}());
// A frame whose painting may send less than this is painted first.
constexpr std::size_t kSmallFrame = 256;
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

// A way a frame may be painted: a prefix that changes the whole picture (a
// clear, a shift) or none, then the painter's plan from what it leaves.
struct Renderer::Way {
  Way(std::string_view start, const Picture& shown) : prefix(start), shown_(&shown) {}
  // What the terminal shows after the prefix: the picture as it stands,
  // unless the prefix changes it, on a copy of the way's own.
  const Picture& picture() const { return *shown_; }
  Picture& Changed() { return own_ ? *own_ : Changed(*shown_); }
  Picture& Changed(const Picture& from) {
    own_ = std::make_unique<Picture>(from);
    shown_ = own_.get();
    return *own_;
  }
  bool ChangesThePicture() const { return own_ != nullptr; }

  std::string prefix;
  PaintPlan plan;
  std::size_t least = 0;        // what the way must send at least, prefix included
  std::size_t limit = kNoPlan;  // what it had to beat, last it was weighed
  bool bounded = false;         // its own bound counted
  bool done = false;            // painted, or left for its bound
  bool tried = false;           // painted, or given up past the limit
  bool painted = false;         // painted within the limit
  std::string name;             // for the trace
  std::size_t Cost() const { return prefix.size() + plan.cost; }

 private:
  const Picture* shown_;
  std::unique_ptr<Picture> own_;
};

// The ways of one frame and the cheapest painted so far. Of equal costs the
// earlier way wins.
class Renderer::Search {
 public:
  Search(const PaintTarget& target, Erasing erasing, std::optional<CursorSpot> spot)
      : target_(target), erasing_(erasing), spot_(spot) {
    ways_.reserve(2 + target.Backgrounds().size() + kShiftsTried);
  }

  // Adds the way with a first bound, its prefix and what else is known to
  // follow it; its own is counted when its turn comes.
  void Add(Way way, std::size_t follows = 0) {
    way.least = way.prefix.size() + follows;
    ways_.push_back(std::move(way));
  }
  // The way's own bound, counted no further than the way could win.
  void Bound(std::size_t way) {
    Way& bounding = ways_[way];
    const std::size_t most = Limit(way);
    const std::size_t prefix = bounding.prefix.size();
    bounding.least =
        prefix + target_.LeastToPaint(bounding.picture(), erasing_, most - std::min(most, prefix));
    bounding.bounded = true;
  }
  // Paints the way with the best cost so far as the painter's limit, unless
  // its bound passes it.
  void Paint(std::size_t way) {
    const std::size_t most = Limit(way);
    Way& painting = ways_[way];
    if (way == best_) return;
    painting.done = true;
    painting.limit = most;
    if (painting.least > most) return;
    const std::size_t prefix = painting.prefix.size();
    painting.plan = PlanPaint(target_, painting.picture(), erasing_, spot_, most - prefix);
    painting.tried = true;
    painting.painted = painting.Cost() <= most;
    if (painting.painted) best_ = way;
  }
  // Paints the ways cheapest bound first, until no bound is under the
  // best: a way's own bound is counted when its first one comes up, so that
  // a way the best so far already beats is never counted out.
  void PaintCheapestFirst() {
    for (;;) {
      std::size_t next = kNone;
      for (std::size_t way = 0; way < ways_.size(); ++way) {
        if (ways_[way].done) continue;
        if (next == kNone || ways_[way].least < ways_[next].least) next = way;
      }
      if (next == kNone) return;
      if (ways_[next].least > Limit(next)) {
        ways_[next].limit = Limit(next);
        ways_[next].done = true;
      } else if (!ways_[next].bounded) {
        Bound(next);
      } else {
        Paint(next);
        ways_[next].done = true;  // also where it was the best already
      }
    }
  }

  const Way& operator[](std::size_t way) const { return ways_[way]; }
  bool IsBest(std::size_t way) const { return best_ == way; }
  const std::vector<Way>& Ways() const { return ways_; }
  Way TakeBest() { return std::move(ways_[best_]); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // What a way may cost at most to win.
  std::size_t Limit(std::size_t way) const {
    return best_ == kNone ? kNoPlan : ways_[best_].Cost() - (way > best_ ? 1 : 0);
  }

  const PaintTarget& target_;
  Erasing erasing_;
  std::optional<CursorSpot> spot_;
  std::vector<Way> ways_;
  std::size_t best_ = kNone;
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
  Way way = Cheapest(spot);
  fullPaint_ = false;
  sized_ = true;
  resized_ = false;

  std::string body;
  // A visible cursor would wander over the screen while it is drawn.
  if ((!way.prefix.empty() || Draws(way.plan, spot.has_value())) &&
      visibility_ != Visibility::Hidden) {
    body += kHideCursor;
    visibility_ = Visibility::Hidden;
  }
  body += way.prefix;
  if (way.ChangesThePicture()) picture_ = way.picture();
  SendPaint(way.plan, target_, picture_, body);
  PlaceCursor(cursor, body);
  const bool synchronized = traits_.synchronize && body.size() >= kSynchronizeFrom;
  if (synchronized) out += kSynchronizeBegin;
  out += body;
  if (synchronized) out += kSynchronizeEnd;
  SoundBell(out);
}

// Every cell painted after a clear: at start, after a resize, after other
// output to the terminal.
Renderer::Way Renderer::FullPaint(std::optional<CursorSpot> spot) const {
  // Beyond the screen the clear is made in the terminal's default colours.
  Pen pen = wider_ || taller_ ? Pen{} : MostCommonPen(target_);
  Way full(kTakeOver, picture_);
  Picture& cleared = full.Changed(Picture{});
  cleared.lineFeedReturns = traits_.lineFeedReturns;
  if (resized_) {
    // Some terminals (alacritty) leave the rows a window grew by in their
    // palette's black after an ED from the home; a whole-screen erase in
    // the default colours gives them the default background.
    full.prefix += kClearInDefaultColours;
    cleared.pen = Pen{};
    cleared.cursorRow = 1;
    cleared.cursorColumn = 1;
    if (pen != Pen{} && traits_.erase) Clear(full, pen, pen.background, false);
  } else {
    Clear(full, pen, traits_.erase ? pen.background : -1, true);
  }
  full.plan = PlanPaint(target_, cleared, erasing_, spot);
  full.painted = true;
  if (trace_ != nullptr) {
    full.name = resized_ ? "all after a whole clear" : "all after a clear";
    full.least = full.prefix.size() + target_.LeastToPaint(cleared, erasing_);
  }
  return full;
}

// The ways, painted cheapest bound first. A frame whose bound is small is
// painted as it stands first, which often ends the search before any other
// way is made.
Renderer::Way Renderer::Cheapest(std::optional<CursorSpot> spot) const {
  if (fullPaint_) {
    Way full = FullPaint(spot);
    if (trace_ != nullptr) TraceWays({&full, 1}, 0);
    return full;
  }
  Search search(target_, erasing_, spot);
  Way asItStands("", picture_);
  if (trace_ != nullptr) asItStands.name = "as it stands";
  search.Add(std::move(asItStands));
  search.Bound(0);
  if (search[0].least < kSmallFrame) {
    search.Paint(0);
    if (search[0].Cost() <= kLeastPrefix) return Traced(search);
  }
  // A clear only where it could beat the frame as it stands.
  if (erasing_.below &&
      (!search.IsBest(0) || kLeastPrefix + target_.InkBytes() < search[0].Cost())) {
    AddClears(search);
  }
  AddShifts(search);
  search.PaintCheapestFirst();
  return Traced(search);
}

// The whole screen erased in each of the frame's backgrounds, for a frame
// that shares little with what the terminal shows.
void Renderer::AddClears(Search& search) const {
  for (int background : target_.Backgrounds()) {
    Way cleared("", picture_);
    SendMove(CheapestMove(target_, picture_, 1, 1), target_, cleared.Changed(), cleared.prefix);
    Clear(cleared, Pen{picture_.pen.foreground, static_cast<std::int8_t>(background)}, background,
          false);
    if (trace_ != nullptr) cleared.name = "cleared in " + std::to_string(background);
    search.Add(std::move(cleared), target_.InkBytes());  // every glyph is written after it
  }
}

// The rows shifted in a scrolling region, as the row estimates find
// promising (row_shifts.cpp).
void Renderer::AddShifts(Search& search) const {
  for (const RowShift& shift : PromisingShifts(target_, picture_, erasing_, kShiftsTried)) {
    Way shifted("", picture_);
    SendShift(shift, shifted.Changed(), wider_, shifted.prefix);
    if (trace_ != nullptr) {
      shifted.name = "rows " + std::to_string(shift.top) + "-" + std::to_string(shift.bottom) +
                     (shift.lines > 0 ? " down " : " up ") + std::to_string(std::abs(shift.lines));
    }
    search.Add(std::move(shifted));
  }
}

Renderer::Way Renderer::Traced(Search& search) const {
  if (trace_ != nullptr) {
    std::size_t best = 0;
    while (!search.IsBest(best)) ++best;
    TraceWays(search.Ways(), best);
  }
  return search.TakeBest();
}

// A line for each way: its bound, and what it cost where it was painted
// within the limit, or the limit it was given up at or not painted for.
void Renderer::TraceWays(std::span<const Way> ways, std::size_t best) const {
  *trace_ += "frame " + std::to_string(++traced_) + ":\n";
  for (std::size_t way = 0; way < ways.size(); ++way) {
    const Way& traced = ways[way];
    const std::string outcome = traced.painted ? "cost " + std::to_string(traced.Cost())
                                : traced.tried
                                    ? "given up past " + std::to_string(traced.limit)
                                    : "not painted, the bound over " + std::to_string(traced.limit);
    char line[128];
    std::snprintf(line, sizeof line, "  %-24s least %5zu  %s%s\n", traced.name.c_str(),
                  traced.least, outcome.c_str(), way == best ? "  chosen" : "");
    *trace_ += line;
  }
}

// Erases the screen from its home in the pen, whose parts are all set after
// a reset; the erased cells then show the fill (-1: the terminal's own).
void Renderer::Clear(Way& way, Pen pen, int fill, bool reset) {
  if (reset && pen == Pen{}) {
    way.prefix += kDefaultColours;
  } else {
    sequences::AppendPenChange(way.prefix, way.picture().pen, pen, reset);
  }
  way.prefix += sequences::kEraseDisplay;
  Picture& cleared = way.Changed();
  cleared.pen = pen;
  cleared.cursorRow = 1;
  cleared.cursorColumn = 1;
  for (int row = 1; row <= kScreenRows; ++row) std::ranges::copy(Blanks(fill), &cleared.At(row, 1));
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
